/*
 * Checks that deleting several accounts with their rights happens as a whole or not at all. The
 * test fills a temporary database, in one row plants a trigger that refuses the second account,
 * calls delete_comptes once for both, and then counts what is left in the two tables. The
 * failures_ member turns a store failure into a thrown tk::failure, which the test catches to read
 * the message.
 */
#include "store/database.h"
#include "store/fixed_text.h"
#include "temp_db.h"
#include "test_support.h"

#include <QtTest>

namespace {} // namespace

// The writes that must leave the database whole: Delete of several accounts
// and their rights in one transaction.
class AccountWritesTest : public QObject {
    Q_OBJECT

    test::ThrowingFailures failures_;

private Q_SLOTS:
    void delete_is_one_transaction_data();
    void delete_is_one_transaction();
};

void AccountWritesTest::delete_is_one_transaction_data() {
    QTest::addColumn<bool>("second_fails");
    QTest::newRow("both deleted") << false;
    QTest::newRow("the second refused") << true;
}

void AccountWritesTest::delete_is_one_transaction() {
    QFETCH(bool, second_fails);
    test::TempDb db;
    VERIFY_DONE(db.made());
    for (const char* l : {"alice", "bob", "carol"})
        VERIFY_DONE(db.add_compte(QLatin1String(l), QStringLiteral("v")));
    // One right for each account to be deleted, both towards carol, who stays. A right left behind
    // therefore shows up in the count of acceder.
    VERIFY_DONE(db.add_acces(QStringLiteral("alice"), QStringLiteral("carol")));
    VERIFY_DONE(db.add_acces(QStringLiteral("bob"), QStringLiteral("carol")));
    if (second_fails && test::on_postgres()) {
        // The same refusal in PostgreSQL's words.
        VERIFY_DONE(db.exec(QStringLiteral("CREATE FUNCTION keep_bob() RETURNS trigger LANGUAGE "
                                           "plpgsql AS $$ BEGIN IF old.loggin = '%1' THEN RAISE "
                                           "EXCEPTION 'bob stays'; END IF; RETURN old; END $$")
                                .arg(store::fixed_login(QStringLiteral("bob")))));
        VERIFY_DONE(db.exec(QStringLiteral("CREATE TRIGGER keep_bob BEFORE DELETE ON compte FOR "
                                           "EACH ROW EXECUTE FUNCTION keep_bob()")));
    } else if (second_fails) {
        // The database refuses to delete bob, after alice is already gone.
        VERIFY_DONE(db.exec(QStringLiteral("CREATE TRIGGER keep_bob BEFORE DELETE ON compte "
                                           "WHEN old.loggin = '%1' BEGIN SELECT RAISE(ABORT, "
                                           "'bob stays'); END")
                                .arg(store::fixed_login(QStringLiteral("bob")))));
    }
    // No delete can count to -1, so the value shows that the call never returned.
    int deleted = -1;
    QString failure;
    try {
        // alice comes first so that there is a finished delete to undo when bob is refused.
        deleted = store::delete_comptes({store::fixed_login(QStringLiteral("alice")),
                                         store::fixed_login(QStringLiteral("bob"))});
    } catch (const tk::failure& f) {
        failure = f.message;
    }
    if (second_fails) {
        QVERIFY2(failure.contains(QStringLiteral("bob stays")), qPrintable(failure));
        // Nothing of the press happened: alice and her right are back.
        QCOMPARE(db.count(store::schema::compte), 3);
        QCOMPARE(db.count(store::schema::acceder), 2);
    } else {
        QCOMPARE(failure, QString());
        QCOMPARE(deleted, 2);
        QCOMPARE(db.rows(QStringLiteral("SELECT loggin FROM compte")),
                 QList<QVariantList>{{store::fixed_login(QStringLiteral("carol"))}});
        QCOMPARE(db.count(store::schema::acceder), 0);
    }
}

QTEST_GUILESS_MAIN(AccountWritesTest)
#include "tst_account_writes.moc"
