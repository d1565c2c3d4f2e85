#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "temp_db.h"
#include "test_support.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Logins whose linguistic order is not their order by code point: spaces and
// punctuation that a linguistic collation weighs little or not at all, case,
// an accent, and 50-unit logins whose last character's successor by code ('{'
// after 'z', ':' after '9') sorts before the letters and digits there. The
// last one is typed longer than it is stored.
const QStringList logins{QStringLiteral("a b"),
                         QStringLiteral("ab"),
                         QStringLiteral("a-b"),
                         QStringLiteral("A"),
                         QStringLiteral("a"),
                         QStringLiteral("\u00e9"),
                         QStringLiteral("w").repeated(49) + u'z',
                         QStringLiteral("n").repeated(49) + QStringLiteral("9 and more")};

QString password(qsizetype k) {
    return QStringLiteral("pw-%1").arg(k);
}

// Hashing is slow on purpose: each password once for the whole run.
const QStringList& verifiers() {
    static const QStringList all = [] {
        QStringList v;
        for (qsizetype k = 0; k < logins.size(); ++k)
            v << store::hash_password(password(k));
        return v;
    }();
    return all;
}

enum class form { current, made_before, upgraded };

// The login columns as an earlier version made them on PostgreSQL: in the
// database's default collation.
tk::result make_old_form(const test::TempDb& db) {
    for (const store::schema::table* table : store::schema::tables)
        if (tk::result done = db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE "
                                                     "TEXT COLLATE \"default\"")
                                          .arg(store::schema::name_of(*table),
                                               QLatin1String(store::schema::col::loggin)));
            !done.ok)
            return done;
    return tk::result::done();
}

// The plan PostgreSQL makes for Log's read when it can help it at all without
// scanning the table.
QString plan(const QString& conninfo) {
    QString lines;
    {
        QSqlDatabase d =
            QSqlDatabase::addDatabase(store::postgres_provider, QStringLiteral("plan"));
        d.setConnectOptions(conninfo + QStringLiteral(" options='-c enable_seqscan=off'"));
        if (d.open()) {
            QSqlQuery q(d);
            QString statement = store::sql::q_compte_login(store::postgres_provider);
            statement.replace(u'?', QStringLiteral("'a'"));
            if (q.exec(QStringLiteral("EXPLAIN ") + statement))
                while (q.next())
                    lines += q.value(0).toString() + u'\n';
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plan"));
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(form)

// Log reads the accounts by ranges of logins ordered by code point: on
// PostgreSQL it must find them whatever the database's default collation.
class CollationTest : public QObject {
    Q_OBJECT

    test::ThrowingFailures failures_;

private Q_SLOTS:
    void init() { store::reset_store(); }

    void log_finds_each_account_data();
    void log_finds_each_account();
};

void CollationTest::log_finds_each_account_data() {
    QTest::addColumn<QString>("locale"); // the database's ICU collation, empty: by code
    QTest::addColumn<form>("made");
    QTest::newRow("by code point") << QString() << form::current;
    QTest::newRow("en-US") << QStringLiteral("en-US") << form::current;
    QTest::newRow("en-US, punctuation ignored")
        << QStringLiteral("en-US-u-ka-shifted") << form::current;
    QTest::newRow("en-US, made before") << QStringLiteral("en-US") << form::made_before;
    QTest::newRow("en-US, punctuation ignored, made before")
        << QStringLiteral("en-US-u-ka-shifted") << form::made_before;
    QTest::newRow("en-US, made before and upgraded") << QStringLiteral("en-US") << form::upgraded;
    QTest::newRow("en-US, punctuation ignored, made before and upgraded")
        << QStringLiteral("en-US-u-ka-shifted") << form::upgraded;
}

void CollationTest::log_finds_each_account() {
    QFETCH(QString, locale);
    QFETCH(form, made);
    if (!test::on_postgres() && (!locale.isEmpty() || made != form::current))
        QSKIP("SQLite compares text by code point in any database");
    test::TempDb db(QStringLiteral("bdd.db"), test::TempDb::tables::made, locale);
    VERIFY_DONE(db.made());
    if (made != form::current)
        VERIFY_DONE(make_old_form(db));
    for (qsizetype k = 0; k < logins.size(); ++k)
        VERIFY_DONE(db.add_compte(logins[k], verifiers()[k]));
    if (made == form::upgraded) {
        QCOMPARE(store::upgrade_schema(), QStringList());
        const QList<QVariantList> collations =
            db.rows(QStringLiteral("SELECT collation_name FROM information_schema.columns WHERE "
                                   "table_schema = current_schema() AND column_name = 'loggin'"));
        QCOMPARE(collations, QList<QVariantList>(4, QVariantList{QStringLiteral("C")}));
    }

    for (qsizetype k = 0; k < logins.size(); ++k) {
        const QString& login = logins[k];
        const std::optional<store::compte_rec> r = store::find_compte(login, password(k));
        QVERIFY2(r.has_value(), qPrintable(login));
        QCOMPARE(r->loggin, store::fixed_login(login));
        QCOMPARE(r->pwd, verifiers()[k]);
        // Another account's password opens neither account.
        QVERIFY2(!store::find_compte(login, password((k + 1) % logins.size())), qPrintable(login));
    }

    // Still one read of the index, flat in the directory's size, except on a
    // database not yet upgraded, which is scanned.
    if (test::on_postgres()) {
        const QString p = plan(db.path());
        QVERIFY2(p.contains(QStringLiteral("compte_loggin")) == (made != form::made_before),
                 qPrintable(p));
    }
}

QTEST_GUILESS_MAIN(CollationTest)
#include "tst_collation.moc"
