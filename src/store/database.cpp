#include "store/database.h"

#include "store/fixed_text.h"
#include "store/passwords.h"
#include "toolkit/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

db_settings& settings() {
    static db_settings current = build_settings();
    return current;
}

bool names_a_password(const QString& conninfo) {
    // A keyword, or a parameter of a URI's query part.
    static const QRegularExpression keyword(QStringLiteral("(^|[\\s?&])password\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression uri(QStringLiteral("^postgres(ql)?://[^/@?]*:[^/@?]*@"),
                                        QRegularExpression::CaseInsensitiveOption);
    return conninfo.contains(keyword) || conninfo.contains(uri);
}

namespace sql {
using namespace schema::col;
const QString q_comptes = schema::select(schema::compte, compte_read);
const QString q_insert_compte = schema::insert(schema::compte);
const QString q_delete_compte = schema::remove(schema::compte, loggin);
// Only while the row still holds the verifier the old password was checked
// against: a change made meanwhile elsewhere is never overwritten.
const QString q_update_pwd =
    QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
        .arg(schema::name_of(schema::compte), QLatin1String(pwd), QLatin1String(loggin));
const QString q_compte = schema::select(schema::compte, pwd_read, loggin);
const QString q_delete_acces = schema::remove(schema::acceder, loggin);
const QString q_acces = schema::select(schema::acceder, acces_read, loggin);
const QString q_ftp = schema::select(schema::ftp, ftp_read, loggin);
const QString q_contact = schema::select(schema::contact, contact_read, loggin);
// The collation is named in the statement as well as on the column: a
// PostgreSQL database made before its columns compared by code point still
// gets the right rows, though by a scan until `dockel-db upgrade` has run.
QString q_compte_login(const QString& provider) {
    return schema::select(schema::compte, compte_read) +
           QStringLiteral(" WHERE (%1 >= ? AND %1 < ?) OR (%1 >= ? AND %1 < ?)")
               .arg(QLatin1String(loggin) + schema::by_code_point(provider));
}
// The loads read the rights, sites and contacts of one login at a time.
const QString acces_index = schema::index(schema::acceder, loggin);
const QString ftp_index = schema::index(schema::ftp, loggin);
const QString contact_index = schema::index(schema::contact, loggin);
const QString unique_login_index = schema::index(schema::compte, loggin, true);
} // namespace sql

namespace {

const QString& sqlite = sqlite_provider;

QString unique_name() {
    static quint64 next = 0;
    return QStringLiteral("dockel-store-%1").arg(++next);
}

// SQLite: a `file:` URI with mode=rw opens read-write and never creates the
// file; the URI is percent-encoded so that '?', '#' and '%' in the path stay
// part of the name. The journal mode is left at the file's own (rollback for
// every file the tool makes), never switched to WAL.
//
// PostgreSQL: the connection string goes to libpq whole (Qt's driver appends its
// connect options to what it builds from the empty host, name and user). Our
// timeouts come first so that the same keywords in the configured string win:
// libpq keeps the last value of a keyword.
void configure(QSqlDatabase& db, const db_settings& s, const QString& path) {
    if (s.provider == sqlite) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        db.setDatabaseName(url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(s.busy_timeout_ms));
    } else if (s.provider == postgres_provider) {
        // Notices ("already exists, skipping") are no news to a user: libpq
        // would print them on standard error.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1 options='-c lock_timeout=%2 "
                                            "-c client_min_messages=warning' %3")
                                 .arg(s.connect_timeout_s)
                                 .arg(s.busy_timeout_ms)
                                 .arg(path));
    } else {
        db.setDatabaseName(path);
    }
}

const QStringList table_names = schema::table_names();

// The columns of the program's tables that a database's tables lack, as
// "table.column"; a table that is missing altogether is not counted here.
QStringList missing_columns(const QSqlDatabase& db, const QStringList& present) {
    QStringList missing;
    for (const schema::table* t : schema::tables) {
        const QString name = schema::name_of(*t);
        if (!present.contains(name))
            continue;
        const QSqlRecord fields = db.record(name);
        for (const schema::column& c : t->columns)
            if (fields.indexOf(QLatin1String(c.name)) < 0)
                missing << name + u'.' + QLatin1String(c.name);
    }
    return missing;
}

// A path as it can be typed back into a shell.
QString shell_word(const QString& path) {
    static const QString plain = QStringLiteral("/._-+=:,@%");
    for (const QChar c : path)
        if (!c.isLetterOrNumber() && !plain.contains(c))
            return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    return path;
}

// A shared database is open to the members of its group: the file's, or that of
// the folder that keeps others out.
QString access_denied(const QString& path, bool file_seen) {
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const QString place = file_seen ? path : QFileInfo(path).absolutePath();
    struct stat st {};
    if (::stat(QFile::encodeName(place).constData(), &st) != 0)
        return denied;
    const mode_t group_only = file_seen ? S_IWGRP : S_IXGRP;
    const mode_t others = file_seen ? S_IWOTH : S_IXOTH;
    const ::group* g = ::getgrgid(st.st_gid);
    if (!g || !(st.st_mode & group_only) || (st.st_mode & others))
        return denied;
    return QStringLiteral("%1: only the members of the group %2 may use it")
        .arg(denied, QString::fromLocal8Bit(g->gr_name));
}

// The database's own message, after the file it is about, and what to do next:
// a missing file is made with the tool, a file out of reach is a matter of
// access rights.
QString open_failure(const db_settings& s, const QString& error) {
    const QString text = QStringLiteral("%1: %2").arg(s.path, error);
    if (s.provider != sqlite)
        return text;
    const QByteArray file = QFile::encodeName(s.path);
    struct stat st {};
    const bool exists = ::stat(file.constData(), &st) == 0;
    if (exists && ::access(file.constData(), R_OK | W_OK) == 0)
        return text;
    const int why = errno;
    if (why == EACCES)
        return QStringLiteral("%1 (%2)").arg(text, access_denied(s.path, exists));
    if (exists || why != ENOENT)
        return QStringLiteral("%1 (%2)").arg(text, QString::fromLocal8Bit(std::strerror(why)));
    const QString create = s.path == build_settings().path
                               ? QStringLiteral("dockel-db init")
                               : QStringLiteral("dockel-db --db %1 init").arg(shell_word(s.path));
    const QString folder = QFileInfo(s.path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("%1. The folder %2 does not exist: make it, then create the "
                              "database with: %3")
            .arg(text, folder, create);
    return QStringLiteral("%1. There is no database there: create it with: %2").arg(text, create);
}

// A statement that cannot be prepared on a file without the program's tables
// says so: the file is some other database, or none. SQLite says a table is
// missing with SQLITE_ERROR (1) and a file is none with SQLITE_NOTADB (26); a
// lock or a failing disk is not a question of tables.
QString statement_failure(const QSqlDatabase& db, const QString& path, const QSqlError& error) {
    const QString text = QStringLiteral("%1: %2").arg(path, error.text());
    const QString code = error.nativeErrorCode();
    if (db.driverName() == sqlite && code != QStringLiteral("1") && code != QStringLiteral("26"))
        return text;
    // PostgreSQL: only undefined_table is about the tables; a server gone or a
    // statement cancelled is not.
    if (db.driverName() != sqlite && code != QStringLiteral("42P01"))
        return text;
    const QStringList present = db.tables();
    QStringList missing;
    for (const QString& t : table_names)
        if (!present.contains(t))
            missing << t;
    const QString what =
        db.driverName() == sqlite ? QStringLiteral("file") : QStringLiteral("database");
    if (missing.isEmpty()) {
        // A column the program reads that is not there is named, rather than
        // read as a column of empty values.
        const QStringList columns = missing_columns(db, present);
        if (columns.isEmpty())
            return text;
        return QStringLiteral("%1. The %2 is not a complete dockel database: it has no column %3")
            .arg(text, what, columns.join(QStringLiteral(", ")));
    }
    if (missing.size() == table_names.size())
        return QStringLiteral("%1. The %2 is not a dockel database: it has none of the tables "
                              "compte, acceder, ftp and contact")
            .arg(text, what);
    return QStringLiteral("%1. The %2 is not a complete dockel database: it has no table %3")
        .arg(text, what, missing.join(QStringLiteral(", ")));
}

// Closes and forgets a connection; every handle on it must be gone first.
void give_up(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

connection::connection() : name_(unique_name()), path_(settings().path) {
    const db_settings& s = settings();
    std::optional<QString> message; // why it cannot be opened
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.provider, name_);
        if (!db.isValid())
            message = db.lastError().text();
        else if (s.path.isEmpty())
            message = QStringLiteral("no database path is configured");
        else if (s.provider == postgres_provider && names_a_password(s.path))
            message = QStringLiteral("the connection string holds a password; use a password "
                                     "file, peer or certificate authentication instead");
        else {
            configure(db, s, s.path);
            if (!db.open())
                message = open_failure(s, db.lastError().text());
        }
    }
    if (message) {
        // The destructor will not run: give the connection up here.
        give_up(name_);
        tk::fail(message->isEmpty() ? QStringLiteral("the database could not be opened")
                                    : *message);
    }
}

connection::~connection() {
    if (in_transaction_)
        QSqlDatabase::database(name_, false).rollback();
    give_up(name_);
}

namespace {
quint64 sent = 0;
} // namespace

quint64 statements_sent() {
    return sent;
}

void count_statement() {
    ++sent;
}

QSqlDatabase connection::database() const {
    return QSqlDatabase::database(name_, false);
}

void connection::fail(const QString& error) const {
    // The failure handler may not return (the program shows a message box and
    // ends): a transaction begun is rolled back first, so that no write is left
    // half done in a hot journal and no lock is held while the message shows.
    if (in_transaction_)
        QSqlDatabase::database(name_, false).rollback();
    tk::fail(QStringLiteral("%1: %2").arg(path_, error));
}

void connection::begin() {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    count_statement();
    if (!db.transaction())
        fail(db.lastError().text());
    in_transaction_ = true;
}

void connection::commit() {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    count_statement();
    if (!db.commit())
        fail(db.lastError().text());
    in_transaction_ = false;
}

QSqlQuery connection::prepare(const QString& statement) {
    const QSqlDatabase db = QSqlDatabase::database(name_, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        tk::fail(statement_failure(db, path_, query.lastError()));
    return query;
}

namespace {

// SQLite takes a UTF-16 text that begins with U+FEFF for a byte-order mark and
// drops it, so "\uFEFFadmin" would be stored as "admin". It drops one mark
// only: one more in front keeps the text whole.
QVariant bound(const QSqlQuery& query, const QVariant& value) {
    if (value.typeId() != QMetaType::QString || query.driver()->dbmsType() != QSqlDriver::SQLite)
        return value;
    const QString text = value.toString();
    return text.startsWith(QChar(0xfeff)) ? QVariant(QChar(0xfeff) + text) : value;
}

void bind(QSqlQuery& query, const QVariantList& values) {
    for (qsizetype k = 0; k < values.size(); ++k)
        query.bindValue(static_cast<int>(k), bound(query, values.at(k)));
}

} // namespace

void connection::run(QSqlQuery& query, const QVariantList& values) {
    bind(query, values);
    count_statement();
    if (!query.exec())
        fail(query.lastError().text());
}

void connection::execute(const QString& statement) {
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (!query.exec(statement))
        tk::fail(QStringLiteral("%1: %2").arg(path_, query.lastError().text()));
}

bool connection::run_unique(QSqlQuery& query, const QVariantList& values) {
    bind(query, values);
    count_statement();
    if (query.exec())
        return true;
    if (is_unique_violation(query.lastError()))
        return false;
    fail(query.lastError().text());
}

bool is_unique_violation(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    // SQLite: SQLITE_CONSTRAINT_UNIQUE and SQLITE_CONSTRAINT_PRIMARYKEY, the
    // extended codes; PostgreSQL: SQLSTATE unique_violation.
    return code == QStringLiteral("2067") || code == QStringLiteral("1555") ||
           code == QStringLiteral("23505");
}

bool connection::fetch(QSqlQuery& query) {
    if (query.next())
        return true;
    if (query.lastError().isValid())
        fail(query.lastError().text());
    return false;
}

// Logins are bound in their 50-unit form, so every row the program writes is
// found again by equality; the form is unchanged for a login already in it.
bool insert_compte(const QString& login, const QString& verifier) {
    connection c;
    QSqlQuery q = c.prepare(sql::q_insert_compte);
    return c.run_unique(q, {fixed_login(login), verifier});
}

int delete_comptes(const QStringList& logins) {
    connection c;
    c.begin();
    QSqlQuery compte = c.prepare(sql::q_delete_compte);
    QSqlQuery acces = c.prepare(sql::q_delete_acces);
    int deleted = 0;
    for (const QString& login : logins) {
        const QString key = fixed_login(login);
        c.run(compte, {key});
        const int rows = compte.numRowsAffected();
        // Rights go with the account that held them, so that whoever creates the
        // login next does not inherit them; a login that was no account keeps
        // the rights given to it ahead.
        if (rows > 0) {
            c.run(acces, {key});
            deleted += rows;
        }
    }
    c.commit();
    return deleted;
}

pwd_change change_pwd(const QString& login, const QString& old, const QString& new_verifier) {
    const QString key = fixed_login(login);
    connection c;
    QSqlQuery read = c.prepare(sql::q_compte);
    c.run(read, {key});
    QStringList verifiers;
    while (c.fetch(read))
        verifiers << read.value(0).toString();
    read.finish();
    if (verifiers.isEmpty())
        return pwd_change::unknown_account;
    // A database made before the unique index may hold a login twice: the row
    // whose verifier accepts the old password is the one changed.
    for (const QString& verifier : verifiers) {
        if (!verify_password(verifier, old))
            continue;
        QSqlQuery update = c.prepare(sql::q_update_pwd);
        c.run(update, {new_verifier, key, verifier});
        return update.numRowsAffected() > 0 ? pwd_change::changed : pwd_change::wrong_password;
    }
    return pwd_change::wrong_password;
}

QStringList upgrade_schema() {
    connection c;
    c.begin();
    QSqlQuery twice =
        c.prepare(QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING COUNT(*) > 1")
                      .arg(QLatin1String(schema::col::loggin), schema::name_of(schema::compte)));
    c.run(twice, {});
    QStringList duplicated;
    while (c.fetch(twice))
        duplicated << twice.value(0).toString();
    twice.finish();
    if (!duplicated.isEmpty())
        return duplicated; // rolled back: nothing changed
    // Logins compare by code point before the unique index is made, so that it
    // is made in that order; one already there is rebuilt in it. Equality is
    // bytewise under every default collation: no row becomes a duplicate.
    const QString by_code = schema::by_code_point(c.database().driverName());
    if (!by_code.isEmpty())
        for (const schema::table* t : schema::tables)
            for (const schema::column& col : t->columns)
                if (col.by_code)
                    c.execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE TEXT%3")
                                  .arg(schema::name_of(*t), QLatin1String(col.name), by_code));
    // The indexes the loads read by, with the one that keeps logins unique.
    for (const QString& statement :
         {sql::unique_login_index, sql::acces_index, sql::ftp_index, sql::contact_index})
        c.execute(statement);
    c.commit();
    return {};
}

QStringList create_statements(const QString& provider) {
    return {
        schema::create(schema::compte, provider),
        sql::unique_login_index,
        schema::create(schema::acceder, provider),
        schema::create(schema::ftp, provider),
        schema::create(schema::contact, provider),
        sql::acces_index,
        sql::ftp_index,
        sql::contact_index,
    };
}

namespace {

// The schema's statements on an open connection, in one transaction. A failure
// carries the database's message, which may be empty.
tk::result tables_in(QSqlDatabase& db) {
    if (!db.transaction())
        return tk::result::failed(db.lastError().text());
    for (const QString& statement : create_statements(db.driverName())) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            const QString error = q.lastError().text();
            db.rollback();
            return tk::result::failed(error);
        }
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        return tk::result::failed(error);
    }
    return tk::result::done();
}

// Which of the four tables the database already holds, in its current schema.
QStringList present_tables(QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList found;
    // The names are the schema's own, never input.
    if (!q.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                  "table_schema = current_schema() AND table_name IN ('%1') "
                                  "ORDER BY table_name")
                       .arg(schema::table_names().join(QStringLiteral("', '")))) ||
        !q.exec())
        return {QStringLiteral("?")};
    while (q.next())
        found << q.value(0).toString();
    return found;
}

// The four tables in a file that exists and is empty.
tk::result make_tables(const QString& path) {
    const QString name = unique_name();
    tk::result made;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite, name);
        db_settings s = settings();
        s.provider = sqlite;
        configure(db, s, path);
        if (!db.isValid() || !db.open())
            made = tk::result::failed(db.lastError().text());
        else
            made = tables_in(db);
    }
    give_up(name);
    if (!made.ok && made.error.isEmpty())
        made.error = QStringLiteral("the tables could not be created");
    return made;
}

QString system_error() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

tk::result create_database(const QString& path) {
    const QByteArray target = QFile::encodeName(path);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return tk::result::failed(
            QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(EEXIST))));
    // Made under a temporary name beside it and linked into place only once
    // complete: a failure, a full disk or a killed tool never leaves a file
    // without tables under the name, and an existing file is never replaced.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open()) // mode 0600
        return tk::result::failed(QStringLiteral("%1: %2").arg(path, temp.errorString()));
    temp.close();
    const QString made = temp.fileName();
    tk::result done = make_tables(made);
    if (done.ok) {
        const QByteArray from = QFile::encodeName(made);
        if (::link(from.constData(), target.constData()) != 0) {
            // File systems without hard links: a rename that never replaces.
            const bool no_links = errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS;
            if (!no_links || ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(),
                                         RENAME_NOREPLACE) != 0)
                done = tk::result::failed(QStringLiteral("%1: %2").arg(path, system_error()));
        }
    }
    QFile::remove(made + QStringLiteral("-journal")); // left only by a failed commit
    return done;                                      // the temporary name goes with `temp`
}

tk::result create_tables() {
    const db_settings& s = settings();
    if (s.provider == sqlite)
        return create_database(s.path);
    if (s.provider == postgres_provider && names_a_password(s.path))
        return tk::result::failed(QStringLiteral("the connection string holds a password"));
    const QString name = unique_name();
    tk::result made;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.provider, name);
        configure(db, s, s.path);
        if (!db.isValid() || !db.open()) {
            made = tk::result::failed(QStringLiteral("%1: %2").arg(s.path, db.lastError().text()));
        } else if (const QStringList there = present_tables(db); !there.isEmpty()) {
            made = tk::result::failed(QStringLiteral("%1: the database already has the tables %2")
                                          .arg(s.path, there.join(QStringLiteral(", "))));
        } else {
            made = tables_in(db);
        }
    }
    give_up(name);
    if (!made.ok && made.error.isEmpty())
        made.error = QStringLiteral("%1: the tables could not be created").arg(s.path);
    return made;
}

} // namespace store
