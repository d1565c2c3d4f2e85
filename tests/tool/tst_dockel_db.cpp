/*
 * Runs the built tool as a child process on a temporary database, then checks its exit status, its
 * output and what the database holds. Results are read back with plain queries or through the
 * store's own loads, which shows that the program finds what the tool wrote. Refusals are checked
 * by comparing the whole database before and after. In these tests status 1 is a refusal that
 * comes from the database's state, and 2 one that comes from the arguments or the typed input. The
 * engine is chosen for the whole run, so tests bound to one engine skip on the other.
 */
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "temp_db.h"
#include "test_support.h"
#include "tool_run.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tooltest::bytes;
using tooltest::outcome;
using tooltest::run_tool;

// One error line naming what is wrong.
bool one_line(const QString& err) {
    // One line feed, and at the end: empty text, an unfinished line and a message of two lines all
    // fail.
    return err.endsWith(u'\n') && err.count(u'\n') == 1;
}

} // namespace

// dockel-db, run as a person runs it.
class DockelDbTest : public QObject {
    Q_OBJECT

    test::ThrowingFailures failures_;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The store's
    // tables are global, so without it the rows loaded by one test would count in the next.
    void init() { store::reset_store(); }

    void init_makes_a_new_private_database();
    void init_fills_an_empty_server_database();
    // A slot ending in _data fills a table of rows; the slot of the same name without the ending
    // then runs once for each row and reads it with QFETCH.
    void init_shares_with_a_group_data();
    void init_shares_with_a_group();
    void add_account_stores_what_the_program_finds_data();
    void add_account_stores_what_the_program_finds();
    void add_account_refusals_data();
    void add_account_refusals();
    void add_account_on_a_terminal();
    void rights_sites_and_contacts_reach_the_loads();
    void bad_input_changes_nothing_data();
    void bad_input_changes_nothing();
    void database_failures_data();
    void database_failures();
    void list_never_shows_a_password();
    void list_and_help_say_what_columns_hold();
    void help_documents_every_command();
};

// Three runs of init: on a path that is free, on the file just made, and in a folder that does not
// exist. Only the first may create anything.
void DockelDbTest::init_makes_a_new_private_database() {
    if (test::on_postgres())
        QSKIP("a file of SQLite's; the server's database has its own test");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bdd.db"));
    const outcome made = run_tool({QStringLiteral("--db"), path, QStringLiteral("init")});
    QCOMPARE(made.status, 0);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // st_mode also holds the file's type, so the mask keeps the permission bits alone. 0600 lets
    // the owner read and write and gives group and others nothing.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    // The store's settings are global. They point at the new file just for these two calls, which
    // would throw if the store could not use it, and are put back afterwards.
    const store::db_settings saved = store::settings();
    store::settings().path = path;
    store::start_up();
    store::load_comptes();
    store::settings() = saved;
    QCOMPARE(store::nb_compte(), 0);

    const QByteArray before = bytes(path);
    // Here --db follows the command, where the first run had it in front: both places must work.
    const outcome again = run_tool({QStringLiteral("init"), QStringLiteral("--db"), path});
    QCOMPARE(again.status, 1);
    QVERIFY2(one_line(again.err) && again.err.contains(QStringLiteral("exists")),
             qPrintable(again.err));
    QCOMPARE(bytes(path), before);

    const QString nowhere = dir.filePath(QStringLiteral("absent/bdd.db"));
    // The missing folder must not be made on the way to the file.
    QVERIFY(run_tool({QStringLiteral("--db"), nowhere, QStringLiteral("init")}).status != 0);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("absent"))));
}

// Starts from a database without tables, checks the schema that init makes in the server's own
// catalogue, then uses it through the tool and the store before trying init again.
void DockelDbTest::init_fills_an_empty_server_database() {
    if (!test::on_postgres())
        QSKIP("a server's database");
    test::TempDb db(QStringLiteral("bdd.db"), test::TempDb::tables::none);
    VERIFY_DONE(db.made());
    const outcome made = run_tool({QStringLiteral("--db"), db.path(), QStringLiteral("init")});
    QVERIFY2(made.status == 0, qPrintable(made.err));
    const QString tables = QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
        "ORDER BY table_name");
    QStringList made_tables;
    for (const QVariantList& r : db.rows(tables))
        made_tables << r[0].toString();
    QCOMPARE(made_tables, test::strings({"acceder", "compte", "contact", "ftp"}));
    // The query's second column tells whether the index definition begins as a unique one, and the
    // name is then marked. Only compte has a unique login, since one login may own many rights,
    // sites and contacts. Any further index, such as one made for a primary key, would lengthen
    // the list and fail the comparison.
    QStringList indexes;
    for (const QVariantList& r : db.rows(QStringLiteral(
             "SELECT indexname, indexdef LIKE 'CREATE UNIQUE INDEX %' FROM pg_indexes WHERE "
             "schemaname = 'public' ORDER BY 1")))
        indexes << r[0].toString() + (r[1].toBool() ? QStringLiteral(" (unique)") : QString());
    QCOMPARE(indexes, test::strings({"acceder_loggin", "compte_loggin (unique)", "contact_loggin",
                                     "ftp_loggin"}));
    // Text columns are text, never char(n): trailing spaces stay and count.
    const QList<QVariantList> types = db.rows(QStringLiteral(
        "SELECT DISTINCT data_type FROM information_schema.columns WHERE table_schema = 'public' "
        "AND column_name IN ('loggin', 'pwd', 'psd', 'nom', 'adress', 'cp')"));
    // DISTINCT runs over these columns in all the tables together, so a single row means they
    // share one type.
    QCOMPARE(types.size(), 1);
    QCOMPARE(types[0][0].toString(), QStringLiteral("text"));
    const outcome added = run_tool(
        {QStringLiteral("--db"), db.path(), QStringLiteral("add-account"), QStringLiteral("alice")},
        "s3cret\n");
    QVERIFY2(added.status == 0, qPrintable(added.err));
    // TempDb has pointed the store at this database, so no settings are changed here. The 0
    // expected below is the index of the first loaded account, not a status.
    store::load_comptes();
    QCOMPARE(store::find_by_login_and_password(store::tab_compte, QStringLiteral("alice"),
                                               QStringLiteral("s3cret")),
             0);

    // A database that has the tables, or only one of them, is refused as it is.
    const QByteArray before = db.snapshot();
    const outcome again = run_tool({QStringLiteral("--db"), db.path(), QStringLiteral("init")});
    QCOMPARE(again.status, 1);
    QVERIFY2(one_line(again.err) && again.err.contains(QStringLiteral("already has")),
             qPrintable(again.err));
    QCOMPARE(db.snapshot(), before);
    // The table has the name ftp but none of the real columns, and init must still refuse it and
    // name only that one.
    test::TempDb partial(QStringLiteral("bdd.db"), test::TempDb::tables::none);
    VERIFY_DONE(partial.exec(QStringLiteral("CREATE TABLE ftp (x text)")));
    const outcome one = run_tool({QStringLiteral("--db"), partial.path(), QStringLiteral("init")});
    QCOMPARE(one.status, 1);
    QVERIFY2(one.err.contains(QStringLiteral("already has the tables ftp")), qPrintable(one.err));
    QCOMPARE(partial.count(store::schema::compte), -1); // nothing made beside it
}

// "(mine)" stands for a name known only at run time. For status 0, `said` is the middle of the
// output line, between the path and the group's name.
void DockelDbTest::init_shares_with_a_group_data() {
    QTest::addColumn<QString>("group"); // "(mine)": the tool's own group
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // on standard output, or the error
    QTest::newRow("own group") << QStringLiteral("(mine)") << 0
                               << QStringLiteral(", readable and writable by the group ");
    QTest::newRow("unknown group") << QStringLiteral("no-such-group-13") << 2
                                   << QStringLiteral("there is no group 'no-such-group-13'");
    QTest::newRow("empty name") << QString() << 2 << QStringLiteral("--group needs a group name");
}

void DockelDbTest::init_shares_with_a_group() {
    QFETCH(QString, group);
    QFETCH(int, status);
    QFETCH(QString, said);
    if (test::on_postgres())
        QSKIP("a file of SQLite's");
    // The child process inherits the test's effective group, so this is a group the tool may give
    // the file to.
    const struct group* mine = ::getgrgid(::getegid());
    QVERIFY(mine);
    if (group == QStringLiteral("(mine)"))
        group = QString::fromLocal8Bit(mine->gr_name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bdd.db"));
    // A folder the group cannot write to is pointed out, and one it can is not.
    for (const mode_t folder : {mode_t(0700), mode_t(02770)}) {
        // The second pass needs a free path, because init refuses a file that exists. In the first
        // pass there is nothing to remove.
        QFile::remove(path);
        // 0700 shuts the group out of the folder. 02770 lets it write there, and the set-group-ID
        // bit makes new files take the folder's group.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), folder), 0);
        const outcome o = run_tool({QStringLiteral("--db"), path, QStringLiteral("init"),
                                    QStringLiteral("--group=") + group});
        QCOMPARE(o.status, status);
        // A wrong group name is refused before any file is made, whatever the folder's mode, so
        // one pass is enough for these rows.
        if (status != 0) {
            QVERIFY2(one_line(o.err) && o.err.contains(said), qPrintable(o.err));
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        QCOMPARE(o.out, QStringLiteral("created ") + path + said + group + u'\n');
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The wider mask also covers the set-ID and sticky bits, so the mode must be 0660 and
        // nothing more, whatever the umask of the test.
        QCOMPARE(st.st_mode & 07777, mode_t(0660));
        QCOMPARE(st.st_gid, mine->gr_gid);
        // SQLite writes its journal beside the database, so members need to write in the folder as
        // well as in the file. The comparison works both ways: the warning must be there for 0700
        // and absent for 02770, and in both cases the run succeeds.
        QCOMPARE(o.err.contains(QStringLiteral("cannot write in ") + dir.path()), folder == 0700);
    }
    // The shared file is a database the store reads.
    const store::db_settings saved = store::settings();
    store::settings().path = path;
    store::load_comptes();
    store::settings() = saved;
    QCOMPARE(store::nb_compte(), 0);
}

void DockelDbTest::add_account_stores_what_the_program_finds_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("alice") << QStringLiteral("s3cret");
    // Both values are at their limit: the login gets no padding, and the password has no room for
    // a further character.
    QTest::newRow("widest") << QString(50, u'l') << QString(25, u'p');
    QTest::newRow("apostrophe, asterisk, space")
        << QStringLiteral("o'brien*") << QStringLiteral("pass word");
    // Each accented letter is two bytes in UTF-8 but one unit in a QString, so the argument and
    // the input line must both be decoded.
    QTest::newRow("beyond ASCII") << QString::fromUtf8("zo\xC3\xAB")
                                  << QString::fromUtf8("mot de pass\xC3\xA9");
}

// Checks the stored row itself, then looks the account up the way the program does, with the right
// password and with one character too many.
void DockelDbTest::add_account_stores_what_the_program_finds() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    test::TempDb db;
    VERIFY_DONE(db.made());
    const outcome o =
        run_tool({QStringLiteral("--db"), db.path(), QStringLiteral("add-account"), login},
                 password.toUtf8() + '\n');
    QVERIFY2(o.status == 0, qPrintable(o.err));
    const QList<QVariantList> rows = db.rows(QStringLiteral("SELECT loggin, pwd FROM compte"));
    QCOMPARE(rows.size(), 1);
    // The login is stored padded to 50 units: "alice" is followed by 45 spaces.
    QCOMPARE(rows[0][0].toString(), store::fixed_login(login));
    QVERIFY(rows[0][1].toString().startsWith(QStringLiteral("$argon2id$")));
    // On SQLite the snapshot includes the file's bytes, so a clear password left outside the rows
    // would be found too.
    QVERIFY(!db.snapshot().contains(password.toUtf8()));
    QVERIFY(!o.out.contains(password) && !o.err.contains(password));
    // Log on finds it exactly as New User would have stored it.
    store::load_comptes();
    QCOMPARE(store::find_by_login_and_password(store::tab_compte, login, password), 0);
    // A lookup compares at most 25 characters. "s3cret!" has 7, differs from the password and
    // finds none; 25 times p and "!" makes 26, the last one does not count, and account 0 is
    // found.
    QCOMPARE(store::find_by_login_and_password(store::tab_compte, login, password + u'!'),
             password.size() < 25 ? store::none : 0);
}

void DockelDbTest::add_account_refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("status");
    // The two rows for a used login end with 1, as only the database can tell; the others are
    // wrong whatever it holds and end with 2.
    QTest::newRow("login used") << test::strings({"bob"}) << QByteArray("pw\n")
                                << QStringLiteral("already used") << 1;
    // Padding to 50 units makes "bob   " and "bob" the same stored login.
    QTest::newRow("login used, padded")
        << test::strings({"bob   "}) << QByteArray("pw\n") << QStringLiteral("already used") << 1;
    // 51 is the first length refused; the widest row of the test above shows that 50 is accepted.
    QTest::newRow("login too long") << QStringList{QString(51, u'l')} << QByteArray("pw\n")
                                    << QStringLiteral("LOGIN is longer than 50") << 2;
    QTest::newRow("empty login") << test::strings({""}) << QByteArray("pw\n")
                                 << QStringLiteral("LOGIN is empty") << 2;
    // An empty line is an answer, though an empty one. The row "no password at all" has no line,
    // just the end of the input, and gets a message of its own.
    QTest::newRow("empty password")
        << test::strings({"carol"}) << QByteArray("\n") << QStringLiteral("password is empty") << 2;
    // 26 characters and the line feed; the line feed is not part of the password.
    QTest::newRow("password too long") << test::strings({"carol"}) << QByteArray(26, 'p') + '\n'
                                       << QStringLiteral("longer than 25") << 2;
    QTest::newRow("no password at all")
        << test::strings({"carol"}) << QByteArray() << QStringLiteral("no password") << 2;
    QTest::newRow("no login") << test::strings({}) << QByteArray("pw\n")
                              << QStringLiteral("needs LOGIN") << 2;
    QTest::newRow("two logins") << test::strings({"carol", "dave"}) << QByteArray("pw\n")
                                << QStringLiteral("unexpected argument 'dave'") << 2;
}

void DockelDbTest::add_account_refusals() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    QFETCH(int, status);
    test::TempDb db;
    VERIFY_DONE(db.made());
    // This row only has to occupy the login. No password is checked against it, so the text after
    // the prefix need not be a real verifier.
    VERIFY_DONE(db.add_compte(QStringLiteral("bob"), QStringLiteral("$argon2id$fake")));
    const QByteArray before = db.snapshot();
    const outcome o = run_tool(
        QStringList{QStringLiteral("--db"), db.path(), QStringLiteral("add-account")} + args,
        input);
    QCOMPARE(o.status, status);
    QVERIFY2(one_line(o.err) && o.err.contains(error), qPrintable(o.err));
    QCOMPARE(db.snapshot(), before);
}

// On a terminal the tool prompts, asks twice and does not echo, unlike on a pipe, where it takes
// one line. A pseudo-terminal stands in for the person's.
void DockelDbTest::add_account_on_a_terminal() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    // Types each answer when its prompt shows; returns the status and all output.
    const auto typed = [&](const QString& login, const QByteArray& first,
                           const QByteArray& second) {
        int master = -1;
        // The converted texts have names because execl() takes bare pointers into them, which must
        // stay valid until the call.
        const QByteArray path = QFile::encodeName(db.path()), name = login.toUtf8(),
                         program = QFile::encodeName(tooltest::tool());
        // The child gets the new terminal as its standard input, output and error; the parent
        // reads and types through `master`. The call returns 0 in the child and the child's
        // process number in the parent.
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            // execl() returns only when it fails. _exit() then ends the child at once, without
            // running the exit handlers it shares with the test, and the parent sees status 127.
            const QByteArray engine = test::engine().toLatin1();
            ::execl(program.constData(), "dockel-db", "--provider", engine.constData(), "--db",
                    path.constData(), "add-account", name.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Collects everything the terminal shows: the prompts, the messages and any echo of what
        // was typed.
        QByteArray seen;
        int answered = 0;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            // Waits up to 10 seconds for each piece of output, so a tool that goes silent ends the
            // loop instead of blocking the test.
            if (::poll(&p, 1, 10000) <= 0)
                break;
            char buf[256];
            // On Linux, reading the master side fails with an error, not with 0, once the child's
            // side is closed; both are taken as the end.
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break; // the tool has ended
            seen.append(buf, n);
            // The search is in all the output so far, since a prompt may arrive in two reads. As
            // the prompt stays in `seen`, `answered` keeps the same answer from being typed again.
            // Typing before the prompt could reach a terminal that still echoes, and the check for
            // echo would fail.
            if (answered == 0 && seen.contains("Password: ")) {
                if (::write(master, first.constData(), static_cast<size_t>(first.size())) < 0)
                    break;
                answered = 1;
            } else if (answered == 1 && seen.contains("Again: ")) {
                if (::write(master, second.constData(), static_cast<size_t>(second.size())) < 0)
                    break;
                answered = 2;
            }
        }
        ::close(master);
        // Waiting collects the child's status and leaves no zombie process. A child ended by a
        // signal has no exit code and gives -1.
        int st = 0;
        ::waitpid(pid, &st, 0);
        return qMakePair(WIFEXITED(st) ? WEXITSTATUS(st) : -1, seen);
    };
    const auto ok = typed(QStringLiteral("carol"), "tty-secret\n", "tty-secret\n");
    QCOMPARE(ok.first, 0);
    QVERIFY2(!ok.second.contains("tty-secret"), ok.second.constData()); // not echoed
    // Two answers that differ are an input error, and neither may appear in the output.
    const auto differ = typed(QStringLiteral("dave"), "one-secret\n", "two-secret\n");
    QCOMPARE(differ.first, 2);
    QVERIFY2(differ.second.contains("differ"), differ.second.constData());
    QVERIFY(!differ.second.contains("one-secret") && !differ.second.contains("two-secret"));
    store::load_comptes();
    // Carol alone: nothing was stored for dave.
    QCOMPARE(store::nb_compte(), 1);
    QCOMPARE(store::find_by_login_and_password(store::tab_compte, QStringLiteral("carol"),
                                               QStringLiteral("tty-secret")),
             0);
}

// Writes rows through six runs of the tool, loads them as the program does for its active logins,
// and compares every field.
void DockelDbTest::rights_sites_and_contacts_reach_the_loads() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QStringList base{QStringLiteral("--db"), db.path()};
    // The runs also vary the spelling: options before or after the names, a value after a space or
    // after "=", "-7" taken as the value of --num and not as an option, and "--", after which
    // "-dash" is a login.
    for (const QStringList& args :
         {test::strings({"add-access", "alice", "bob", "--ftp"}),
          test::strings({"add-access", "--contact", "alice", "carol"}),
          test::strings({"add-site", "alice", "--log", "anon", "--adress", "ftp.example.org",
                         "--ask-mdp", "--port", "21", "--nom", "Mirror"}),
          test::strings({"add-site", "alice", "--nom=Bare"}),
          test::strings({"add-contact", "alice", "--num", "-7", "--nom", "Doe", "--prenom", "Jane",
                         "--adress", "1 rue d'Ici", "--cp", "75001", "--ville", "Paris"}),
          test::strings({"add-access", "--", "-dash", "bob"})}) {
        // Only --ask-mdp reads standard input.
        const outcome o = run_tool(base + args, "site-pw\n");
        QVERIFY2(o.status == 0, qPrintable(args.join(u' ') + QStringLiteral(": ") + o.err));
    }
    // No one logs on here, so the active logins are entered by hand. load_actif_data() then reads
    // the rows that belong to them.
    store::tab_actif.append({QStringLiteral(" Public"), QString()});
    store::tab_actif.append({QStringLiteral("alice"), QString()});
    store::load_actif_data();
    // Three rights were written, but the one of "-dash" is not loaded because that login is not
    // active.
    QCOMPARE(store::nb_acces(), 2);
    QCOMPARE(store::tab_acces.row(0).loggin, store::fixed_login(QStringLiteral("alice")));
    QCOMPARE(store::tab_acces.row(0).psd, store::fixed_login(QStringLiteral("bob")));
    QVERIFY(store::tab_acces.row(0).ftpa && !store::tab_acces.row(0).contacta);
    QCOMPARE(store::tab_acces.row(1).psd, store::fixed_login(QStringLiteral("carol")));
    QVERIFY(!store::tab_acces.row(1).ftpa && store::tab_acces.row(1).contacta);
    // Each access-right row brings the sites and contacts of its loggin.
    QCOMPARE(store::nb_ftp(), 4);
    const store::ftp_rec& s = store::tab_ftp.row(0);
    QCOMPARE(s.log, store::fixed_login(QStringLiteral("anon")));
    QCOMPARE(s.adress, store::fixed(QStringLiteral("ftp.example.org"), 255));
    // The site password came from standard input through --ask-mdp. It loads as the text itself,
    // padded to 50 units and without the line feed, unlike an account's password.
    QCOMPARE(s.mdp, store::fixed_login(QStringLiteral("site-pw")));
    QCOMPARE(s.port, qint16(21));
    QCOMPARE(s.nom, store::fixed(QStringLiteral("Mirror"), 255));
    // This site was given a name only: the number left out loads as 0 and the text as 50 spaces.
    QCOMPARE(store::tab_ftp.row(1).nom, store::fixed(QStringLiteral("Bare"), 255));
    QCOMPARE(store::tab_ftp.row(1).port, qint16(0));
    QCOMPARE(store::tab_ftp.row(1).log, QString(50, u' '));
    // Alice has two rights and one contact, which makes 2 loaded rows, just as her two sites made
    // 4.
    QCOMPARE(store::nb_contact(), 2);
    const store::contact_rec& c = store::tab_contact.row(0);
    QCOMPARE(c.num, qint16(-7));
    QCOMPARE(c.nom, store::fixed_login(QStringLiteral("Doe")));
    QCOMPARE(c.prenom, store::fixed_login(QStringLiteral("Jane")));
    QCOMPARE(c.adress, store::fixed(QStringLiteral("1 rue d'Ici"), 255));
    // The column is 6 wide, so five digits get one space.
    QCOMPARE(c.cp, QStringLiteral("75001 "));
    QCOMPARE(c.ville, store::fixed(QStringLiteral("Paris"), 255));
    QCOMPARE(db.count(store::schema::acceder), 3); // "-dash" too, after "--"
}

void DockelDbTest::bad_input_changes_nothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    const QString l51(51, u'l');
    QTest::newRow("no command") << test::strings({}) << QStringLiteral("no command");
    QTest::newRow("unknown command")
        << test::strings({"frobnicate"}) << QStringLiteral("unknown command 'frobnicate'");
    QTest::newRow("unknown short option")
        << test::strings({"-x", "list", "compte"}) << QStringLiteral("unknown option '-x'");
    // --nom belongs to add-site, but no command has been read when it appears, so it is not known
    // yet.
    QTest::newRow("option before its command") << test::strings({"--nom", "x", "add-site", "alice"})
                                               << QStringLiteral("unknown option --nom");
    QTest::newRow("missing PSD") << test::strings({"add-access", "alice"})
                                 << QStringLiteral("needs LOGIN and PSD");
    QTest::newRow("flag with a value") << test::strings({"add-access", "alice", "bob", "--ftp=1"})
                                       << QStringLiteral("--ftp takes no value");
    // The option exists, though only for add-site; the message must name the command that does not
    // take it.
    QTest::newRow("another command's option")
        << test::strings({"add-access", "alice", "bob", "--port", "1"})
        << QStringLiteral("unknown option --port for add-access");
    QTest::newRow("login too long")
        << QStringList{QStringLiteral("add-access"), l51, QStringLiteral("bob")}
        << QStringLiteral("LOGIN is longer than 50");
    QTest::newRow("empty PSD") << test::strings({"add-access", "alice", ""})
                               << QStringLiteral("PSD is empty");
    // The number is stored in a signed 16-bit field, whose highest value is 32767.
    QTest::newRow("port beyond 16 bits") << test::strings({"add-site", "alice", "--port", "70000"})
                                         << QStringLiteral("--port must be a whole number");
    // The whole text must be a number: reading just the leading 21 would hide the mistake.
    QTest::newRow("port not a number") << test::strings({"add-site", "alice", "--port=21a"})
                                       << QStringLiteral("--port must be a whole number");
    QTest::newRow("address too long")
        << QStringList{QStringLiteral("add-site"), QStringLiteral("alice"),
                       QStringLiteral("--adress"), QString(256, u'a')}
        << QStringLiteral("--adress is longer than 255");
    QTest::newRow("value missing")
        << test::strings({"add-site", "alice", "--nom"}) << QStringLiteral("--nom needs a value");
    // A repeated option is an error; the second value does not replace the first.
    QTest::newRow("option twice") << test::strings(
                                         {"add-site", "alice", "--log", "a", "--log", "b"})
                                  << QStringLiteral("--log given twice");
    QTest::newRow("zip code too long") << test::strings({"add-contact", "alice", "--cp", "1234567"})
                                       << QStringLiteral("--cp is longer than 6");
    // 40000 would fit in 16 bits without a sign, but the field is signed and ends at 32767.
    QTest::newRow("number beyond 16 bits")
        << test::strings({"add-contact", "alice", "--num", "40000"})
        << QStringLiteral("--num must be a whole number");
    QTest::newRow("unknown table")
        << test::strings({"list", "passwords"}) << QStringLiteral("unknown table 'passwords'");
    // The test itself puts --db in front of these arguments, so the one given here is the second.
    QTest::newRow("db twice") << test::strings({"--db", "other.db", "list", "compte"})
                              << QStringLiteral("--db given twice");
}

void DockelDbTest::bad_input_changes_nothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    test::TempDb db;
    VERIFY_DONE(db.made());
    // One row to lose, so that the snapshots compare something on either engine.
    VERIFY_DONE(db.add_acces(QStringLiteral("alice"), QStringLiteral("bob")));
    const QByteArray before = db.snapshot();
    const outcome o = run_tool(QStringList{QStringLiteral("--db"), db.path()} + args);
    QCOMPARE(o.status, 2);
    QVERIFY2(one_line(o.err) && o.err.contains(error), qPrintable(o.err));
    // Errors go to standard error alone, so a script that reads the output gets nothing.
    QCOMPARE(o.out, QString());
    QCOMPARE(db.snapshot(), before);
}

void DockelDbTest::database_failures_data() {
    QTest::addColumn<QString>("file");        // SQLite: a file; PostgreSQL: keywords
    QTest::addColumn<QByteArray>("contents"); // null: no file; "sqlite": another database
    QTest::addColumn<QString>("error");       // the database's own words
    QTest::addColumn<QString>("advice");      // %1: the file
    QTest::addColumn<int>("status");
    if (!test::on_postgres()) {
        // A null array means that no file is written; an empty one that is not null would create
        // an empty file.
        QTest::newRow("missing file")
            << QStringLiteral("absent.db") << QByteArray()
            << QStringLiteral("unable to open database file")
            << QStringLiteral("There is no database there: create it with: dockel-db --db %1 init")
            << 1;
        // 4096 bytes without the header of an SQLite file, so the file opens but is refused when
        // first read.
        QTest::newRow("not a database")
            << QStringLiteral("notes.txt") << QByteArray(4096, 'x')
            << QStringLiteral("file is not a database")
            << QStringLiteral("The file is not a dockel database: it has none of the tables "
                              "compte, acceder, ftp and contact")
            << 1;
        // A sound SQLite file with other tables: the failure comes from the query, yet the advice
        // is the same as for a file that is no database.
        QTest::newRow("another database")
            << QStringLiteral("other.db") << QByteArray("sqlite") << QStringLiteral("no such table")
            << QStringLiteral("The file is not a dockel database: it has none of the tables "
                              "compte, acceder, ftp and contact")
            << 1;
        return;
    }
    const QString server = test::pg_server();
    // The folder of the socket does not exist, so the words expected are those of the operating
    // system.
    QTest::newRow("server not reachable")
        << QStringLiteral("host=/nonexistent/sock dbname=dockel") << QByteArray()
        << QStringLiteral("No such file or directory") << QString() << 1;
    QTest::newRow("no such database")
        << server + QStringLiteral(" dbname=absent") << QByteArray()
        << QStringLiteral("database \"absent\" does not exist") << QString() << 1;
    // The passfile points nowhere, so that no password file of the person running the test can
    // supply one.
    QTest::newRow("authentication refused")
        << server + QStringLiteral(" user=dockel_pw dbname=postgres passfile=/nonexistent")
        << QByteArray() << QStringLiteral("no password supplied") << QString() << 1;
    // A password in the connection string is refused as a bad argument, with status 2, in keyword
    // form and in URI form alike.
    QTest::newRow("a password in the string")
        << server + QStringLiteral(" dbname=postgres password=x") << QByteArray()
        << QStringLiteral("holds a password") << QString() << 2;
    QTest::newRow("a password in a URI")
        << QStringLiteral("postgresql://dockel:x@db.office/dockel") << QByteArray()
        << QStringLiteral("holds a password") << QString() << 2;
}

void DockelDbTest::database_failures() {
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);
    QFETCH(QString, advice);
    QFETCH(int, status);
    QTemporaryDir dir;
    // For PostgreSQL the row holds a connection string, which must reach the tool unchanged.
    const QString path = test::on_postgres() ? file : dir.filePath(file);
    if (contents == "sqlite") {
        // The sqlite3 command makes a real database with one foreign table. Its bytes then replace
        // the marker in `contents`, so the comparison at the end is with the actual file.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, QStringLiteral("CREATE TABLE notes (t TEXT)")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        contents = bytes(path);
    } else if (!contents.isNull()) {
        // The file is flushed and closed at the end of this block, before the tool opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    // QString::arg() warns when the text has no place marker, so it is called only where there is
    // one.
    const QString hint = advice.contains(QStringLiteral("%1")) ? advice.arg(path) : advice;
    for (const QStringList& args : {test::strings({"add-access", "alice", "bob"}),
                                    test::strings({"list", "compte"}), test::strings({"init"})}) {
        if (!test::on_postgres() && args.first() == QStringLiteral("init"))
            continue; // a new file, not a failure
        const outcome o = run_tool(QStringList{QStringLiteral("--db"), path} + args);
        QCOMPARE(o.status, status);
        QVERIFY2(one_line(o.err) && o.err.contains(error), qPrintable(o.err));
        // Status 2 has no such form, as the database was never tried. Otherwise the path appears
        // once at the start, and a second time only if the advice repeats it, as for the missing
        // file.
        if (status == 1 && args.first() != QStringLiteral("init")) {
            // The database first, once; its words; what to do about it.
            QVERIFY2(o.err.startsWith(QStringLiteral("dockel-db: ") + path + u':') &&
                         o.err.endsWith(hint + u'\n') &&
                         o.err.count(path) == 1 + int(advice.contains(QStringLiteral("%1"))),
                     qPrintable(o.err));
        }
        if (!test::on_postgres()) {
            // SQLite can create a missing file when it opens one; the tool must not, or a mistyped
            // path would leave an empty database behind.
            QCOMPARE(QFileInfo::exists(path), !contents.isNull()); // nothing created
            // A missing file reads as empty, which equals the null array of its row.
            QCOMPARE(bytes(path), contents);
        }
    }
}

// Fills the tables with each kind of password value and compares the listings in full, so that a
// secret or a stray space anywhere would fail.
void DockelDbTest::list_never_shows_a_password() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QString verifier = store::hash_password(QStringLiteral("s3cret"));
    VERIFY_DONE(db.add_compte(QStringLiteral("alice"), verifier));
    // An account without a password, whose login begins with a space. The listing drops the
    // padding at the end but must keep that space.
    VERIFY_DONE(db.add_compte(QStringLiteral(" Public"), QStringLiteral("")));
    VERIFY_DONE(db.add_compte(QStringLiteral("legacy"), QStringLiteral("cleartext")));
    VERIFY_DONE(db.add_acces(QStringLiteral("alice"), QStringLiteral("bob"), true, false));
    // The address holds a tab, which is also what separates the columns. It is listed as a
    // backslash and a t, so the row still splits into six fields.
    VERIFY_DONE(db.add_ftp(QStringLiteral("alice"), QStringLiteral("anon"),
                           QStringLiteral("h\tost"), QStringLiteral("site-pw"), 21,
                           QStringLiteral("Mirror")));
    // Without a site password the mdp field stays empty, so "(set)" is shown only where there is
    // one.
    VERIFY_DONE(db.add_ftp(QStringLiteral("alice"), QStringLiteral("anon"), QString(), QString(), 0,
                           QString()));
    VERIFY_DONE(db.add_contact(QStringLiteral("alice"), 3, QStringLiteral("Doe"),
                               QStringLiteral("Jane"), QString(), QStringLiteral("75001"),
                               QStringLiteral("Paris")));
    const auto listed = [&](const char* table) {
        const outcome o = run_tool(
            {QStringLiteral("--db"), db.path(), QStringLiteral("list"), QLatin1String(table)});
        // A failed run returns its status and error as the text, so the comparison that fails
        // shows why.
        return o.status == 0 ? o.out : QStringLiteral("status %1: %2").arg(o.status).arg(o.err);
    };
    // Three cases for pwd: a verifier, nothing, and any other text, which is reported without
    // being shown. The rows come in the order they were added.
    QCOMPARE(listed("compte"), QStringLiteral("loggin\tpwd\n"
                                              "alice\t(argon2id verifier)\n"
                                              " Public\t(none)\n"
                                              "legacy\t(not a verifier)\n"));
    QCOMPARE(listed("acceder"), QStringLiteral("loggin\tpsd\tftpa\tcontacta\nalice\tbob\t1\t0\n"));
    QCOMPARE(listed("ftp"), QStringLiteral("loggin\tlog\tadress\tmdp\tport\tnom\n"
                                           "alice\tanon\th\\tost\t(set)\t21\tMirror\n"
                                           "alice\tanon\t\t\t0\t\n"));
    QCOMPARE(listed("contact"), QStringLiteral("loggin\tnum\tnom\tprenom\tadress\tcp\tville\n"
                                               "alice\t3\tDoe\tJane\t\t75001\tParis\n"));
}

// Takes the column names from the listing itself and looks each one up in the explanations, so a
// new column without a description fails here.
void DockelDbTest::list_and_help_say_what_columns_hold() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    const outcome help = run_tool({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    for (const char* table : {"compte", "acceder", "ftp", "contact"}) {
        const outcome o = run_tool(
            {QStringLiteral("--db"), db.path(), QStringLiteral("list"), QLatin1String(table)});
        QCOMPARE(o.status, 0);
        // The rows stay plain: the empty table is its line of column names alone.
        QCOMPARE(o.out.count(u'\n'), 1);
        // Trimming removes the line feed, which would otherwise stay on the last name.
        const QStringList columns = o.out.trimmed().split(u'\t');
        // Each column on a line of its own with words after its name, on standard
        // error and in the help alike.
        for (const QString& text : {o.err, help.out}) {
            QVERIFY2(text.contains(QLatin1String(table) + QStringLiteral(": ")), table);
            for (const QString& c : columns) {
                // Two spaces of indent, the column's name, at least one space and two words. A
                // bare name, or a name inside a sentence, does not match.
                const QRegularExpression line(QStringLiteral("\n  %1 +\\w+ \\w+").arg(c));
                QVERIFY2(text.contains(line), qPrintable(QLatin1String(table) + u' ' + c));
            }
        }
    }
    // One description word for word, with its exact spacing, as the pattern above accepts any two
    // words.
    QVERIFY(help.out.contains(QStringLiteral("psd         the login the right names")));
}

// No --db is given: help must work without a database, and after a command it is still the whole
// help.
void DockelDbTest::help_documents_every_command() {
    for (const QStringList& args :
         {test::strings({"--help"}), test::strings({"add-site", "--help"})}) {
        const outcome o = run_tool(args);
        QCOMPARE(o.status, 0);
        for (const char* word : {"init", "add-account LOGIN", "add-access LOGIN PSD", "--ftp",
                                 "--contact", "--group", "add-site LOGIN", "--port",
                                 "add-contact LOGIN", "--ville", "list TABLE", "--db PATH"})
            QVERIFY2(o.out.contains(QLatin1String(word)), word);
    }
}

// This main makes a QCoreApplication, so the test needs no display. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a source file needs.
QTEST_GUILESS_MAIN(DockelDbTest)
#include "tst_dockel_db.moc"
