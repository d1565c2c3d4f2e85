#pragma once

// A real SQLite account database made from the store's schema in a temporary
// folder. The store is pointed at it while the object lives.

#include "store/database.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace test {

class TempDb {
public:
    // Creates `name` in a new temporary folder; error() says what went wrong.
    explicit TempDb(const QString& name = QStringLiteral("bdd.db"));
    ~TempDb();
    TempDb(const TempDb&) = delete;
    TempDb& operator=(const TempDb&) = delete;

    const QString& path() const { return path_; }
    // Another path in the same folder (a file that does not exist yet, say).
    QString file(const QString& name) const { return dir_.filePath(name); }
    const QString& error() const { return error_; }

    // One statement with bound values on a connection of the test's own; the
    // database's message, or an empty string.
    QString exec(const QString& statement, const QVariantList& values = {}) const;
    // Every row of a query, its values in column order.
    QList<QVariantList> rows(const QString& statement, const QVariantList& values = {}) const;
    // The number of rows of a table, or -1 when it cannot be read.
    int count(const QString& table) const;

    // Rows written the way the program finds them: logins in their 50-unit form.
    // Each returns the database's message, or an empty string.
    QString add_compte(const QString& login, const QString& pwd) const;
    QString add_acces(const QString& login, const QString& psd, bool ftpa = false,
                      bool contacta = false) const;
    QString add_ftp(const QString& login, const QString& log, const QString& adress,
                    const QString& mdp, int port, const QString& nom) const;
    QString add_contact(const QString& login, int num, const QString& nom, const QString& prenom,
                        const QString& adress, const QString& cp, const QString& ville) const;

private:
    QTemporaryDir dir_;
    QString path_;
    QString error_;
    store::db_settings previous_;
};

} // namespace test
