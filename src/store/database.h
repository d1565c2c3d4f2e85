#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace store {

// Where the account database is: a Qt SQL driver name and, for SQLite, the
// absolute path of the file. The build settings by default; tests point the
// store at their own database here.
struct db_settings {
    QString provider;
    QString path;
    // How long an operation waits for another program's lock on the file
    // before it fails (SQLite). Tests shorten it.
    int busy_timeout_ms = 5000;
};
db_settings& settings();
db_settings build_settings();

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

// One connection for one operation: opened by the constructor (a failure goes to
// the failure handler; every failure names the database file), closed and removed by the
// destructor. SQLite files are opened read-write without being created, with a rollback journal and
// a busy timeout.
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
// itself never creates the file or a table.
QStringList schema();
// Creates a new database file with the four tables (mode 0600), built under a
// temporary name in the same folder and linked into place once complete.
// Returns an empty string, or what went wrong; never replaces an existing file
// and leaves no file behind when it fails.
QString create_database(const QString& path);

} // namespace store
