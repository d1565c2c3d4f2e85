#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace dockel_db {

// What was wrong with the command line or its values: one line, status 2.
struct bad_input {
    QString message;
};
// A refusal that depends on the database (a login already used): status 1.
struct refused {
    QString message;
};

// One command as parsed: its positional arguments and its options.
struct request {
    QString command;
    QStringList args;
    QMap<QString, QString> values; // --name VALUE
    QStringList flags;             // --name
};

// The commands, their arguments and options, for the parser and for --help,
// each with the function that runs it.
struct command_spec {
    const char* name;
    QString (*handler)(const request& r); // the text to print on success
    QStringList args;                     // names of the positional arguments, all required
    QStringList values;                   // options taking a value, all optional
    QStringList flags;                    // options without a value
    const char* usage;
    const char* what;
};
const QList<command_spec>& commands();
const command_spec* find_command(const QString& name);

// Runs a checked request of a known command against store::settings(); the
// text to print on success.
QString run(const request& r);

} // namespace dockel_db
