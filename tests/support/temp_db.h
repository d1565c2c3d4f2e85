#pragma once

// A real account database made from the store's schema: an SQLite file in a
// temporary folder, or, when the test runs against the PostgreSQL server of the
// test run (DOCKEL_TEST_PG_DIR names its folder), a database of its own on that
// server. The store is pointed at it while the object lives.

#include "store/database.h"
#include "toolkit/failure.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <initializer_list>

// Fails the test with the message of a tk::result (the database's, say) unless
// it is done. For a test function: like QVERIFY, it returns from the caller.
#define VERIFY_DONE(outcome)                                                                       \
    do {                                                                                           \
        const tk::result verify_done_ = (outcome);                                                 \
        QVERIFY2(verify_done_.ok, qPrintable(verify_done_.error));                                 \
    } while (false)

namespace test {

// The engine the test runs against: store::sqlite_provider or postgres_provider.
QString engine();
inline bool on_postgres() {
    return engine() == store::postgres_provider;
}
// The test run's PostgreSQL server: its folder (the socket in sock/, a password
// file pgpass for the role dockel_pw) and its connection string without a
// database name. Empty on SQLite.
QString pg_dir();
QString pg_server();

class TempDb {
public:
    enum class tables { made, none };
    // Creates `name` in a new temporary folder (SQLite), or a new database on
    // the server (PostgreSQL); made() says whether it could. With tables::none
    // the PostgreSQL database is left empty and no SQLite file is made.
    // On PostgreSQL `icu_locale` ("en-US", say) gives the database that ICU
    // collation as its default, as an office server's databases have a
    // linguistic one; empty, the test server's own (by code point). SQLite has
    // no such setting.
    explicit TempDb(const QString& name = QStringLiteral("bdd.db"), tables t = tables::made,
                    const QString& icu_locale = QString());
    ~TempDb();
    TempDb(const TempDb&) = delete;
    TempDb& operator=(const TempDb&) = delete;

    // The file's path, or the connection string of the database.
    const QString& path() const { return path_; }
    // Another path in the same folder (a file that does not exist yet, say).
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Done, or why the database could not be made.
    const tk::result& made() const { return made_; }

    // One statement with bound values on a connection of the test's own: done,
    // or the database's message.
    tk::result exec(const QString& statement, const QVariantList& values = {}) const;
    // Every row of a query, its values in column order.
    QList<QVariantList> rows(const QString& statement, const QVariantList& values = {}) const;
    // The logins of compte as stored, in code-point order.
    QStringList stored_logins() const;
    // The number of rows of a table, or -1 when it cannot be read.
    int count(const store::schema::table& table) const;
    // Everything the database holds, to compare before and after an operation
    // that must change nothing: every row of the four tables and, for SQLite,
    // the file's bytes.
    QByteArray snapshot() const;

    // Rows written the way the program finds them: logins in their 50-unit form.
    // Each is done, or says the database's message.
    tk::result add_compte(const QString& login, const QString& pwd) const;
    tk::result add_acces(const QString& login, const QString& psd, bool ftpa = false,
                         bool contacta = false) const;
    tk::result add_ftp(const QString& login, const QString& log, const QString& adress,
                       const QString& mdp, int port, const QString& nom) const;
    tk::result add_contact(const QString& login, int num, const QString& nom, const QString& prenom,
                           const QString& adress, const QString& cp, const QString& ville) const;

    // A row as another program may have written it: the values as given (no
    // 50-unit form), in the table's order or in the order of `columns`; the
    // columns left out are NULL.
    tk::result insert(const store::schema::table& t, const QVariantList& values) const;
    tk::result insert(const store::schema::table& t, std::initializer_list<const char*> columns,
                      const QVariantList& values) const;
    // Another program's change to an account, found by its login in the 50-unit
    // form: its verifier replaced, or its row deleted.
    tk::result set_pwd(const QString& login, const QString& pwd) const;
    tk::result delete_compte(const QString& login) const;

private:
    QTemporaryDir dir_;
    QString path_;
    tk::result made_;
    QString pg_name_; // the database made on the server
    store::db_settings previous_;
};

// Runs one of the store's database operations by its name: start_up,
// load_comptes, insert (alice), delete (bob) or update (bob's password, given
// the old one). A failure reaches the caller as the failure handler raises it;
// false for a name it does not know.
bool run_store_operation(const QString& operation, const QString& old_password);

} // namespace test
