#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dockel_db {

// The four tables and what each column holds, in plain words, for --help and
// list; the column names are those of the database.
struct column_doc {
    const char* name;
    const char* what;
};
struct table_doc {
    const char* name;
    const char* what;
    QList<column_doc> columns;
};
const QList<table_doc>& tables();
const table_doc* find_table(const QString& name);

// Words of `text` in lines of at most 78 columns: the first after `indent`
// spaces, the others after `more`.
QString wrapped(const QString& text, int indent, int more);

// "compte: the accounts", then each column's name and what it holds.
QString legend(const table_doc& table);

} // namespace dockel_db
