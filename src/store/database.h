#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace store {

// Where the account database is: a Qt SQL driver name and, for SQLite, the
// absolute path of the file; for PostgreSQL (QPSQL) a libpq connection string.
// The build settings by default; tests point the store at their own database.
struct db_settings {
    QString provider;
    QString path;
    // How long an operation waits for another program's lock on a table or the
    // file before it fails. Tests shorten it.
    int busy_timeout_ms = 5000;
    // How long opening a connection to a server may take (PostgreSQL; libpq
    // counts whole seconds, at least 2).
    int connect_timeout_s = 5;
};
db_settings& settings();
db_settings build_settings();
// Whether a libpq connection string carries a password (a password keyword, or
// one in a URI's user part). Such a string is refused: a password belongs in
// the user's password file, never in the build or on a command line.
bool names_a_password(const QString& conninfo);

// The statement catalogue: every value a `?`, bound, never spliced in.
namespace sql {
extern const QString q_comptes;
extern const QString q_insert_compte;
extern const QString q_delete_compte;
extern const QString q_update_pwd;
extern const QString q_acces;
extern const QString q_ftp;
extern const QString q_contact;
} // namespace sql

inline const QString sqlite_provider = QStringLiteral("QSQLITE");
inline const QString postgres_provider = QStringLiteral("QPSQL");

// One connection for one operation: opened by the constructor (a failure goes to
// the failure handler; every failure names the database), closed and removed by
// the destructor. SQLite files are opened read-write without being created,
// with a rollback journal and a busy timeout; PostgreSQL servers with a connect
// timeout and a lock timeout.
class connection {
public:
    connection();
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    // A forward-only statement prepared on this connection; a failure to prepare
    // goes to the failure handler.
    QSqlQuery prepare(const QString& statement);
    // Binds the values in order and runs the statement; a failure goes to the
    // failure handler.
    void run(QSqlQuery& query, const QVariantList& values);
    // Moves a run statement to its next row: false at its end; a failure while
    // stepping goes to the failure handler.
    bool fetch(QSqlQuery& query);

private:
    QString name_;
    QString path_; // named in every failure
};

// The three writes of the Login panel, each on a connection of its own. The
// number of rows changed is returned.
void insert_compte(const QString& login, const QString& verifier);
int delete_compte(const QString& login);
int update_pwd(const QString& verifier, const QString& login);

// The four tables, as the database tool and the tests create them. The program
// itself never creates the file or a table. The same text on both engines:
// PostgreSQL's `text` keeps trailing spaces and compares exactly, as SQLite's
// TEXT does (never char(n), which pads).
QStringList schema();
// Creates a new database file with the four tables (mode 0600). Returns an empty
// string, or what went wrong; never overwrites an existing file.
QString create_database(const QString& path);
// Creates the four tables in the existing, empty database of settings() (a
// PostgreSQL database the administrator made), in one transaction. Refuses a
// database that already holds one of them. An empty string, or what went wrong.
QString create_tables();

} // namespace store
