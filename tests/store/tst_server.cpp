/*
 * Runs store operations against a PostgreSQL server while something goes wrong, and checks the
 * reported text, that no connection name stays registered and that the tables keep their contents.
 * The store takes its target from store::settings().path, which a test points at its own TempDb,
 * sometimes with extra libpq options; run() then performs one named operation and turns a thrown
 * tk::failure into a result. Faults come from Other, which locks a table from a second connection,
 * and from Silent, a socket that never replies. The lock must be confirmed before the operation
 * starts and released before the tables are read again.
 */
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/tables.h"
#include "temp_db.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Another program on the server: holds an exclusive lock on a table in an open
// transaction and, once the store's statement waits for it, cancels that
// statement or ends its connection as an administrator would. Its connection
// lives on its own thread.
class Other {
public:
    // With wait the lock is merely held, so a timeout on the store's side has to end the
    // statement; cancel ends that statement alone, terminate its whole connection.
    enum class act { wait, cancel, terminate };

    // Returns once the thread has set state, so a caller that reads 1 knows the table is locked
    // before it starts its own statement. The thread copies the arguments but uses this object's
    // state and done, so the object must stay in place until the thread is joined.
    Other(const QString& conninfo, const QString& table, act what) {
        thread_ = std::thread([=, this] {
            const QString name = QStringLiteral("other-%1").arg(reinterpret_cast<quintptr>(this));
            {
                // The inner block destroys the handle and its queries before removeDatabase, which
                // expects that nothing uses the connection any more.
                QSqlDatabase db = QSqlDatabase::addDatabase(store::postgres_provider, name);
                db.setConnectOptions(conninfo);
                QSqlQuery q(db);
                // PostgreSQL accepts LOCK TABLE only inside a transaction block, hence BEGIN
                // first. ACCESS EXCLUSIVE conflicts with every other lock mode, so even a plain
                // SELECT has to wait.
                const bool ok = db.open() && q.exec(QStringLiteral("BEGIN")) &&
                                q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE")
                                           .arg(table)); // a name of the test's own
                state = ok ? 1 : 2;
                if (ok && what != act::wait) {
                    // The backend that waits for our lock, then what is done to it.
                    const QString call = what == act::cancel
                                             ? QStringLiteral("pg_cancel_backend")
                                             : QStringLiteral("pg_terminate_backend");
                    QSqlQuery find(db);
                    while (!done) {
                        // The activity view is read once per transaction otherwise.
                        find.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
                        // Searching and signalling are one statement: the function is called with
                        // the pid of a backend that waits for a lock. No row means that the
                        // store's statement is not waiting yet, so the search repeats after 20 ms.
                        if (find.exec(QStringLiteral("SELECT %1(pid) FROM pg_stat_activity WHERE "
                                                     "wait_event_type = 'Lock' AND pid <> "
                                                     "pg_backend_pid()")
                                          .arg(call)) &&
                            find.next())
                            break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                }
                // The lock is kept even after the signal was sent, until the destructor sets done.
                while (!done)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                q.exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        while (state == 0)
            std::this_thread::yield();
    }
    // done must be set before the join, or the thread would never leave its loops. After the join
    // the transaction is rolled back and the connection name is gone.
    ~Other() {
        done = true;
        thread_.join();
    }
    std::atomic<int> state{0}; // 1: the lock is held, 2: it could not be taken
    std::atomic<bool> done{false};

private:
    std::thread thread_;
};

// A Unix socket that takes connections and never answers, as a server that
// hangs would.
class Silent {
public:
    // libpq takes a host that starts with a slash as a socket folder and looks there for
    // .s.PGSQL.5432 when no port is given, hence the file name. The listen queue lets a client
    // connect although accept is never called, so the client then waits for a reply.
    explicit Silent(const QString& folder) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.s.PGSQL.5432"));
        // The structure is zeroed and at most its size less one is copied, so the path stays
        // nul-terminated.
        std::memcpy(a.sun_path, path.constData(),
                    std::min<size_t>(path.size(), sizeof a.sun_path - 1));
        ok = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
             ::listen(fd_, 8) == 0;
    }
    ~Silent() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok = false;

private:
    int fd_ = -1;
};

// An unknown operation name becomes a failure too, so a misspelt row cannot pass for a success.
// The password "v" is the one the tests give bob, and only the update operation uses it.
tk::result run(const QString& operation) {
    try {
        if (!test::run_store_operation(operation, QStringLiteral("v")))
            return tk::result::failed(QStringLiteral("unknown operation"));
    } catch (const tk::failure& f) {
        return tk::result::failed(f.message);
    }
    return tk::result::done();
}

} // namespace

// The failures of a PostgreSQL server reach the failure handler with the
// server's own message, and leave the database as it was.
class ServerTest : public QObject {
    Q_OBJECT

    test::ThrowingFailures failures_;

private Q_SLOTS:
    // A skip here skips every test of the class.
    void initTestCase() {
        if (!test::on_postgres())
            QSKIP("runs against the test run's PostgreSQL server");
    }
    void init() { store::reset_store(); }

    void connection_failures_data();
    void connection_failures();
    void a_password_file_is_used();
    void statement_failures_data();
    void statement_failures();
    void a_short_lock_is_waited_for();
};

void ServerTest::connection_failures_data() {
    QTest::addColumn<QString>("conninfo"); // "@" stands for the test database's
    QTest::addColumn<QString>("message");  // part of the server's (or libpq's) text
    const QString server = test::pg_server();
    QTest::newRow("server not reachable") << QStringLiteral("host=/nonexistent/sock dbname=dockel")
                                          << QStringLiteral("No such file or directory");
    // "silent" is a marker, not a connection string: the test replaces it with the folder of a
    // Silent socket.
    QTest::newRow("no answer") << QStringLiteral("silent") << QStringLiteral("timeout expired");
    QTest::newRow("authentication refused")
        << QStringLiteral("@ user=dockel_pw passfile=/nonexistent")
        << QStringLiteral("no password supplied");
    QTest::newRow("no such role") << QStringLiteral("@ user=nobody_here")
                                  << QStringLiteral("role \"nobody_here\" does not exist");
    // Built from the server's string instead of "@", because the latter already names a database.
    QTest::newRow("no such database")
        << server + QStringLiteral(" dbname=absent") << QStringLiteral("does not exist");
    QTest::newRow("a password in the string")
        << QStringLiteral("@ password=secret") << QStringLiteral("holds a password");
}

void ServerTest::connection_failures() {
    QFETCH(QString, conninfo);
    QFETCH(QString, message);
    test::TempDb db;
    VERIFY_DONE(db.made());
    QTemporaryDir sock;
    std::unique_ptr<Silent> silent;
    if (conninfo == QStringLiteral("silent")) {
        silent = std::make_unique<Silent>(sock.path());
        QVERIFY(silent->ok);
        conninfo = QStringLiteral("host=%1 dbname=dockel").arg(sock.path());
    }
    conninfo.replace(u'@', db.path());
    store::settings().path = conninfo;
    // This limit is what turns the silent socket into "timeout expired"; the 15000 ms bound below
    // leaves ample room for 2 s.
    store::settings().connect_timeout_s = 2;
    const QStringList connections = QSqlDatabase::connectionNames();
    for (const char* op : {"start_up", "insert"}) {
        QElapsedTimer t;
        t.start();
        const tk::result seen = run(QLatin1String(op));
        QVERIFY2(!seen.ok && seen.error.contains(message), qPrintable(seen.error));
        // Matters for the row with a password in its string: the refusal must not repeat it.
        QVERIFY2(!seen.error.contains(QStringLiteral("secret")), qPrintable(seen.error));
        QVERIFY2(t.elapsed() < 15000, qPrintable(QString::number(t.elapsed()))); // never waits on
        QCOMPARE(QSqlDatabase::connectionNames(), connections);
    }
    // count() connects with the TempDb's own path, not the broken settings, so 0 means that the
    // table was read and is empty; a failed read would give -1.
    QCOMPARE(db.count(store::schema::compte), 0);
}

void ServerTest::a_password_file_is_used() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    VERIFY_DONE(db.add_compte(QStringLiteral("bob"), QStringLiteral("v")));
    // dockel_pw needs rights on the tables before it can use them; one GRANT covers the whole
    // comma-separated list.
    VERIFY_DONE(db.exec(QStringLiteral("GRANT ALL ON %1 TO dockel_pw")
                            .arg(store::schema::table_names().join(QStringLiteral(", ")))));
    const QString pgpass = QDir(test::pg_dir()).filePath(QStringLiteral("pgpass"));
    store::settings().path = db.path() + QStringLiteral(" user=dockel_pw passfile=") + pgpass;
    VERIFY_DONE(run(QStringLiteral("start_up")));
    VERIFY_DONE(run(QStringLiteral("insert")));
    store::load_comptes();
    // bob was added directly, alice by the insert operation.
    QCOMPARE(store::nb_compte(), 2);
}

void ServerTest::statement_failures_data() {
    QTest::addColumn<QString>("table"); // locked by the other program
    QTest::addColumn<int>("act");       // what it does to the waiting statement
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    const int wait = int(Other::act::wait), cancel = int(Other::act::cancel),
              terminate = int(Other::act::terminate);
    const QString lock = QStringLiteral("canceling statement due to lock timeout");
    QTest::newRow("lock timeout, read")
        << QStringLiteral("compte") << wait << QString() << QStringLiteral("load_comptes") << lock;
    // Locking acceder here, and contact further down, makes start-up fail at tables other than
    // compte.
    QTest::newRow("lock timeout, start-up")
        << QStringLiteral("acceder") << wait << QString() << QStringLiteral("start_up") << lock;
    QTest::newRow("lock timeout, insert")
        << QStringLiteral("compte") << wait << QString() << QStringLiteral("insert") << lock;
    // The options make the server end a statement after 300 ms. The test sets a lock timeout of
    // 20000 ms for this row, so the statement timeout comes first.
    QTest::newRow("statement timeout, update")
        << QStringLiteral("compte") << wait << QStringLiteral(" options='-c statement_timeout=300'")
        << QStringLiteral("update")
        << QStringLiteral("canceling statement due to statement timeout");
    const QString cancelled = QStringLiteral("canceling statement due to user request");
    QTest::newRow("cancelled, delete")
        << QStringLiteral("compte") << cancel << QString() << QStringLiteral("delete") << cancelled;
    QTest::newRow("cancelled, read") << QStringLiteral("contact") << cancel << QString()
                                     << QStringLiteral("start_up") << cancelled;
    const QString ended = QStringLiteral("terminating connection due to administrator command");
    QTest::newRow("connection ended, update")
        << QStringLiteral("compte") << terminate << QString() << QStringLiteral("update") << ended;
    QTest::newRow("connection ended, read") << QStringLiteral("compte") << terminate << QString()
                                            << QStringLiteral("load_comptes") << ended;
}

void ServerTest::statement_failures() {
    QFETCH(QString, table);
    QFETCH(int, act);
    QFETCH(QString, options);
    QFETCH(QString, operation);
    QFETCH(QString, message);
    test::TempDb db;
    VERIFY_DONE(db.made());
    VERIFY_DONE(db.add_compte(QStringLiteral("bob"), QStringLiteral("v")));
    VERIFY_DONE(db.add_acces(QStringLiteral(" Public"), QStringLiteral("bob")));
    // Taken before the lock exists, since reading a locked table would wait.
    const QByteArray before = db.snapshot();
    store::settings().path = db.path() + options;
    // A short lock timeout, unless the row sets a statement timeout; a long
    // one when another program acts on the waiting statement.
    store::settings().busy_timeout_ms =
        act == int(Other::act::wait) && options.isEmpty() ? 300 : 20000;
    const QStringList connections = QSqlDatabase::connectionNames();
    tk::result seen;
    {
        // Other connects without the row's options, so a statement timeout applies to the store
        // alone. The end of this block releases the lock, which the snapshot below depends on.
        Other other(db.path(), table, Other::act(act));
        QCOMPARE(other.state.load(), 1);
        seen = run(operation);
    }
    QVERIFY2(!seen.ok && seen.error.contains(message), qPrintable(seen.error));
    QCOMPARE(QSqlDatabase::connectionNames(), connections);
    QCOMPARE(db.snapshot(), before); // nothing half-written
    // The next operation works again.
    store::settings().path = db.path();
    VERIFY_DONE(run(QStringLiteral("load_comptes")));
    QCOMPARE(store::nb_compte(), 1);
}

// The lock goes after about 300 ms, well inside the 5000 ms timeout, so the insert must wait and
// then succeed instead of failing.
void ServerTest::a_short_lock_is_waited_for() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    store::settings().busy_timeout_ms = 5000;
    std::thread release;
    {
        auto other = std::make_unique<Other>(db.path(), QStringLiteral("compte"), Other::act::wait);
        QCOMPARE(other->state.load(), 1);
        release = std::thread([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Runs the destructor, which returns only when the lock has been given up.
            other.reset();
        });
        VERIFY_DONE(run(QStringLiteral("insert")));
        // The thread refers to the local pointer, so it must end before this block does.
        release.join();
    }
    QCOMPARE(db.count(store::schema::compte), 1);
}

QTEST_GUILESS_MAIN(ServerTest)
#include "tst_server.moc"
