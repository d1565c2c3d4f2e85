#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/tables.h"
#include "temp_db.h"
#include "test_support.h"
#include "tool_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

using tooltest::bytes;
using tooltest::outcome;

// The tool run by the shell, so that its arguments can hold any bytes: each
// "%b" of `script` is the tool's path and `$DB` the database. The arguments are
// written as printf escapes ('\033', '\377'), the standard input given as bytes.
outcome run_script(const QString& script, const QString& db, const QByteArray& input = {},
                   const QStringList& prefix = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOOL"), tooltest::tool());
    env.insert(QStringLiteral("DB"), db);
    QString command = script;
    command.replace(QStringLiteral("%b"), prefix.join(u' ') + QStringLiteral(" \"$TOOL\""));
    return tooltest::finish(
        *tooltest::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, input, env));
}

outcome run_script(const char* script, const QString& db, const QByteArray& input = {},
                   const QStringList& prefix = {}) {
    return run_script(QString::fromLatin1(script), db, input, prefix);
}

// Nothing that reaches the terminal is a control character but the line ends
// and the tabs between columns.
bool plain(const QByteArray& text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\n' && u != '\t') || u == 0x7f)
            return false;
    }
    return !text.contains("\xc2\x80") && !text.contains("\xc2\x9b") &&
           !text.contains("\xe2\x80\xae"); // C1 and U+202E as UTF-8
}

} // namespace

// dockel-db fed what an attacker would feed it: control characters, bytes that
// are not UTF-8, NUL, a file-size limit, rows another program wrote.
class DockelDbInputTest : public QObject {
    Q_OBJECT

    test::ThrowingFailures failures_;

private Q_SLOTS:
    void init() { store::reset_store(); }

    void refused_input_data();
    void refused_input();
    void accepted_text_is_stored_as_given();
    void site_password_is_asked_for();
    void list_escapes_what_another_program_stored();
    void file_size_limit_data();
    void file_size_limit();
    void init_never_leaves_or_replaces_a_file();
};

void DockelDbInputTest::refused_input_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("error");
    const auto row = [](const char* name, const char* script, QByteArray input, const char* error) {
        QTest::newRow(name) << QString::fromLatin1(script) << input << QByteArray(error);
    };
    row("ESC and BEL in a login", "%b --db \"$DB\" add-account \"$(printf 'a\\033]0;x\\007')\"",
        "pw\n", "LOGIN holds a control character");
    row("DEL in a login", "%b --db \"$DB\" add-account \"$(printf 'a\\177')\"", "pw\n",
        "LOGIN holds a control character");
    row("C1 in a login", "%b --db \"$DB\" add-account \"$(printf 'a\\302\\233')\"", "pw\n",
        "LOGIN holds a control character");
    row("line feed in a named login", "%b --db \"$DB\" add-access alice \"$(printf 'b\\nc')\"", {},
        "PSD holds a control character");
    row("tab in a site's name", "%b --db \"$DB\" add-site alice --nom \"$(printf 'a\\tb')\"", {},
        "--nom holds a control character");
    row("login not UTF-8", "%b --db \"$DB\" add-account \"$(printf '\\377\\376')\"", "pw\n",
        "argument 4 is not valid UTF-8");
    row("encoded surrogate", "%b --db \"$DB\" add-access alice \"$(printf '\\355\\240\\200')\"", {},
        "argument 5 is not valid UTF-8");
    row("database path not UTF-8", "%b --db \"$(printf '\\351t\\351')\" list compte", {},
        "argument 2 is not valid UTF-8");
    row("password ESC", "%b --db \"$DB\" add-account carol", "a\x1b[2Jb\n",
        "the password holds a control character");
    row("password with a NUL", "%b --db \"$DB\" add-account carol", QByteArray("a\0b\n", 4),
        "the password holds a NUL");
    row("password not UTF-8", "%b --db \"$DB\" add-account carol", "\xff\xfe\n",
        "the password is not valid UTF-8");
    row("site password not UTF-8", "%b --db \"$DB\" add-site alice --ask-mdp", "\xfe\xff\n",
        "the password is not valid UTF-8");
    row("site password with ESC", "%b --db \"$DB\" add-site alice --ask-mdp", "x\x1b\n",
        "the site password holds a control character");
    row("site password on the command line", "%b --db \"$DB\" add-site alice --mdp secret", {},
        "--mdp would show the site password");
}

// Status 2, one line that carries no control character, the file unchanged,
// and never the password in the message.
void DockelDbInputTest::refused_input() {
    QFETCH(QString, script);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, error);
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QByteArray before = bytes(db.path());
    const outcome o = run_script(script, db.path(), input);
    QCOMPARE(o.status, 2);
    QVERIFY2(o.err_bytes.contains(error), o.err_bytes.constData());
    QVERIFY2(o.err_bytes.endsWith('\n') && o.err_bytes.count('\n') == 1 && plain(o.err_bytes),
             o.err_bytes.constData());
    QCOMPARE(o.out_bytes, QByteArray());
    QCOMPARE(bytes(db.path()), before);
    if (input.size() > 2)
        QVERIFY(!o.err_bytes.contains(input.chopped(1)));
}

// Valid UTF-8 beyond ASCII, a leading U+FEFF included, is stored exactly.
void DockelDbInputTest::accepted_text_is_stored_as_given() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    const outcome o = run_script("%b --db \"$DB\" add-account \"$(printf "
                                 "'\\357\\273\\277z\\303\\266\\360\\237\\230\\200')\"",
                                 db.path(), "p\xc3\xa4ss\xf0\x9f\x98\x80\n");
    QVERIFY2(o.status == 0, o.err_bytes.constData());
    // fromUtf8 would drop the mark itself.
    const QString login = QStringLiteral("\ufeffz\u00f6\U0001f600");
    QCOMPARE(db.rows(QStringLiteral("SELECT loggin FROM compte")).value(0).value(0).toString(),
             store::fixed_login(login));
    store::load_comptes();
    QCOMPARE(store::find_by_login_and_password(store::tab_compte, login,
                                               QString::fromUtf8("p\xc3\xa4ss\xf0\x9f\x98\x80")),
             0);
}

void DockelDbInputTest::site_password_is_asked_for() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    const outcome with = run_script("%b --db \"$DB\" add-site alice --ask-mdp --nom Mirror",
                                    db.path(), "site-s3cret\n");
    QVERIFY2(with.status == 0, with.err_bytes.constData());
    QVERIFY(!with.out_bytes.contains("site-s3cret") && !with.err_bytes.contains("site-s3cret"));
    const outcome without = run_script("%b --db \"$DB\" add-site alice --nom Bare", db.path());
    QVERIFY2(without.status == 0, without.err_bytes.constData());
    QCOMPARE(db.rows(QStringLiteral("SELECT nom, mdp FROM ftp")),
             (QList<QVariantList>{{QStringLiteral("Mirror"), QStringLiteral("site-s3cret")},
                                  {QStringLiteral("Bare"), QString()}}));
    const outcome empty = run_script("%b --db \"$DB\" add-site alice --ask-mdp", db.path(), "\n");
    QCOMPARE(empty.status, 2);
    QVERIFY2(empty.err_bytes.contains("the site password is empty"), empty.err_bytes.constData());
    const outcome help = run_script("%b --help", db.path());
    QVERIFY(help.out_bytes.contains("--ask-mdp") && !help.out_bytes.contains("--mdp TEXT"));
}

// Rows another program wrote with ESC, BEL, NUL, C1 and a direction override:
// every row is listed, each on one line, its control characters escaped.
void DockelDbInputTest::list_escapes_what_another_program_stored() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QString nul = QStringLiteral("nul") + QChar(0) + QStringLiteral("after");
    for (const QString& login : {QStringLiteral("esc\x1b]0;owned\x07"), nul,
                                 QStringLiteral("c1") + QChar(0x9b) + QStringLiteral("2J"),
                                 QString::fromUtf8("evil\xe2\x80\xaetxt"),
                                 QStringLiteral("back\\slash"), QStringLiteral("zed")})
        VERIFY_DONE(db.add_compte(login, QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$x")));
    VERIFY_DONE(db.add_acces(QStringLiteral("alice"), nul));
    const outcome compte = run_script("%b --db \"$DB\" list compte", db.path());
    QCOMPARE(compte.status, 0);
    QCOMPARE(compte.out_bytes, QByteArray("loggin\tpwd\n"
                                          "esc\\x1b]0;owned\\x07\t(not a verifier)\n"
                                          "nul\\0after\t(not a verifier)\n"
                                          "c1\\u009b2J\t(not a verifier)\n"
                                          "evil\\u202etxt\t(not a verifier)\n"
                                          "back\\\\slash\t(not a verifier)\n"
                                          "zed\t(not a verifier)\n"));
    QVERIFY(plain(compte.err_bytes));
    const outcome acceder = run_script("%b --db \"$DB\" list acceder", db.path());
    QCOMPARE(acceder.status, 0);
    QCOMPARE(acceder.out_bytes,
             QByteArray("loggin\tpsd\tftpa\tcontacta\nalice\tnul\\0after\t0\t0\n"));
}

void DockelDbInputTest::file_size_limit_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("add-account") << QStringLiteral("%b --db \"$DB\" add-account zed")
                                 << QByteArray("pw-zed\n");
    QTest::newRow("add-contact") << QStringLiteral("%b --db \"$DB\" add-contact alice --nom Doe")
                                 << QByteArray();
}

// Under a limit of 1 KiB every write fails: the database's message naming the
// file, status 1, the file as it was and no journal left, where SIGXFSZ would
// have killed the tool with status 153.
void DockelDbInputTest::file_size_limit() {
    QFETCH(QString, script);
    QFETCH(QByteArray, input);
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QByteArray before = bytes(db.path());
    const outcome o =
        run_script(script, db.path(), input, {QStringLiteral("prlimit --fsize=1024")});
    QCOMPARE(o.status, 1);
    QVERIFY2(o.err_bytes.contains(QFile::encodeName(db.path())) && o.err_bytes.count('\n') == 1,
             o.err_bytes.constData());
    QCOMPARE(bytes(db.path()), before);
    QVERIFY(!QFileInfo::exists(db.path() + QStringLiteral("-journal")));
}

// init builds the file under another name and links it into place complete:
// a failure leaves nothing, and nothing under the name is ever replaced.
void DockelDbInputTest::init_never_leaves_or_replaces_a_file() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bdd.db"));
    const outcome limited =
        run_script("%b --db \"$DB\" init", path, {}, {QStringLiteral("prlimit --fsize=1024")});
    QCOMPARE(limited.status, 1);
    QVERIFY2(limited.err_bytes.count('\n') == 1, limited.err_bytes.constData());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    const outcome made = run_script("%b --db \"$DB\" init", path);
    QVERIFY2(made.status == 0, made.err_bytes.constData());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("bdd.db")});
    test::TempDb check; // the made file opens with its four tables
    store::settings().path = path;
    store::load_comptes();
    QCOMPARE(store::nb_compte(), 0);

    // A path holding ESC is a name like any other, but reaches the terminal escaped.
    const outcome odd =
        run_script("%b --db \"$DB/$(printf 'e\\033]0;x\\007.db')\" init", dir.path());
    QVERIFY2(odd.status == 0, odd.err_bytes.constData());
    QVERIFY2(plain(odd.out_bytes) && odd.out_bytes.contains("e\\x1b]0;x\\x07.db"),
             odd.out_bytes.constData());
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("e\x1b]0;x\x07.db"))));

    // A link under the name, even one leading nowhere, is never followed or replaced.
    const QString link = dir.filePath(QStringLiteral("link.db"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere.db")), link));
    const outcome over_link = run_script("%b --db \"$DB\" init", link);
    QCOMPARE(over_link.status, 1);
    QVERIFY2(over_link.err_bytes.contains("exists"), over_link.err_bytes.constData());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.db"))));
}

QTEST_GUILESS_MAIN(DockelDbInputTest)
#include "tst_dockel_db_input.moc"
