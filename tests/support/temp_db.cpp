/*
 * Gives a test a database of its own, a SQLite file or a database on a PostgreSQL server, and
 * points the store's settings at it until the TempDb is destroyed. The environment variable read
 * by pg_dir() chooses the engine. Statements go through exec() and queries through rows(), both on
 * a short-lived connection from with_db(); the other helpers build on these two. They use the
 * TempDb's own path, so a test may change the store's settings and still inspect the data. As the
 * destructor puts back the settings copied at construction, overlapping TempDb objects must be
 * destroyed in reverse order.
 */
#include "temp_db.h"

#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace test {

// An unset variable gives an empty string, which the functions below take as "use SQLite".
QString pg_dir() {
    return qEnvironmentVariable("DOCKEL_TEST_PG_DIR");
}

QString engine() {
    return pg_dir().isEmpty() ? store::sqlite_provider : store::postgres_provider;
}

// The text is trimmed because callers append " dbname=..." to it, and a final newline would end up
// inside the string. The result is empty both without a server folder and when the file cannot be
// read.
QString pg_server() {
    if (pg_dir().isEmpty())
        return QString();
    QFile f(QDir(pg_dir()).filePath(QStringLiteral("conninfo")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

namespace {

// Opens its own connection for one call and gives it up, so the test never holds
// the file between the store's operations.
template <class Work> void with_db(const QString& path, Work work) {
    // Each instantiation of the template has its own counter, so two kinds of work can get the
    // same name. The name is free again when a call returns, but calls must not be nested.
    static int next = 0;
    const QString name = QStringLiteral("test-db-%1").arg(++next);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(engine(), name);
        // For PostgreSQL the path is a whole libpq connection string, for SQLite a file name.
        if (on_postgres())
            db.setConnectOptions(path);
        else
            db.setDatabaseName(path);
        // The work runs even when opening failed, then with an invalid handle; callers test
        // isOpen() and otherwise leave their preset result as it is.
        if (db.open())
            work(db);
        else
            work(QSqlDatabase());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// One statement on the server's maintenance database (CREATE and DROP DATABASE
// cannot run on the database they name).
tk::result on_server(const QString& statement) {
    tk::result done = tk::result::failed(QStringLiteral("the test server is not reachable"));
    with_db(pg_server() + QStringLiteral(" dbname=postgres"), [&](QSqlDatabase db) {
        if (!db.isOpen())
            return;
        QSqlQuery q(db);
        done = q.exec(statement) ? tk::result::done() : tk::result::failed(q.lastError().text());
    });
    return done;
}

} // namespace

// Errors are not thrown but kept in made_, so a test has to check made() before it uses the
// database. The settings are copied before anything changes them.
TempDb::TempDb(const QString& name, tables t, const QString& icu_locale)
    : previous_(store::settings()) {
    if (!dir_.isValid()) {
        made_ = tk::result::failed(dir_.errorString());
        return;
    }
    store::settings().provider = engine();
    if (!on_postgres()) {
        path_ = dir_.filePath(name);
        if (t == tables::made)
            made_ = store::create_database(path_);
        store::settings().path = path_;
        return;
    }
    // A name of the test's own making, unique over the parallel tests.
    static int next = 0;
    // The process id separates test programs that run at the same time, the counter the databases
    // within one: process 4711 makes t_4711_1, then t_4711_2.
    pg_name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++next);
    path_ = pg_server() + QStringLiteral(" dbname=") + pg_name_;
    // Must be set before create_tables() below, which is given no path.
    store::settings().path = path_;
    // The locale comes from the test itself; it is checked anyway, being
    // spliced into the statement.
    static const QRegularExpression locale_name(QStringLiteral("^[A-Za-z0-9-]*$"));
    // An empty name matches too and means that no locale clause is added; "fr-FR" passes, while a
    // quote or a space is refused.
    if (!locale_name.match(icu_locale).hasMatch()) {
        made_ = tk::result::failed(QStringLiteral("not an ICU locale name: ") + icu_locale);
        // An empty pg_name_ tells the destructor that there is no database to drop.
        pg_name_.clear();
        return;
    }
    // PostgreSQL lets a new database differ in locale from its template only when that is
    // template0.
    made_ = on_server(
        QStringLiteral("CREATE DATABASE ") + pg_name_ +
        (icu_locale.isEmpty()
             ? QString()
             : QStringLiteral(" TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE '%1' LOCALE 'C'")
                   .arg(icu_locale)));
    // The name is cleared only if the database was not created. When just the tables fail it
    // stays, so the destructor still drops the database.
    if (!made_.ok)
        pg_name_.clear();
    else if (t == tables::made)
        made_ = store::create_tables();
}

TempDb::~TempDb() {
    store::settings() = previous_;
    // Nothing to tell a test that is over; the server goes at the end of the run.
    if (!pg_name_.isEmpty())
        static_cast<void>(
            on_server(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg_name_)));
}

tk::result TempDb::exec(const QString& statement, const QVariantList& values) const {
    tk::result done = tk::result::failed(QStringLiteral("not opened"));
    with_db(path_, [&](QSqlDatabase db) {
        if (!db.isOpen())
            return;
        QSqlQuery q(db);
        // PostgreSQL prepares no DDL: a statement without values runs as it is.
        bool ran = false;
        if (values.isEmpty()) {
            ran = q.exec(statement);
        } else if (q.prepare(statement)) {
            // Values are bound by position, so they must follow the order of the placeholders.
            for (qsizetype k = 0; k < values.size(); ++k)
                q.bindValue(static_cast<int>(k), values.at(k));
            ran = q.exec();
        }
        // A failed prepare leaves ran false as well, and lastError() then holds the reason.
        done = ran ? tk::result::done() : tk::result::failed(q.lastError().text());
    });
    return done;
}

// A failure gives an empty list, just as a query without rows does; a caller that must know the
// difference needs a query that always returns a row, as count() has.
QList<QVariantList> TempDb::rows(const QString& statement, const QVariantList& values) const {
    QList<QVariantList> out;
    with_db(path_, [&](QSqlDatabase db) {
        QSqlQuery q(db);
        if (!db.isOpen() || !q.prepare(statement))
            return;
        for (qsizetype k = 0; k < values.size(); ++k)
            q.bindValue(static_cast<int>(k), values.at(k));
        if (!q.exec())
            return;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                row.append(v.typeId() == QMetaType::QString ? QVariant(store::column_text(q, c))
                                                            : v);
            }
            out.append(row);
        }
    });
    return out;
}

// For SQLite the raw bytes of the file come first, so a change that no row shows is noticed too;
// for PostgreSQL the rows alone are compared. The "(no file)" text keeps a missing file distinct
// from an empty one.
QByteArray TempDb::snapshot() const {
    QByteArray all;
    if (!on_postgres()) {
        QFile f(path_);
        all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }
    for (const store::schema::table* table : store::schema::tables) {
        all += QByteArray("\n== ") + table->name;
        for (const QVariantList& row : rows(store::schema::select_all(*table))) {
            all += '\n';
            for (const QVariant& v : row)
                all += v.toString().toUtf8() + '\t';
        }
    }
    return all;
}

QStringList TempDb::stored_logins() const {
    namespace schema = store::schema;
    static constexpr const char* login[] = {schema::col::loggin};
    QStringList out;
    for (const QVariantList& r :
         rows(schema::select(schema::compte, login) + QStringLiteral(" ORDER BY ") +
              QLatin1String(schema::col::loggin)))
        out << r.at(0).toString();
    return out;
}

int TempDb::count(const store::schema::table& table) const {
    const QList<QVariantList> r =
        rows(QStringLiteral("SELECT count(*) FROM ") + store::schema::name_of(table));
    // SELECT count(*) always returns one row, so an empty list means that the query failed: -1,
    // never 0.
    return r.isEmpty() ? -1 : r[0][0].toInt();
}

// The login is fitted with fixed_login, but pwd is written exactly as given and is not hashed
// here.
tk::result TempDb::add_compte(const QString& login, const QString& pwd) const {
    return exec(store::schema::insert(store::schema::compte), {store::fixed_login(login), pwd});
}

tk::result TempDb::add_acces(const QString& login, const QString& psd, bool ftpa,
                             bool contacta) const {
    return exec(store::schema::insert(store::schema::acceder),
                {store::fixed_login(login), store::fixed_login(psd), int(ftpa), int(contacta)});
}

tk::result TempDb::add_ftp(const QString& login, const QString& log, const QString& adress,
                           const QString& mdp, int port, const QString& nom) const {
    return exec(store::schema::insert(store::schema::ftp),
                {store::fixed_login(login), log, adress, mdp, port, nom});
}

tk::result TempDb::add_contact(const QString& login, int num, const QString& nom,
                               const QString& prenom, const QString& adress, const QString& cp,
                               const QString& ville) const {
    return exec(store::schema::insert(store::schema::contact),
                {store::fixed_login(login), num, nom, prenom, adress, cp, ville});
}

// Nothing is fitted here, so a test can store values just as it gives them.
tk::result TempDb::insert(const store::schema::table& t, const QVariantList& values) const {
    return exec(store::schema::insert(t), values);
}

tk::result TempDb::insert(const store::schema::table& t, std::initializer_list<const char*> columns,
                          const QVariantList& values) const {
    return exec(store::schema::insert(t, store::schema::names(columns.begin(), columns.size())),
                values);
}

// The placeholders take the new password first, then the login. A login that is not there changes
// no row, and that still counts as success.
tk::result TempDb::set_pwd(const QString& login, const QString& pwd) const {
    using namespace store::schema;
    return exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                    .arg(name_of(compte), QLatin1String(col::pwd), QLatin1String(col::loggin)),
                {pwd, store::fixed_login(login)});
}

tk::result TempDb::delete_compte(const QString& login) const {
    return exec(store::schema::remove(store::schema::compte, store::schema::col::loggin),
                {store::fixed_login(login)});
}

// False means only that the name is unknown; a failure of the store is not part of the result.
// "delete" and "update" act on bob, whom the test must have added with old_password as his pwd,
// and "insert" adds alice.
bool run_store_operation(const QString& operation, const QString& old_password) {
    if (operation == QStringLiteral("start_up"))
        store::start_up();
    else if (operation == QStringLiteral("load_comptes"))
        store::load_comptes();
    else if (operation == QStringLiteral("insert"))
        store::insert_compte(QStringLiteral("alice"), QStringLiteral("v"));
    else if (operation == QStringLiteral("delete"))
        store::delete_comptes({QStringLiteral("bob")});
    else if (operation == QStringLiteral("update"))
        store::change_pwd(QStringLiteral("bob"), old_password, QStringLiteral("w"));
    else
        return false;
    return true;
}

} // namespace test
