/*
 * Checks the store's writes, the exact file it opens, the text of its failures and the making of a
 * new database. Most tests build a temporary database, act through the store and then look at the
 * file or its rows by a separate way, so that the store is not its own witness. Lock and ReadOnly
 * put the file into a state in which the store must fail or wait, and undo it when they are
 * destroyed. The failures_ member makes a store failure arrive as a thrown tk::failure. Several
 * tests also check that no database connection is left behind.
 */
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "temp_db.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Another program's exclusive lock on the file, on a connection of the test's own.
class Lock {
public:
    // Sets held only if the file opened and the lock was granted, so a test has to look at held
    // before it relies on the lock. BEGIN EXCLUSIVE shuts out readers too while the file uses a
    // rollback journal, which is why reads can be tested as locked.
    explicit Lock(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    // Ends the transaction without writing. It must run on the thread that made the lock, as Qt
    // allows a connection to be used only there.
    ~Lock() {
        {
            // The inner block destroys this handle before removeDatabase runs; Qt warns that the
            // connection is still in use if a handle is alive then. The false keeps Qt from
            // opening a connection that is closed.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool held = false;

private:
    // The object's address makes the name unique among living locks, so two of them never share a
    // connection.
    QString name_ = QStringLiteral("test-lock-%1").arg(reinterpret_cast<quintptr>(this));
};

// A file this process cannot write. Root ignores permission bits, so for root
// the file is made immutable as well.
class ReadOnly {
public:
    // The mode is changed before the immutable flag is set, because an immutable file refuses
    // chmod. ok stays false if either step fails, for instance on a file system without such
    // flags, and the test is then skipped.
    explicit ReadOnly(const QString& path) : path_(QFile::encodeName(path)) {
        ok = ::chmod(path_.constData(), 0400) == 0;
        if (ok && ::geteuid() == 0)
            ok = immutable(true);
    }
    // Undone in reverse: the flag has to go first, or the chmod would be refused and the temporary
    // folder could not be removed.
    ~ReadOnly() {
        if (::geteuid() == 0)
            immutable(false);
        ::chmod(path_.constData(), 0600);
    }
    bool ok = false;

private:
    // Reads the file's flags, changes the one bit and writes them back, so that its other flags
    // survive. If the read fails, done is false and nothing is written. A descriptor opened for
    // reading is enough for both calls.
    bool immutable(bool on) {
        const int fd = ::open(path_.constData(), O_RDONLY);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }
    QByteArray path_;
};

// Gives a null array when the file cannot be opened. failures_reach_the_handler uses that to tell
// a file that is absent from one that is there.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The writes of the Login panel, the file the store opens, and its failures.
class DatabaseTest : public QObject {
    Q_OBJECT

    test::ThrowingFailures failures_;

private Q_SLOTS:
    // Runs before every data row, since the rows change the store's settings, such as its path and
    // its busy timeout.
    void init() { store::reset_store(); }

    void writes_find_the_row_they_stored_data();
    void writes_find_the_row_they_stored();
    void paths_are_used_exactly_data();
    void paths_are_used_exactly();
    void failures_reach_the_handler_data();
    void failures_reach_the_handler();
    void a_short_lock_is_waited_for();
    void create_database_makes_a_private_new_file();
    void create_database_never_overwrites_data();
    void create_database_never_overwrites();
};

void DatabaseTest::writes_find_the_row_they_stored_data() {
    QTest::addColumn<QString>("login");
    QTest::newRow("plain") << QStringLiteral("bob");
    // Each of these logins would go wrong in a statement built by pasting text or matched by
    // pattern: the apostrophe ends a literal, and the asterisk, percent sign and underscore are
    // wildcards.
    QTest::newRow("apostrophe") << QStringLiteral("o'brien");
    QTest::newRow("asterisk") << QStringLiteral("a*b");
    QTest::newRow("pattern characters") << QStringLiteral("100%_x");
    // Fills the column without padding. The decoy of 49 units differs from it by the last
    // character alone.
    QTest::newRow("50 units") << QString(50, u'w');
    QTest::newRow("beyond ASCII") << QString::fromUtf8("zo\xC3\xAB\xF0\x9F\x98\x80");
    // SQLite would take a leading U+FEFF for a byte-order mark and store "bob".
    QTest::newRow("leading U+FEFF") << QStringLiteral("\ufeffbob");
    QTest::newRow("two leading U+FEFF") << QStringLiteral("\ufeff\ufeffbob");
}

void DatabaseTest::writes_find_the_row_they_stored() {
    QFETCH(QString, login);
    test::TempDb db;
    VERIFY_DONE(db.made());
    // Rows that a pattern match or a loose comparison would also hit. The last
    // one is unpadded: the store compares exactly, so it is another login.
    const QStringList decoys{store::fixed_login(QStringLiteral("axb")),
                             store::fixed_login(QStringLiteral("a*bc")),
                             store::fixed_login(QStringLiteral("o")),
                             store::fixed_login(QStringLiteral("100xyx")),
                             store::fixed_login(QStringLiteral("Bob")),
                             store::fixed_login(QString(49, u'w')),
                             QStringLiteral("bob")};
    // Inserted directly and not through insert_compte, so that the unpadded "bob" reaches the
    // table as it is. As an example of a loose match, the pattern 100%_x would also hit 100xyx.
    for (const QString& d : decoys)
        VERIFY_DONE(db.insert(store::schema::compte, {d, QStringLiteral("decoy")}));
    const QString all = QStringLiteral("SELECT loggin, pwd FROM compte");

    const QString v1 = store::hash_password(QStringLiteral("old"));
    QVERIFY(store::insert_compte(store::fixed_login(login), v1));
    // The decoys share one pwd value, so this filter finds the row under test without comparing
    // logins, which is the very thing being tested.
    QList<QVariantList> mine = db.rows(all + QStringLiteral(" WHERE pwd <> 'decoy'"));
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine[0][0].toString(), store::fixed_login(login));
    // The unique index: the same login again, in either form, is refused.
    QVERIFY(!store::insert_compte(login, QStringLiteral("v")));
    // The directory reads it back as stored.
    store::load_comptes();
    // The plain login and the plain password are given here, while the table holds the fixed login
    // and a hash.
    QVERIFY(store::find_by_login_and_password(store::tab_compte, login, QStringLiteral("old")) !=
            store::none);

    // The old password is given as typed and checked against the stored hash. The new value is
    // stored just as passed, as the "v2" read back below shows.
    QCOMPARE(
        store::change_pwd(store::fixed_login(login), QStringLiteral("old"), QStringLiteral("v2")),
        store::pwd_change::changed);
    mine = db.rows(all + QStringLiteral(" WHERE pwd <> 'decoy'"));
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine[0][1].toString(), QStringLiteral("v2"));

    QCOMPARE(store::delete_comptes({store::fixed_login(login)}), 1);
    QCOMPARE(store::delete_comptes({store::fixed_login(login)}), 0); // nothing left, no failure
    // The account is gone by now, and that has to be reported as such and not as a wrong password.
    QCOMPARE(
        store::change_pwd(store::fixed_login(login), QStringLiteral("old"), QStringLiteral("v3")),
        store::pwd_change::unknown_account);
    QStringList left;
    for (const QVariantList& r : db.rows(all))
        left << r[0].toString();
    // Every decoy must have survived both the password change and the deletes.
    QCOMPARE(left, decoys);
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList()); // every connection given up
}

void DatabaseTest::paths_are_used_exactly_data() {
    QTest::addColumn<QString>("name");
    // Names that break if the path is treated as a URI or a list of options. Percent-decoding, for
    // example, would turn e%41.db into eA.db, and a semicolon or an ampersand could start another
    // option.
    for (const char* n : {"plain.db", "a?b.db", "c#d.db", "e%41.db", "sp ace.db", "semi;x=y&z.db"})
        QTest::newRow(n) << QString::fromLatin1(n);
    QTest::newRow("beyond ASCII") << QString::fromUtf8("z\xC3\xA9.db");
}

void DatabaseTest::paths_are_used_exactly() {
    QFETCH(QString, name);
    if (test::on_postgres())
        QSKIP("file names are SQLite's");
    test::TempDb db(name);
    VERIFY_DONE(db.made());
    store::insert_compte(QStringLiteral("bob"), QStringLiteral("v"));
    store::load_comptes();
    QCOMPARE(store::nb_compte(), 1);
    QCOMPARE(db.count(store::schema::compte), 1);
    // No other file was made on the way (a name cut at '?' or '#', say); the
    // rollback journal is gone once the write has ended.
    QCOMPARE(QDir(QFileInfo(db.path()).path()).entryList(QDir::Files), QStringList{name});
}

void DatabaseTest::failures_reach_the_handler_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message"); // part of SQLite's own text
    QTest::addColumn<QString>("advice");  // what the message adds for a person; %1 the file
    const QString no_file = QStringLiteral("unable to open database file");
    // This text starts with %1 and so describes the whole message, whereas the other advice texts
    // give only its end.
    const QString create = QStringLiteral(
        "%1: unable to open database file Error opening database. There is no database there: "
        "create it with: dockel-db --db %1 init");
    // Marks rows in which the database itself is complete, so the message must not advise creating
    // one.
    const QString none = QString();
    const QString incomplete =
        QStringLiteral("The file is not a complete dockel database: it has no table ");
    QTest::newRow("missing file, start-up")
        << QStringLiteral("missing") << QStringLiteral("start_up") << no_file << create;
    QTest::newRow("missing file, insert")
        << QStringLiteral("missing") << QStringLiteral("insert") << no_file << create;
    QTest::newRow("missing folder")
        << QStringLiteral("missing folder") << QStringLiteral("load_comptes") << no_file
        << QStringLiteral("does not exist: make it, then create the database with: dockel-db "
                          "--db %1 init");
    QTest::newRow("not a database")
        << QStringLiteral("garbage") << QStringLiteral("load_comptes")
        << QStringLiteral("file is not a database")
        << QStringLiteral("The file is not a dockel database: it has none of the tables compte, "
                          "acceder, ftp and contact");
    QTest::newRow("no compte") << QStringLiteral("drop compte") << QStringLiteral("load_comptes")
                               << QStringLiteral("no such table: compte")
                               << incomplete + QStringLiteral("compte");
    QTest::newRow("no compte, write")
        << QStringLiteral("drop compte") << QStringLiteral("update")
        << QStringLiteral("no such table: compte") << incomplete + QStringLiteral("compte");
    QTest::newRow("no acceder") << QStringLiteral("drop acceder") << QStringLiteral("start_up")
                                << QStringLiteral("no such table: acceder")
                                << incomplete + QStringLiteral("acceder");
    QTest::newRow("no ftp") << QStringLiteral("drop ftp") << QStringLiteral("start_up")
                            << QStringLiteral("no such table: ftp")
                            << incomplete + QStringLiteral("ftp");
    QTest::newRow("no contact") << QStringLiteral("drop contact") << QStringLiteral("start_up")
                                << QStringLiteral("no such table: contact")
                                << incomplete + QStringLiteral("contact");
    // A table the program reads without one of its columns fails by name, never as
    // a column of empty values.
    const QString lacking =
        QStringLiteral("The file is not a complete dockel database: it has no column ");
    QTest::newRow("no compte.pwd")
        << QStringLiteral("drop column compte pwd") << QStringLiteral("load_comptes")
        << QStringLiteral("no such column: pwd") << lacking + QStringLiteral("compte.pwd");
    QTest::newRow("no ftp.port") << QStringLiteral("drop column ftp port")
                                 << QStringLiteral("start_up")
                                 << QStringLiteral("no such column: port")
                                 << lacking + QStringLiteral("ftp.port");
    const QString ro = QStringLiteral("attempt to write a readonly database");
    QTest::newRow("read-only, insert")
        << QStringLiteral("read-only") << QStringLiteral("insert") << ro << none;
    QTest::newRow("read-only, delete")
        << QStringLiteral("read-only") << QStringLiteral("delete") << ro << none;
    QTest::newRow("read-only, update")
        << QStringLiteral("read-only") << QStringLiteral("update") << ro << none;
    const QString busy = QStringLiteral("database is locked");
    QTest::newRow("locked, read") << QStringLiteral("locked") << QStringLiteral("load_comptes")
                                  << busy << none;
    QTest::newRow("locked, start-up")
        << QStringLiteral("locked") << QStringLiteral("start_up") << busy << none;
    QTest::newRow("locked, insert")
        << QStringLiteral("locked") << QStringLiteral("insert") << busy << none;
    QTest::newRow("locked, delete")
        << QStringLiteral("locked") << QStringLiteral("delete") << busy << none;
    QTest::newRow("locked, update")
        << QStringLiteral("locked") << QStringLiteral("update") << busy << none;
}

void DatabaseTest::failures_reach_the_handler() {
    QFETCH(QString, setup);
    QFETCH(QString, operation);
    QFETCH(QString, message);
    QFETCH(QString, advice);
    if (test::on_postgres())
        QSKIP("SQLite's files; the server's failures have their own test");
    test::TempDb db;
    VERIFY_DONE(db.made());
    // The hash is of the same "pw" that is handed to run_store_operation below, so a wrong
    // password is not what makes an operation fail.
    VERIFY_DONE(db.add_compte(QStringLiteral("bob"), store::hash_password(QStringLiteral("pw"))));
    // Keeps the locked rows short: the store gives up after a tenth of a second.
    store::settings().busy_timeout_ms = 100;

    QString target = db.path();
    // Declared after db, so both are destroyed before it even when a check returns early. The file
    // is then unlocked and writable again by the time the temporary database is cleared away.
    std::unique_ptr<Lock> lock;
    std::unique_ptr<ReadOnly> read_only;
    if (setup == QStringLiteral("missing")) {
        // Only the path is made up here. Nothing is created, so the store must report the missing
        // file and not make one.
        target = db.file(QStringLiteral("absent.db"));
    } else if (setup == QStringLiteral("missing folder")) {
        target = db.file(QStringLiteral("absent/bdd.db"));
    } else if (setup == QStringLiteral("garbage")) {
        target = db.file(QStringLiteral("notes.txt"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else if (setup.startsWith(QStringLiteral("drop column "))) {
        // "drop column compte pwd" gives compte as words[2] and pwd as words[3]. This branch has
        // to stand before the next one, whose prefix "drop " it also matches.
        const QStringList words = setup.split(u' ');
        VERIFY_DONE(
            db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(words[2], words[3])));
    } else if (setup.startsWith(QStringLiteral("drop "))) {
        // mid(5) skips "drop " and leaves the table's name.
        VERIFY_DONE(db.exec(QStringLiteral("DROP TABLE ") + setup.mid(5)));
    } else if (setup == QStringLiteral("read-only")) {
        read_only = std::make_unique<ReadOnly>(target);
        if (!read_only->ok)
            QSKIP("cannot make a file read-only here");
    } else if (setup == QStringLiteral("locked")) {
        lock = std::make_unique<Lock>(target);
        QVERIFY(lock->held);
    }
    store::settings().path = target;
    // Taken after the setup and just before the operation, so that any difference found later
    // comes from the operation.
    const QByteArray before = contents(target);
    // Not necessarily empty: in the locked rows the lock holds a connection of its own. The check
    // below therefore compares with this list.
    const QStringList connections = QSqlDatabase::connectionNames();

    QString seen;
    try {
        test::run_store_operation(operation, QStringLiteral("pw"));
        // QFAIL records the failure and returns from the test, so the checks below run only after
        // a tk::failure was caught.
        QFAIL("the operation did not fail");
    } catch (const tk::failure& f) {
        seen = f.message;
    }
    // The path is counted to catch a message that wraps the file name around another that already
    // has it. Advice with %1 adds one more mention, which makes two. For a missing folder, the
    // folder's own path is a shorter text and does not count.
    QVERIFY2(seen.contains(message), qPrintable(seen));
    // Every message starts with the file, named once; the advice, if any, ends it.
    QVERIFY2(seen.startsWith(target + QStringLiteral(": ")) &&
                 seen.count(target) == (advice.contains(QStringLiteral("%1")) ? 2 : 1),
             qPrintable(seen));
    if (advice.isEmpty())
        QVERIFY2(!seen.contains(QStringLiteral("dockel database")) &&
                     !seen.contains(QStringLiteral("dockel-db")),
                 qPrintable(seen));
    else
        QVERIFY2(seen.endsWith(advice.contains(QStringLiteral("%1")) ? advice.arg(target) : advice),
                 qPrintable(seen));
    QCOMPARE(QSqlDatabase::connectionNames(), connections);
    // The lock is released before the file is read again, so its rollback is covered by the
    // comparison too.
    lock.reset();
    read_only.reset();
    // No file was created and nothing was written.
    QCOMPARE(QFileInfo::exists(target), !before.isNull());
    QCOMPARE(contents(target), before);
    // The folder must not have been made on the way to the file either.
    QVERIFY(!QFileInfo::exists(db.file(QStringLiteral("absent"))));
}

void DatabaseTest::a_short_lock_is_waited_for() {
    if (test::on_postgres())
        QSKIP("SQLite's file lock; the server's locks have their own test");
    test::TempDb db;
    VERIFY_DONE(db.made());
    // Far longer than the 300 milliseconds the lock is held, so the insert has time to succeed
    // even on a slow machine.
    store::settings().busy_timeout_ms = 5000;
    std::atomic<int> state{0}; // 1: the other program holds its lock, 2: it could not
    // Another program writes for a moment; its connection lives on its thread.
    std::thread other([&] {
        // Made and destroyed inside the thread's function, so the lock is opened, rolled back and
        // removed on one thread.
        Lock lock(db.path());
        state = lock.held ? 1 : 2;
        if (lock.held)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    // Waits until the other thread has reported. Without this the insert could run before the lock
    // is taken and would prove nothing.
    while (state == 0)
        std::this_thread::yield();
    if (state == 1)
        store::insert_compte(QStringLiteral("bob"), QStringLiteral("v"));
    // Joined before the checks: a failed QCOMPARE returns at once, and destroying a thread that
    // has not been joined ends the program.
    other.join();
    QCOMPARE(state.load(), 1);
    QCOMPARE(db.count(store::schema::compte), 1);
}

void DatabaseTest::create_database_makes_a_private_new_file() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.db"));
    QVERIFY(store::create_database(path).ok);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits of st_mode. Only the owner may read and write, as the file
    // holds accounts.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());

    // A copy of the settings, put back at the end, because the path is about to point into this
    // test's own folder.
    const store::db_settings saved = store::settings();
    store::settings().path = path;
    QSqlDatabase probe =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    probe.setDatabaseName(path);
    QVERIFY(probe.open());
    QSqlQuery q(probe);
    QVERIFY(q.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    // The names arrive sorted by the query, so the lists match only if these four tables are there
    // and no other.
    QCOMPARE(tables, (QStringList{QStringLiteral("acceder"), QStringLiteral("compte"),
                                  QStringLiteral("contact"), QStringLiteral("ftp")}));
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("delete")); // never WAL
    // The query and the handle are both emptied before removeDatabase, since either would keep the
    // connection in use.
    q = QSqlQuery();
    probe = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    // The store opens it and finds the tables empty.
    store::start_up();
    store::load_comptes();
    QCOMPARE(store::nb_compte(), 0);
    QCOMPARE(store::nb_acces(), 0);
    store::settings() = saved;
}

void DatabaseTest::create_database_never_overwrites_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("existing"); // null: no file there
    // A null array and an empty one differ here: QByteArray("") makes a file of no bytes, while
    // QByteArray() makes none. An empty file counts as existing and has to be refused as well.
    QTest::newRow("existing file") << QStringLiteral("bdd.db") << QByteArray("keep me");
    QTest::newRow("existing empty file") << QStringLiteral("bdd.db") << QByteArray("");
    QTest::newRow("missing folder") << QStringLiteral("absent/bdd.db") << QByteArray();
    // The path names a folder, which the test makes first, so something other than a file stands
    // in the way.
    QTest::newRow("a folder") << QStringLiteral("sub") << QByteArray();
}

void DatabaseTest::create_database_never_overwrites() {
    QFETCH(QString, name);
    QFETCH(QByteArray, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name == QStringLiteral("sub"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (!existing.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(existing);
    }
    // Lists folders as well as files, so a parent folder made for the missing one would be
    // noticed. Names alone do not show a changed file, hence the comparison of contents at the
    // end.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const tk::result made = store::create_database(path);
    // create_database hands its failure back in the result and does not throw, so no try block is
    // needed here.
    QVERIFY(!made.ok);
    const QString& error = made.error;
    QVERIFY(!error.isEmpty());
    // The message has to fit on one line.
    QVERIFY2(!error.contains(u'\n'), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (!existing.isNull())
        QCOMPARE(contents(path), existing);
}

// No window is shown, but Qt's SQL drivers still need an application object, and this macro
// creates one without a GUI.
QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
