/*
 * Checks Change Password from the press on the panel down to the row in the database file. The
 * helper change presses the button and, from inside the modal wait, records what the panel shows
 * and answers the dialog; the tests then compare the label, the window stack and the stored
 * verifiers. Two verifiers are kept apart: the active table holds the one from log-on, while the
 * old password is checked against the database row. The index i of changepwd() outlives a single
 * test, so tests that depend on it set it first.
 */
#include "login/changepwd.h"
#include "login/logguer.h"
#include "login_fixture.h"
#include "store/passwords.h"
#include "store/tables.h"

#include <QtTest>

namespace {

const QString alice_pw = QStringLiteral("s3cret-A");
const QString bob_pw = QStringLiteral("Hunter#2");
const QString public_pw = QStringLiteral("pub-pw");

} // namespace

// Change Password and its dialog. alice and bob are logged on, alice holds a
// right to dave, and the database also holds an account " Public", so that a
// write for the pseudo-account's row would show. The list reads " Public",
// alice, bob, dave.
class ChangepwdTest : public QObject {
    Q_OBJECT

    logintest::Fixture fx_{{{QStringLiteral("alice"), alice_pw},
                            {QStringLiteral("bob"), bob_pw},
                            {QStringLiteral(" Public"), public_pw}}};

    // Copies taken while the dialog is open: once it closes, the label can hold the result message
    // and the stack no longer lists the dialog. If no dialog opens, the defaults stay and ran is
    // false.
    struct seen {
        bool ran = false;
        QString aa;
        QStringList stack;
        int left = 0, top = 0;
    };

    // Presses Change Password and answers the dialog with the three boxes and one
    // of its buttons; returns what showed while it was open.
    seen change(const QString& old, const QString& fresh, const QString& confirm,
                const char* button = "btn_ok") {
        seen s;
        login::Changepwd& d = login::changepwd();
        // Armed before the click, because the click does not return until the dialog has closed.
        // The lambda writes to s by reference, which works as s is declared before the WhenModal
        // and outlives it.
        logintest::WhenModal dialog(d, [&] {
            s.aa = fx_.aa();
            s.stack = test::stack_names();
            s.left = d.left();
            s.top = d.top();
            logintest::fill_and_press(
                d, {{"txt_old", old}, {"txt_new", fresh}, {"txt_conf", confirm}}, button);
        });
        fx_.click("btn_chgpwd");
        s.ran = dialog.ran;
        return s;
    }

    // Goes through the panel's own controls, unlike log_on of the fixture, so the password is
    // really checked against what is stored.
    void log(const QString& login, const QString& password) {
        fx_.type("txt_psd", login);
        fx_.type("txt_pwd", password);
        fx_.click("btn_logguer");
    }

private Q_SLOTS:
    void init();
    void cleanup() { fx_.stop(); }

    void ok_data();
    void ok();
    void cancel_changes_nothing();
    void stale_session_data();
    void stale_session();
    void second_change_in_the_same_run();
    void i_past_the_last_row();
    void close_request_keeps_the_dialog_waiting();
};

void ChangepwdTest::init() {
    fx_.start({{QStringLiteral("alice"), QStringLiteral("dave")}});
    fx_.log_on(QStringLiteral("alice"));
    fx_.log_on(QStringLiteral("bob"));
    // The tests name rows by fixed index, so the order is pinned here: 0 is " Public", 1 alice, 2
    // bob and 3 dave. The last has an access row but no account.
    QCOMPARE(fx_.rows(), (QStringList{store::fixed_login(QStringLiteral(" Public")),
                                      store::fixed_login(QStringLiteral("alice")),
                                      store::fixed_login(QStringLiteral("bob")),
                                      store::fixed_login(QStringLiteral("dave"))}));
}

void ChangepwdTest::ok_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("given_i"); // i before the press
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("row"); // the row worked on
    QTest::addColumn<QString>("message");

    const QString changed = QStringLiteral("Password Changed");
    const QString wrong = QStringLiteral("Wrong Password");
    const QString n = QStringLiteral("n3w-pw");
    // The first 25 characters are the letters a to y, so the cut falls just before "-30-c".
    const QString long_new = QStringLiteral("abcdefghijklmnopqrstuvwxy-30-c"); // 30

    // Rows 1 and 2 are both selected and i is 0: the highest selected index wins, so bob's row 2
    // is worked on and his password is the one asked for.
    QTest::newRow("highest selected index")
        << QList<int>{1, 2} << 0 << bob_pw << n << n << 2 << changed;
    // With no selection the index kept in i decides, here 1 for alice.
    QTest::newRow("i kept from before") << QList<int>{} << 1 << alice_pw << n << n << 1 << changed;
    // Old and new are equal as well as empty, and the message shows that equality is tested before
    // emptiness.
    QTest::newRow("old and new both empty")
        << QList<int>{1} << 0 << QString() << QString() << QString() << 1
        << QStringLiteral("Unchanged Password");
    // Here the old password is wrong for alice and the confirmation differs too, yet the answer is
    // still the one for equal texts. That comparison therefore comes ahead of the password check
    // and the confirmation check.
    QTest::newRow("old equals new") << QList<int>{1} << 0 << n << n << QStringLiteral("other") << 1
                                    << QStringLiteral("Unchanged Password");
    QTest::newRow("new empty") << QList<int>{1} << 0 << alice_pw << QString() << QString() << 1
                               << QStringLiteral("No new Password");
    // The confirmation is compared exactly, so one extra space is a mismatch, although trailing
    // spaces on the old password are ignored two cases further on.
    QTest::newRow("confirm with a trailing space")
        << QList<int>{1} << 0 << alice_pw << n << n + u' ' << 1
        << QStringLiteral("Wrong Confimation");
    QTest::newRow("old in another case")
        << QList<int>{1} << 0 << QStringLiteral("S3CRET-A") << n << n << 1 << wrong;
    QTest::newRow("old with trailing spaces")
        << QList<int>{1} << 0 << alice_pw + QStringLiteral("   ") << n << n << 1 << changed;
    // alice's valid password is refused for bob's row: it must match the account worked on, not
    // just some account that is logged on.
    QTest::newRow("old of another account")
        << QList<int>{2} << 0 << alice_pw << n << n << 2 << wrong;
    // dave appears in the list through alice's access right alone. With no account row there is
    // nothing to check a password against, so the message differs from a wrong password.
    QTest::newRow("access row, not logged on")
        << QList<int>{3} << 0 << alice_pw << n << n << 3 << QStringLiteral("Unknow Account");
    // The pseudo-account has no password: nothing matches it, nothing is written.
    QTest::newRow("Public, empty old") << QList<int>{0} << 3 << QString() << n << n << 0 << wrong;
    QTest::newRow("Public, the stored account's old")
        << QList<int>{0} << 3 << public_pw << n << n << 0 << wrong;
    QTest::newRow("new of 30 characters")
        << QList<int>{2} << 0 << bob_pw << long_new << long_new << 2 << changed;
}

void ChangepwdTest::ok() {
    QFETCH(QList<int>, selected);
    QFETCH(int, given_i);
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(int, row);
    QFETCH(QString, message);

    // Taken before the press, so the later comparison shows that the list was not reordered or
    // refilled with other rows.
    const QStringList rows = fx_.rows();
    const QString worked_on = rows.at(row);
    const QList<store::compte_rec> active_before = store::tab_actif.rows();
    login::changepwd().i = given_i;
    fx_.select(selected);

    const seen s = change(old, fresh, confirm);
    QVERIFY(s.ran);
    // While the dialog waits, the label names the account being worked on; the result message
    // replaces it after the dialog closes.
    QCOMPARE(s.aa, worked_on);
    QCOMPARE(s.stack, (QStringList{QStringLiteral("base"), QStringLiteral("logguer"),
                                   QStringLiteral("changepwd")}));
    // The dialog is placed by its distance from the right and bottom edges of the screen, so both
    // expected values follow the size of the test screen.
    QCOMPARE(s.left, fx_.screen.width() - 9185);
    QCOMPARE(s.top, fx_.screen.height() - 1600);

    QCOMPARE(fx_.aa(), message);
    // The row is stored in i whatever the outcome. With {1, 2} selected and i at 0 it ends at 2,
    // and a refused change stores its row just the same.
    QCOMPARE(login::changepwd().i, row);
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
    QCOMPARE(fx_.rows(), rows);
    // The active rows keep the log-on verifiers: the change counts from the next Log.
    QCOMPARE(store::tab_actif.rows().size(), active_before.size());
    for (int k = 0; k < active_before.size(); ++k)
        QCOMPARE(store::tab_actif.row(k).pwd, active_before.at(k).pwd);
    // No password may show up in either label. Blank texts are skipped because contains() is true
    // for an empty string and would fail the check for no reason.
    for (const QString& p : {old, fresh, confirm})
        if (!p.trimmed().isEmpty())
            QVERIFY(!fx_.aa().contains(p) && !fx_.loa().contains(p));

    // All three accounts are read back, not just the one worked on, so a write that hit the wrong
    // row would show as well.
    for (const QString& login :
         {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral(" Public")}) {
        const std::optional<QString> stored_row = fx_.stored_pwd(store::fixed_login(login));
        QVERIFY(stored_row);
        const QString& stored = *stored_row;
        if (message == QStringLiteral("Password Changed") &&
            store::fixed_login(login) == worked_on) {
            // A new hash can't be compared as text with an expected one, so the stored value is
            // checked by its format, by accepting the new password and by refusing the old one.
            QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
            QVERIFY(store::verify_password(stored, confirm));
            QVERIFY(!store::verify_password(stored, fx_.password(login)));
            // A longer new password counts by its first 25 characters, as Log cuts it.
            if (confirm.size() > 25)
                QVERIFY(store::verify_password(stored, confirm.left(25) + QStringLiteral("zz")));
        } else {
            // An untouched row must hold exactly the verifier made by the fixture. Even a fresh
            // hash of the same password would be noticed here.
            QCOMPARE(stored, fx_.verifier(login));
        }
    }
}

void ChangepwdTest::cancel_changes_nothing() {
    // The three texts would be accepted by btn_ok, so the unchanged row is due to btn_cancel
    // alone. The label keeps the login that opening the dialog put there.
    fx_.select({1});
    const seen s = change(alice_pw, QStringLiteral("n1"), QStringLiteral("n1"), "btn_cancel");
    QVERIFY(s.ran);
    QCOMPARE(fx_.aa(), store::fixed_login(QStringLiteral("alice")));
    QCOMPARE(fx_.stored_pwd(store::fixed_login(QStringLiteral("alice"))),
             std::optional<QString>(fx_.verifier(QStringLiteral("alice"))));
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
}

void ChangepwdTest::stale_session_data() {
    QTest::addColumn<QString>("elsewhere"); // what another desktop did to alice since her Log
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("message");
    const QString other = QStringLiteral("0ther-pw");
    QTest::newRow("changed, log-on password")
        << QStringLiteral("changed") << alice_pw << QStringLiteral("Wrong Password");
    QTest::newRow("changed, current password")
        << QStringLiteral("changed") << other << QStringLiteral("Password Changed");
    QTest::newRow("deleted") << QStringLiteral("deleted") << alice_pw
                             << QStringLiteral("Unknow Account");
    QTest::newRow("deleted and created again, log-on password")
        << QStringLiteral("re-created") << alice_pw << QStringLiteral("Wrong Password");
}

// The database is changed behind the panel after init, so the list and the active table still
// describe alice as she logged on. The result must follow the database row instead.
void ChangepwdTest::stale_session() {
    QFETCH(QString, elsewhere);
    QFETCH(QString, old);
    QFETCH(QString, message);
    const QString alice = store::fixed_login(QStringLiteral("alice"));
    // The same password as "other" in the data function; the two literals have to stay equal for
    // the "current password" case to succeed.
    const QString theirs = store::hash_password(QStringLiteral("0ther-pw"));
    if (elsewhere == QStringLiteral("changed")) {
        VERIFY_DONE(fx_.db().set_pwd(QStringLiteral("alice"), theirs));
    } else {
        // Creating the account again leaves the same login with a different verifier, so a check
        // by login alone would not notice the difference.
        VERIFY_DONE(fx_.db().delete_compte(QStringLiteral("alice")));
        if (elsewhere == QStringLiteral("re-created"))
            VERIFY_DONE(fx_.db().add_compte(QStringLiteral("alice"), theirs));
    }
    fx_.select({1});
    QVERIFY(change(old, QStringLiteral("n1"), QStringLiteral("n1")).ran);
    QCOMPARE(fx_.aa(), message);
    const std::optional<QString> stored = fx_.stored_pwd(alice);
    if (elsewhere == QStringLiteral("deleted"))
        QVERIFY(!stored); // no row appears
    else if (message == QStringLiteral("Password Changed"))
        QVERIFY(stored && store::verify_password(*stored, QStringLiteral("n1")));
    else
        QCOMPARE(stored, std::optional<QString>(theirs)); // the other desktop's change stands
    // Counting rows tells an update from an insert: after a deletion a new row would give 1
    // instead of 0.
    QCOMPARE(fx_.stored_logins().count(alice), elsewhere == QStringLiteral("deleted") ? 0 : 1);
}

void ChangepwdTest::second_change_in_the_same_run() {
    // Unlogging alice first shows that bob keeps his own log-on password.
    fx_.select({1});
    fx_.click("btn_unlog");
    // Looked up again instead of taken as 2, because unlogging alice can move the rows below her.
    const int bob = fx_.row_of(QStringLiteral("bob"));
    fx_.select({bob});
    QVERIFY(change(bob_pw, QStringLiteral("first"), QStringLiteral("first")).ran);
    QCOMPARE(fx_.aa(), QStringLiteral("Password Changed"));
    // The old password is the one in the database: the log-on one no longer counts.
    QVERIFY(change(bob_pw, QStringLiteral("second"), QStringLiteral("second")).ran);
    QCOMPARE(fx_.aa(), QStringLiteral("Wrong Password"));
    // The selection is not made again for the second and third press; both still work on bob. The
    // refused attempt in between must leave "first" as the valid password.
    QVERIFY(
        change(QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("second")).ran);
    QCOMPARE(fx_.aa(), QStringLiteral("Password Changed"));

    fx_.select({fx_.row_of(QStringLiteral("bob"))});
    fx_.click("btn_unlog");
    // A fresh log-on reads the result from the user's side: the original password and the
    // intermediate one are both refused, and "second" is accepted below.
    for (const QString& p : {bob_pw, QStringLiteral("first")}) {
        log(QStringLiteral("bob"), p);
        QCOMPARE(fx_.loa(), QStringLiteral("Wrong Informations"));
    }
    log(QStringLiteral("bob"), QStringLiteral("second"));
    QCOMPARE(fx_.loa(), QStringLiteral("Loggued As ") + store::fixed_login(QStringLiteral("bob")));
}

void ChangepwdTest::i_past_the_last_row() {
    // The list has four rows; with nothing selected there is no row to work on.
    login::changepwd().i = 7;
    // An empty selection makes the press fall back to i, and 7 lies beyond the last index, 3. The
    // press must open nothing and must not clamp i. Should a dialog open after all, btn_cancel
    // closes it without a write.
    fx_.select({});
    const seen s = change(alice_pw, QStringLiteral("n1"), QStringLiteral("n1"), "btn_cancel");
    QVERIFY(!s.ran);
    QCOMPARE(login::changepwd().i, 7);
    QCOMPARE(fx_.aa(), QStringLiteral("Ready !!!"));
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
}

void ChangepwdTest::close_request_keeps_the_dialog_waiting() {
    fx_.select({1});
    login::Changepwd& d = login::changepwd();
    // The refusal is tested inside the modal wait, as the dialog is open just then. Answering it
    // normally afterwards proves that the refused request left it working and the click still
    // waiting.
    logintest::WhenModal dialog(d, [&] {
        test::check_close_refused(
            d, {QStringLiteral("base"), QStringLiteral("logguer"), QStringLiteral("changepwd")});
        // Stopping here leaves the dialog open, and WhenModal then unloads it so that the click
        // can return.
        if (QTest::currentTestFailed())
            return;
        logintest::fill_and_press(d,
                                  {{"txt_old", alice_pw},
                                   {"txt_new", QStringLiteral("n1")},
                                   {"txt_conf", QStringLiteral("n1")}},
                                  "btn_ok");
    });
    fx_.click("btn_chgpwd");
    QVERIFY(dialog.ran);
    QCOMPARE(fx_.aa(), QStringLiteral("Password Changed"));
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
}

// The class with Q_OBJECT is defined in a source file, so its moc output is included at the end,
// after the definition.
QTEST_MAIN(ChangepwdTest)
#include "tst_changepwd.moc"
