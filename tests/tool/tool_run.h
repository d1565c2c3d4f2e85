#pragma once

// Running the built dockel-db as a person runs it, for the tool's tests.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace tooltest {

// The built tool's path.
QString tool();

// What a finished run left behind.
struct outcome {
    int status = -1; // the exit code; -1 when it crashed or did not end in time
    QByteArray out_bytes;
    QByteArray err_bytes;
    QString out; // the same, read as UTF-8
    QString err;
};

// Starts `program` with `input` on its standard input (a pipe, so a password
// is one line); not waited for, so that several can run at once.
std::unique_ptr<QProcess> start(const QString& program, const QStringList& args,
                                const QByteArray& input = {},
                                const QProcessEnvironment& env = QProcessEnvironment());
// Waits for a started run to end.
outcome finish(QProcess& p);

// The tool on the engine of the test.
std::unique_ptr<QProcess> start_tool(const QStringList& args, const QByteArray& input = {});
outcome run_tool(const QStringList& args, const QByteArray& input = {});

// A file's bytes; empty when it cannot be read.
QByteArray bytes(const QString& path);

} // namespace tooltest
