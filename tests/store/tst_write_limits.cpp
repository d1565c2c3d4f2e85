#include "store/database.h"
#include "store/fixed_text.h"
#include "temp_db.h"
#include "toolkit/failure.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

namespace {

// Whether another program could write to the database now (no lock is held).
bool writable_by_another(const QString& path) {
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (ok)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return ok;
}

} // namespace

// A write that fails half way through a transaction (a full disk, a file-size
// limit, a commit that waited too long): by the time the failure is reported the
// transaction is rolled back, so while the program's message box shows it holds
// no lock, and it leaves no journal behind when it ends.
class WriteLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failed_transaction_is_rolled_back_before_the_report();
};

void WriteLimitsTest::failed_transaction_is_rolled_back_before_the_report() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    for (const char* login : {"alice", "bob"})
        VERIFY_DONE(db.add_compte(QString::fromLatin1(login), QStringLiteral("v")));
    VERIFY_DONE(db.add_acces(QStringLiteral("alice"), QStringLiteral("bob")));
    store::settings().busy_timeout_ms = 50;

    // Another program reads for as long as the commit would wait: the commit
    // fails after both deletes have run.
    QSqlDatabase reader =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    reader.setDatabaseName(db.path());
    QVERIFY(reader.open());
    QSqlQuery reading(reader);
    QVERIFY(reading.exec(QStringLiteral("BEGIN")));
    QVERIFY(reading.exec(QStringLiteral("SELECT loggin FROM compte")) && reading.next());

    bool reported = false, journal = true, writable = false;
    const tk::failure_handler previous = tk::set_failure_handler([&](const QString& message) {
        reported = true;
        // What the program's message box would find while it shows.
        journal = QFileInfo::exists(db.path() + QStringLiteral("-journal"));
        writable = writable_by_another(db.path());
        throw tk::failure{message};
    });
    try {
        store::delete_comptes({store::fixed_login(QStringLiteral("alice"))});
    } catch (const tk::failure&) {
    }
    tk::set_failure_handler(previous);
    reading.finish();
    reader.rollback();
    reader.close();
    reading = QSqlQuery();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));

    QVERIFY(reported);
    QVERIFY(!journal);
    QVERIFY(writable);
    QCOMPARE(db.count(store::schema::compte), 2);
    QCOMPARE(db.count(store::schema::acceder), 1);
}

QTEST_GUILESS_MAIN(WriteLimitsTest)
#include "tst_write_limits.moc"
