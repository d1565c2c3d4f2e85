/*
 * Turns the constant table descriptions into SQL text and lists of names; nothing here runs a
 * statement. Table and column names go into the text as they are, unquoted, so they must be plain
 * identifiers. Values appear only as `?` marks, which the caller binds in the order the columns
 * are written.
 */
#include "store/schema.h"

#include "store/database.h"

namespace store::schema {

// The match is exact, case included: "Compte" finds nothing.
const table* find(const QString& name) {
    for (const table* t : tables)
        if (name == QLatin1String(t->name))
            return t;
    return nullptr;
}

QString name_of(const table& t) {
    return QString::fromLatin1(t.name);
}

QStringList table_names() {
    QStringList out;
    for (const table* t : tables)
        out << name_of(*t);
    return out;
}

QStringList column_names(const table& t) {
    QStringList out;
    for (const column& c : t.columns)
        out << QString::fromLatin1(c.name);
    return out;
}

QStringList column_names(names columns) {
    QStringList out;
    for (const char* c : columns)
        out << QString::fromLatin1(c);
    return out;
}

QString by_code_point(const QString& provider) {
    return provider == postgres_provider ? QStringLiteral(" COLLATE \"C\"") : QString();
}

// For compte on PostgreSQL: CREATE TABLE compte (loggin TEXT COLLATE "C" NOT NULL, pwd TEXT NOT
// NULL). The collation belongs to the type, so it comes right after it.
QString create(const table& t, const QString& provider) {
    QStringList defs;
    for (const column& c : t.columns)
        defs << QString::fromLatin1(c.name) +
                    (c.type == kind::text ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER")) +
                    (c.by_code ? by_code_point(provider) : QString()) +
                    (c.not_null ? QStringLiteral(" NOT NULL") : QString());
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name_of(t), defs.join(QStringLiteral(", ")));
}

namespace {

QString insert_of(const table& t, const QStringList& columns) {
    QStringList marks;
    for (qsizetype k = 0; k < columns.size(); ++k)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(name_of(t), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

QString insert(const table& t) {
    return insert_of(t, column_names(t));
}

QString insert(const table& t, names columns) {
    return insert_of(t, column_names(columns));
}

QString select_all(const table& t) {
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(column_names(t).join(QStringLiteral(", ")), name_of(t));
}

// With a key, one value must be bound; rows where the key is NULL never match, since `=` is not
// true for NULL.
QString select(const table& t, names columns, const char* key) {
    QString s = QStringLiteral("SELECT %1 FROM %2")
                    .arg(column_names(columns).join(QStringLiteral(", ")), name_of(t));
    if (key)
        s += QStringLiteral(" WHERE %1 = ?").arg(QString::fromLatin1(key));
    return s;
}

QString remove(const table& t, const char* key) {
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(name_of(t), QString::fromLatin1(key));
}

// index(compte, "loggin", true) gives CREATE UNIQUE INDEX IF NOT EXISTS compte_loggin ON compte
// (loggin). Existence goes by the index's name alone: a plain index already named so stays plain.
QString index(const table& t, const char* column, bool unique) {
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2_%3 ON %2 (%3)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name_of(t),
             QString::fromLatin1(column));
}

} // namespace store::schema
