#include "store/fixed_text.h"
#include "temp_db.h"
#include "test_support.h"
#include "tool_run.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

using tooltest::finish;
using tooltest::outcome;
using tooltest::run_tool;
using tooltest::start_tool;

bool has_unique_index(const test::TempDb& db) {
    if (test::on_postgres())
        return !db.rows(QStringLiteral("SELECT 1 FROM pg_indexes WHERE tablename = 'compte' AND "
                                       "indexdef LIKE 'CREATE UNIQUE INDEX %'"))
                    .isEmpty();
    for (const QVariantList& r : db.rows(QStringLiteral("PRAGMA index_list(compte)")))
        if (r.at(2).toInt() == 1) // the "unique" column
            return true;
    return false;
}

} // namespace

// dockel-db and the one row per login: simultaneous creations, and databases
// made before the unique index.
class DockelDbAccountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void simultaneous_add_account_stores_one();
    void upgrade_data();
    void upgrade();
    void upgrade_adds_the_load_indexes();
};

void DockelDbAccountsTest::simultaneous_add_account_stores_one() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    QVERIFY(has_unique_index(db));
    // Each one hashes its password before it writes, so most of them pass the
    // check for a login already used before any of them has stored it.
    constexpr int racers = 12;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int k = 0; k < racers; ++k)
        running.push_back(start_tool({QStringLiteral("--db"), db.path(),
                                      QStringLiteral("add-account"), QStringLiteral("racer")},
                                     QStringLiteral("pw-%1\n").arg(k).toUtf8()));
    int stored = 0;
    for (auto& p : running) {
        const outcome o = finish(*p);
        if (o.status == 0) {
            ++stored;
            continue;
        }
        QCOMPARE(o.status, 1);
        QVERIFY2(o.err.contains(QStringLiteral("the login 'racer' is already used")),
                 qPrintable(o.err));
    }
    QCOMPARE(stored, 1);
    QCOMPARE(db.stored_logins(), QStringList{store::fixed_login(QStringLiteral("racer"))});
}

void DockelDbAccountsTest::upgrade_data() {
    QTest::addColumn<QStringList>("logins"); // rows of compte, in a database without the index
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("named"); // the duplicated logins the refusal lists
    QTest::newRow("no account") << QStringList{} << 0 << QStringList{};
    QTest::newRow("distinct logins")
        << test::strings({"alice", "bob", "Alice"}) << 0 << QStringList{};
    QTest::newRow("a login twice and one three times")
        << test::strings({"alice", "bob", "alice", "o'neil", "o'neil", "o'neil"}) << 1
        << test::strings({"'alice'", "'o'neil'"});
}

void DockelDbAccountsTest::upgrade() {
    QFETCH(QStringList, logins);
    QFETCH(int, status);
    QFETCH(QStringList, named);
    test::TempDb db;
    VERIFY_DONE(db.made());
    VERIFY_DONE(db.exec(QStringLiteral("DROP INDEX compte_loggin")));
    QVERIFY(!has_unique_index(db));
    for (const QString& l : logins)
        VERIFY_DONE(db.add_compte(l, QStringLiteral("v")));
    const QByteArray before = db.snapshot();

    // A database made before the index is still one the tool works on.
    const outcome listed = run_tool(
        {QStringLiteral("--db"), db.path(), QStringLiteral("list"), QStringLiteral("compte")});
    QCOMPARE(listed.status, 0);

    const outcome o = run_tool({QStringLiteral("--db"), db.path(), QStringLiteral("upgrade")});
    QCOMPARE(o.status, status);
    QCOMPARE(has_unique_index(db), status == 0);
    if (status != 0) {
        QCOMPARE(o.err.count(u'\n'), 1);
        for (const QString& n : named)
            QVERIFY2(o.err.contains(n), qPrintable(o.err));
        QVERIFY2(!o.err.contains(QStringLiteral("'bob'")), qPrintable(o.err));
        QCOMPARE(db.snapshot(), before); // nothing changed
        return;
    }
    // Once in place, the index refuses a second row, and a second upgrade is fine.
    if (!logins.isEmpty())
        QVERIFY(!db.add_compte(logins.first(), QStringLiteral("w")).ok);
    QCOMPARE(run_tool({QStringLiteral("--db"), db.path(), QStringLiteral("upgrade")}).status, 0);
    QCOMPARE(db.stored_logins().size(), logins.size());
}

// The loads read acceder, ftp and contact by login: a database made before
// their indexes gets them, and keeps its rows.
void DockelDbAccountsTest::upgrade_adds_the_load_indexes() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QString indexes =
        test::on_postgres()
            ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE indexname IN "
                             "('acceder_loggin', 'ftp_loggin', 'contact_loggin') ORDER BY 1")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name IN "
                             "('acceder_loggin', 'ftp_loggin', 'contact_loggin') ORDER BY name");
    QCOMPARE(db.rows(indexes).size(), 3); // a new database has them
    for (const char* name : {"acceder_loggin", "ftp_loggin", "contact_loggin"})
        VERIFY_DONE(db.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name))));
    VERIFY_DONE(db.add_acces(QStringLiteral("alice"), QStringLiteral("bob")));
    QCOMPARE(db.rows(indexes).size(), 0);
    QCOMPARE(run_tool({QStringLiteral("--db"), db.path(), QStringLiteral("upgrade")}).status, 0);
    QCOMPARE(db.rows(indexes), (QList<QVariantList>{{QStringLiteral("acceder_loggin")},
                                                    {QStringLiteral("contact_loggin")},
                                                    {QStringLiteral("ftp_loggin")}}));
    QCOMPARE(db.count(store::schema::acceder), 1);
}

QTEST_GUILESS_MAIN(DockelDbAccountsTest)
#include "tst_dockel_db_accounts.moc"
