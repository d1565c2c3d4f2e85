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

QString pg_dir() {
    return qEnvironmentVariable("DOCKEL_TEST_PG_DIR");
}

QString engine() {
    return pg_dir().isEmpty() ? store::sqlite_provider : store::postgres_provider;
}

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
    static int next = 0;
    const QString name = QStringLiteral("test-db-%1").arg(++next);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(engine(), name);
        if (on_postgres())
            db.setConnectOptions(path);
        else
            db.setDatabaseName(path);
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
QString on_server(const QString& statement) {
    QString error = QStringLiteral("the test server is not reachable");
    with_db(pg_server() + QStringLiteral(" dbname=postgres"), [&](QSqlDatabase db) {
        if (!db.isOpen())
            return;
        QSqlQuery q(db);
        error = q.exec(statement) ? QString() : q.lastError().text();
    });
    return error;
}

} // namespace

TempDb::TempDb(const QString& name, tables t, const QString& icu_locale)
    : previous_(store::settings()) {
    if (!dir_.isValid()) {
        error_ = dir_.errorString();
        return;
    }
    store::settings().provider = engine();
    if (!on_postgres()) {
        path_ = dir_.filePath(name);
        if (t == tables::made)
            error_ = store::create_database(path_).error;
        store::settings().path = path_;
        return;
    }
    // A name of the test's own making, unique over the parallel tests.
    static int next = 0;
    pg_name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++next);
    path_ = pg_server() + QStringLiteral(" dbname=") + pg_name_;
    store::settings().path = path_;
    // The locale comes from the test itself; it is checked anyway, being
    // spliced into the statement.
    static const QRegularExpression locale_name(QStringLiteral("^[A-Za-z0-9-]*$"));
    if (!locale_name.match(icu_locale).hasMatch()) {
        error_ = QStringLiteral("not an ICU locale name: ") + icu_locale;
        pg_name_.clear();
        return;
    }
    error_ = on_server(
        QStringLiteral("CREATE DATABASE ") + pg_name_ +
        (icu_locale.isEmpty()
             ? QString()
             : QStringLiteral(" TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE '%1' LOCALE 'C'")
                   .arg(icu_locale)));
    if (error_.isEmpty() && t == tables::made)
        error_ = store::create_tables().error;
    else if (!error_.isEmpty())
        pg_name_.clear();
}

TempDb::~TempDb() {
    store::settings() = previous_;
    if (!pg_name_.isEmpty())
        on_server(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg_name_));
}

QString TempDb::exec(const QString& statement, const QVariantList& values) const {
    QString error = QStringLiteral("not opened");
    with_db(path_, [&](QSqlDatabase db) {
        if (!db.isOpen())
            return;
        QSqlQuery q(db);
        // PostgreSQL prepares no DDL: a statement without values runs as it is.
        if (values.isEmpty()) {
            error = q.exec(statement) ? QString() : q.lastError().text();
            return;
        }
        if (!q.prepare(statement)) {
            error = q.lastError().text();
            return;
        }
        for (qsizetype k = 0; k < values.size(); ++k)
            q.bindValue(static_cast<int>(k), values.at(k));
        error = q.exec() ? QString() : q.lastError().text();
    });
    return error;
}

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

int TempDb::count(const QString& table) const {
    // The name comes from the test itself, never from input.
    const QList<QVariantList> r = rows(QStringLiteral("SELECT count(*) FROM ") + table);
    return r.isEmpty() ? -1 : r[0][0].toInt();
}

QString TempDb::add_compte(const QString& login, const QString& pwd) const {
    return exec(store::schema::insert(store::schema::compte), {store::fixed_login(login), pwd});
}

QString TempDb::add_acces(const QString& login, const QString& psd, bool ftpa,
                          bool contacta) const {
    return exec(store::schema::insert(store::schema::acceder),
                {store::fixed_login(login), store::fixed_login(psd), int(ftpa), int(contacta)});
}

QString TempDb::add_ftp(const QString& login, const QString& log, const QString& adress,
                        const QString& mdp, int port, const QString& nom) const {
    return exec(store::schema::insert(store::schema::ftp),
                {store::fixed_login(login), log, adress, mdp, port, nom});
}

QString TempDb::add_contact(const QString& login, int num, const QString& nom,
                            const QString& prenom, const QString& adress, const QString& cp,
                            const QString& ville) const {
    return exec(store::schema::insert(store::schema::contact),
                {store::fixed_login(login), num, nom, prenom, adress, cp, ville});
}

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
