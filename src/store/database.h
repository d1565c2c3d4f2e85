#pragma once

#include "store/schema.h"
#include "toolkit/failure.h"

#include <QSqlDatabase>
#include <QSqlError>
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

// The statement catalogue, made from the schema's names: every value a `?`,
// bound, never spliced in.
namespace sql {
// The columns the reads take, in the order their records hold them; the loads
// look each one up by its name.
inline constexpr const char* compte_read[] = {schema::col::loggin, schema::col::pwd};
inline constexpr const char* acces_read[] = {schema::col::loggin, schema::col::psd,
                                             schema::col::ftpa, schema::col::contacta};
inline constexpr const char* ftp_read[] = {schema::col::log, schema::col::adress, schema::col::mdp,
                                           schema::col::port, schema::col::nom};
inline constexpr const char* contact_read[] = {schema::col::num,    schema::col::nom,
                                               schema::col::prenom, schema::col::adress,
                                               schema::col::cp,     schema::col::ville};
inline constexpr const char* pwd_read[] = {schema::col::pwd};
extern const QString q_comptes;
extern const QString q_insert_compte;
extern const QString q_delete_compte;
extern const QString q_update_pwd;
extern const QString q_compte;
extern const QString q_delete_acces;
extern const QString q_acces;
extern const QString q_ftp;
extern const QString q_contact;
// The rows whose login can be one login in its 50-unit form: two ranges of
// the index (see find_compte), compared by code point on either engine.
QString q_compte_login(const QString& provider);
// The indexes on the login of acceder, ftp and contact, as the schema and
// dockel-db upgrade make them.
extern const QString acces_index;
extern const QString ftp_index;
extern const QString contact_index;
// The unique index on compte(loggin): one row per login whatever several
// programs do at once. Part of the schema; `dockel-db upgrade` adds it to a
// database made before it.
extern const QString unique_login_index;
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
    // A statement without values, run as it is: PostgreSQL prepares no DDL.
    void execute(const QString& statement);
    // The Qt connection itself, for the readers of rows.h.
    QSqlDatabase database() const;
    // A failure of this connection's database, named after the database.
    [[noreturn]] void fail(const QString& error) const;
    // Like run, but a statement that would break a unique index returns false
    // and changes nothing; any other failure goes to the failure handler.
    bool run_unique(QSqlQuery& query, const QVariantList& values);

    // One transaction for the writes that follow; the destructor rolls back one
    // that was not committed (a failure on the way, say). Failures go to the
    // failure handler.
    void begin();
    void commit();

private:
    QString name_;
    QString path_; // named in every failure
    bool in_transaction_ = false;
};

// Statements sent to the database since the program started, the BEGIN and
// COMMIT of transactions included: each is a round trip on a database server.
quint64 statements_sent();
void count_statement();

// Whether the database refused a statement because it would break a unique
// index. Each engine reports it its own way: this is the one place that knows.
bool is_unique_violation(const QSqlError& error);

// The writes of the Login panel, each on a connection of its own.
// Stores one account; false when the login is already stored (the unique index
// refused it, another program having stored it meanwhile).
bool insert_compte(const QString& login, const QString& verifier);
// Deletes the accounts and the access rights they held (the acceder rows whose
// loggin is one of them), all in one transaction; the rows named by psd, the
// sites and the contacts stay. Returns the number of compte rows deleted.
int delete_comptes(const QStringList& logins);

// What a change of password came to.
enum class pwd_change { changed, unknown_account, wrong_password };
// Checks `old` against the login's verifier as it stands in the database now,
// and replaces it with `new_verifier` only if it is still that verifier, so a
// change made meanwhile elsewhere is never overwritten.
pwd_change change_pwd(const QString& login, const QString& old, const QString& new_verifier);

// Brings a database made before the unique index up to date. Returns the logins
// stored more than once (nothing is changed then), or an empty list once the
// index is in place.
QStringList upgrade_schema();

// The four tables on an engine, as the database tool and the tests create
// them. The program itself never creates the file or a table. PostgreSQL's
// `text` keeps trailing spaces, as SQLite's TEXT does (never char(n), which
// pads); its login columns compare by code point (schema::by_code_point).
QStringList create_statements(const QString& provider);
// Creates a new database file with the four tables (mode 0600), built under a
// temporary name in the same folder and linked into place once complete.
// Never replaces an existing file and leaves no file behind when it fails.
tk::result create_database(const QString& path);
// Creates the four tables in the existing, empty database of settings() (a
// PostgreSQL database the administrator made), in one transaction. Refuses a
// database that already holds one of them.
tk::result create_tables();

} // namespace store
