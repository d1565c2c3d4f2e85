#pragma once

#include "store/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace store {

// The rows of one statement on a connection, read forward in delivery order,
// columns found by name. On SQLite they are read through the driver's own
// handle with the C API, text straight from UTF-8 (Qt's driver reads every text
// as UTF-16 and wraps each value); on PostgreSQL through libpq on the driver's
// own connection, one round trip a run (Qt's driver makes three: PREPARE,
// EXECUTE, DEALLOCATE); on other engines through Qt Sql. Either way values are
// bound apart from the statement's text, a failure goes to the failure handler,
// and every value reads as Qt's driver gives it.
class rows {
public:
    rows(connection& c, const QString& statement);
    ~rows();
    rows(const rows&) = delete;
    rows& operator=(const rows&) = delete;

    // Binds the texts in order and runs the statement, from its first row.
    void run(const QStringList& values);
    // Moves to the next row: false at the end.
    bool next();
    // The index of a column of the run statement, -1 when it has none.
    int column(const char* name) const;
    // The current row's value as text (null: a null text).
    QString text(int column) const;
    // The current row's value.
    QVariant value(int column) const;

    struct impl;

private:
    std::unique_ptr<impl> d_;
};

// The text of a column of a query's current row, as stored: on PostgreSQL a
// leading U+FEFF that Qt's driver drops is kept.
QString column_text(const QSqlQuery& q, int column);

// One read transaction over a load: every statement of the load sees the same
// database and the file is locked once, not once a statement. Ended by finish(),
// or rolled back by the connection when a failure leaves it open.
class read_transaction {
public:
    explicit read_transaction(connection& c);
    read_transaction(const read_transaction&) = delete;
    read_transaction& operator=(const read_transaction&) = delete;
    void finish();

private:
    connection& c_;
};

} // namespace store
