/*
 * Fills the store's global in-memory tables by hand and checks how they search, remove, clear and
 * fit text to field widths. Searches return a row number or store::none, so the expected numbers
 * follow the order in which a test appends its rows. The tables are shared by all tests, and
 * init() resets the store before each data row; without that the numbers would shift. The password
 * tests use verifiers hashed once in initTestCase(), while the stored_text tests need no table.
 */
#include "store/fixed_text.h"
#include "store/passwords.h"
#include "store/tables.h"

#include <QtTest>

using store::none;

// The table operations the Login panel and the loads rely on.
class TablesTest : public QObject {
    Q_OBJECT

    // Verifiers made once: hashing is slow on purpose.
    QString secret_, other_, long_;
    const QString long_password_ = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"); // 30 units

private Q_SLOTS:
    void stored_text_reads_back_data();
    void stored_text_reads_back();
    void initTestCase();
    void init() { store::reset_store(); }

    void find_by_login_data();
    void find_by_login();
    void find_by_psd_searches_the_named_login();
    void find_by_login_and_password_data();
    void find_by_login_and_password();
    void remove_data();
    void remove();
    void empty_and_cleared_tables();
    void append_fits_every_field();
    void not_bounded_at_32767_rows();
};

// Runs once, before the first test; init() resets the store but not these members, so the
// verifiers last for the whole run.
void TablesTest::initTestCase() {
    secret_ = store::hash_password(QStringLiteral("secret"));
    other_ = store::hash_password(QStringLiteral("other"));
    long_ = store::hash_password(long_password_);
}

static const QString long_login = QString(50, u'L');

// The expected numbers refer to the rows appended in find_by_login(): 0 is "bob", 1 "Bob", 2 "
// Public", 3 the long login and 4 "bob" again.
void TablesTest::find_by_login_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("expected");
    QTest::newRow("as stored") << QStringLiteral("bob") << 0;
    // Trailing spaces do not count, while leading ones do: "Public" does not find the stored "
    // Public".
    QTest::newRow("trailing space is the same login") << QStringLiteral("bob ") << 0;
    QTest::newRow("case counts") << QStringLiteral("Bob") << 1;
    QTest::newRow("no such case") << QStringLiteral("BOB") << none;
    QTest::newRow("leading space counts") << QStringLiteral("Public") << none;
    QTest::newRow("public pseudo-account") << QStringLiteral(" Public") << 2;
    // long_login already fills the 50 units that count, so "zzz" falls outside them and row 3
    // still matches.
    QTest::newRow("differs after the 50th unit") << long_login + QStringLiteral("zzz") << 3;
    QTest::newRow("a tab is not a space") << QStringLiteral("bob\t") << none;
}

void TablesTest::find_by_login() {
    QFETCH(QString, login);
    QFETCH(int, expected);
    // Row 4 repeats row 0's login: the first equal row wins.
    for (const QString& l : {QStringLiteral("bob"), QStringLiteral("Bob"),
                             QStringLiteral(" Public"), long_login, QStringLiteral("bob")})
        store::tab_compte.append({l, QString()});
    QCOMPARE(store::find_by_login(store::tab_compte, login), expected);
}

// "bob" is the psd of row 0 and the login of row 1, so a search in the wrong column gives the
// wrong number. "alice" is a login only, and find_by_psd must not find it.
void TablesTest::find_by_psd_searches_the_named_login() {
    store::tab_acces.append({QStringLiteral("alice"), QStringLiteral("bob"), true, false});
    store::tab_acces.append({QStringLiteral("bob"), QStringLiteral("carol"), false, true});
    QCOMPARE(store::find_by_psd(store::tab_acces, QStringLiteral("bob")), 0);
    QCOMPARE(store::find_by_login(store::tab_acces, QStringLiteral("bob")), 1);
    QCOMPARE(store::find_by_psd(store::tab_acces, QStringLiteral("alice")), none);
}

void TablesTest::find_by_login_and_password_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expected");
    QTest::newRow("first row") << QStringLiteral("bob") << QStringLiteral("secret") << 0;
    // Two rows share the login "bob": the search has to go on past row 0, whose password differs,
    // instead of stopping at the first equal login.
    QTest::newRow("same login, next row's password")
        << QStringLiteral("bob") << QStringLiteral("other") << 1;
    QTest::newRow("padded login") << QStringLiteral("bob     ") << QStringLiteral("secret") << 0;
    QTest::newRow("padded password") << QStringLiteral("bob") << QStringLiteral("secret   ") << 0;
    QTest::newRow("login case counts") << QStringLiteral("Bob") << QStringLiteral("secret") << none;
    QTest::newRow("another row's password")
        << QStringLiteral("alice") << QStringLiteral("other") << none;
    // Only 25 units of a password count. The stored verifier was made from all 30, yet "a" to "y"
    // followed by other text matches it; the next row stops at "x", one unit short, and fails.
    QTest::newRow("password cut to 25")
        << QStringLiteral("alice") << long_password_.left(25) + QStringLiteral("anything") << 2;
    QTest::newRow("24 units are not enough")
        << QStringLiteral("alice") << long_password_.left(24) << none;
    // The " Public" row has an empty pwd, which is no verifier, so neither an empty nor a blank
    // password may open it.
    QTest::newRow("public, empty password") << QStringLiteral(" Public") << QString() << none;
    QTest::newRow("public, blank password")
        << QStringLiteral(" Public") << QStringLiteral(" ") << none;
}

void TablesTest::find_by_login_and_password() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, expected);
    store::tab_compte.append({QStringLiteral("bob"), secret_});
    store::tab_compte.append({QStringLiteral("bob"), other_});
    store::tab_compte.append({QStringLiteral("alice"), long_});
    store::tab_compte.append({QStringLiteral(" Public"), QString()});
    // Same login and password as row 0: the expected 0 shows that the first match wins.
    store::tab_compte.append({QStringLiteral("bob"), secret_});
    QCOMPARE(store::find_by_login_and_password(store::tab_compte, login, password), expected);
}

void TablesTest::remove_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("first") << 0 << QStringList{QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("middle") << 1 << QStringList{QStringLiteral("a"), QStringLiteral("c")};
    QTest::newRow("last") << 2 << QStringList{QStringLiteral("a"), QStringLiteral("b")};
}

// Later rows move down by one: with "b" removed from "a", "b", "c", row 1 is "c". Checking login
// and password together shows that a row moves as a whole.
void TablesTest::remove() {
    QFETCH(int, k);
    QFETCH(QStringList, left);
    for (const char* l : {"a", "b", "c"})
        store::tab_actif.append({QLatin1String(l), QStringLiteral("pwd of ") + QLatin1String(l)});
    store::tab_actif.remove(k);
    QCOMPARE(store::nb_actif(), 2);
    for (int r = 0; r < 2; ++r) {
        // Each login keeps its own password.
        QCOMPARE(store::tab_actif.row(r).loggin, store::fixed_login(left.at(r)));
        QCOMPARE(store::tab_actif.row(r).pwd, QStringLiteral("pwd of ") + left.at(r));
    }
}

void TablesTest::empty_and_cleared_tables() {
    // On an empty table even an empty login must give none, not row 0, and the check of rows()
    // shows that searching adds nothing.
    QCOMPARE(store::find_by_login(store::tab_compte, QString()), none);
    QCOMPARE(store::find_by_login_and_password(store::tab_compte, QString(), QString()), none);
    QVERIFY(store::tab_compte.rows().isEmpty());
    for (int k = 0; k < 5; ++k)
        store::tab_compte.append({QString::number(k), QString()});
    // Numbering starts again after clear(): "y" must be row 1, not 6, and the old login "0" must
    // no longer be found.
    store::tab_compte.clear();
    store::tab_compte.append({QStringLiteral("x"), QString()});
    store::tab_compte.append({QStringLiteral("y"), QString()});
    QCOMPARE(store::nb_compte(), 2);
    QCOMPARE(store::find_by_login(store::tab_compte, QStringLiteral("0")), none);
    QCOMPARE(store::find_by_login(store::tab_compte, QStringLiteral("y")), 1);
}

// Overlong text is cut when a row is appended: 300 units of adress become 255, 256 of nom 255, 60
// of prenom 50, and the cp "1234567" becomes "123456". For shorter values the expected text comes
// from store::fixed with the width of the field.
void TablesTest::append_fits_every_field() {
    store::tab_ftp.append(
        {QStringLiteral("log"), QString(300, u'a'), QStringLiteral("mdp"), 21, QString(256, u'n')});
    store::tab_contact.append({7, QStringLiteral("Doe"), QString(60, u'p'), QStringLiteral("here"),
                               QStringLiteral("1234567"), QStringLiteral("Paris")});
    store::tab_acces.append({QStringLiteral("a"), QStringLiteral("b"), true, true});
    const store::ftp_rec& f = store::tab_ftp.row(0);
    QCOMPARE(f.log, store::fixed(QStringLiteral("log"), 50));
    QCOMPARE(f.adress, QString(255, u'a'));
    QCOMPARE(f.mdp, store::fixed(QStringLiteral("mdp"), 50));
    QCOMPARE(f.port, qint16(21));
    QCOMPARE(f.nom, QString(255, u'n'));
    const store::contact_rec& c = store::tab_contact.row(0);
    QCOMPARE(c.num, qint16(7));
    QCOMPARE(c.nom, store::fixed(QStringLiteral("Doe"), 50));
    QCOMPARE(c.prenom, QString(50, u'p'));
    QCOMPARE(c.adress, store::fixed(QStringLiteral("here"), 255));
    QCOMPARE(c.cp, QStringLiteral("123456"));
    QCOMPARE(c.ville, store::fixed(QStringLiteral("Paris"), 255));
    QCOMPARE(store::tab_acces.row(0).psd, store::fixed_login(QStringLiteral("b")));
    // A verifier is not a typed password: it is kept whole.
    store::tab_compte.append({QStringLiteral("bob"), secret_});
    QCOMPARE(store::tab_compte.row(0).pwd, secret_);
}

// 32767 is the largest signed 16-bit number. Held in 16 bits, row 39999 would come back as 39999 -
// 65536 = -25537, so both the count and the search result need a wider type.
void TablesTest::not_bounded_at_32767_rows() {
    for (int k = 0; k < 40000; ++k)
        store::tab_compte.append({QString::number(k), QString()});
    QCOMPARE(store::nb_compte(), 40000);
    QCOMPARE(store::find_by_login(store::tab_compte, QStringLiteral("39999")), 39999);
}

// The rows hold text that a simpler storage form could lose: a nul in the middle ends a C string,
// characters above U+00FF do not fit one byte, and a lone surrogate has no valid UTF-8 form.
void TablesTest::stored_text_reads_back_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("verifier") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
    QTest::newRow("empty") << QString();
    QTest::newRow("beyond ASCII") << QStringLiteral("caf\u00e9");
    QTest::newRow("first character U+00FF") << QStringLiteral("\u00ffx");
    QTest::newRow("a nul inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600");
    QTest::newRow("lone surrogate") << QString(QChar(0xdc00));
}

// A verifier, or any text a row's pwd is given, reads back as it was given,
// and two of them are equal exactly when their texts are.
void TablesTest::stored_text_reads_back() {
    QFETCH(QString, text);
    const store::stored_text t(text);
    QCOMPARE(t.text(), text);
    QCOMPARE(t.isEmpty(), text.isEmpty());
    QVERIFY(t == store::stored_text(text));
    // One extra unit at the end, then one at the start: equality may rest on neither a common
    // beginning nor a common ending.
    QVERIFY(!(t == store::stored_text(text + u'x')));
    QVERIFY(!(t == store::stored_text(QStringLiteral("x") + text)));
}

QTEST_GUILESS_MAIN(TablesTest)
#include "tst_tables.moc"
