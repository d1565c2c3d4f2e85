#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace store::schema {

// The four tables of the account database and their columns, each name written
// once here. The CREATE statements, the statement catalogue, the loads, the
// database tool's lists and inserts and the tests' rows are all made from them.

enum class kind { text, integer };

struct column {
    const char* name;
    kind type;
    bool not_null = false;
    // Compared by code point on every engine (the logins: Log reads them by
    // ranges in that order), see by_code_point.
    bool by_code = false;
};

struct table {
    const char* name;
    std::span<const column> columns;
};

namespace col {
inline constexpr const char* loggin = "loggin";
inline constexpr const char* pwd = "pwd";
inline constexpr const char* psd = "psd";
inline constexpr const char* ftpa = "ftpa";
inline constexpr const char* contacta = "contacta";
inline constexpr const char* log = "log";
inline constexpr const char* adress = "adress";
inline constexpr const char* mdp = "mdp";
inline constexpr const char* port = "port";
inline constexpr const char* nom = "nom";
inline constexpr const char* num = "num";
inline constexpr const char* prenom = "prenom";
inline constexpr const char* cp = "cp";
inline constexpr const char* ville = "ville";
} // namespace col

namespace columns_of {
using enum kind;
inline constexpr column login_key{col::loggin, text, false, true};
inline constexpr column compte[] = {{col::loggin, text, true, true}, {col::pwd, text, true}};
inline constexpr column acceder[] = {
    login_key, {col::psd, text}, {col::ftpa, integer}, {col::contacta, integer}};
inline constexpr column ftp[] = {login_key,        {col::log, text},     {col::adress, text},
                                 {col::mdp, text}, {col::port, integer}, {col::nom, text}};
inline constexpr column contact[] = {login_key,           {col::num, integer}, {col::nom, text},
                                     {col::prenom, text}, {col::adress, text}, {col::cp, text},
                                     {col::ville, text}};
} // namespace columns_of

inline constexpr table compte{"compte", columns_of::compte};
inline constexpr table acceder{"acceder", columns_of::acceder};
inline constexpr table ftp{"ftp", columns_of::ftp};
inline constexpr table contact{"contact", columns_of::contact};
// In the order they are created and listed.
inline constexpr const table* tables[] = {&compte, &acceder, &ftp, &contact};

// A list of column names, as the statements read them.
using names = std::span<const char* const>;

// A table by its name, else null.
const table* find(const QString& name);
QString name_of(const table& t);
QStringList table_names();
QStringList column_names(const table& t);
QStringList column_names(names columns);

// How a by_code column compares on an engine: by code point. SQLite's TEXT
// does by itself (BINARY); PostgreSQL compares by the database's default
// collation, a linguistic one on most servers (spaces and punctuation weigh
// little there, case folds), unless told " COLLATE \"C\"". The one place that
// knows; empty for SQLite.
QString by_code_point(const QString& provider);

// Statements made from the names; every value a `?`.
// CREATE TABLE with every column, its type, its collation on the engine and NOT
// NULL where it holds.
QString create(const table& t, const QString& provider);
// INSERT of every column, in the table's order.
QString insert(const table& t);
// INSERT of the columns named, in that order; the others are left NULL.
QString insert(const table& t, names columns);
// SELECT of every column, in the table's order, of every row.
QString select_all(const table& t);
// SELECT of the columns named: every row, or the rows whose `key` equals a value.
QString select(const table& t, names columns, const char* key = nullptr);
// DELETE of the rows whose `key` equals a value.
QString remove(const table& t, const char* key);
// An index on one column, named table_column, made when it is missing.
QString index(const table& t, const char* column, bool unique = false);

} // namespace store::schema
