/*
 * Checks what New User does when something goes wrong between finding a login free and storing it.
 * A shared helper fills the panel, presses the button and hands control to a callback while the
 * Confirm dialog waits. The callback refuses, unloads, answers or lets a rival write to the
 * database, and the tests then compare the label and the stored rows. The last test replaces the
 * callback by separate processes that meet through files in a temporary directory.
 */
#include "login/confirme.h"
#include "login/logguer.h"
#include "login_fixture.h"
#include "shell/window_stack.h"
#include "store/passwords.h"
#include "store/tables.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// New User stores an account only after the Confirm dialog's own Ok, and only
// when nobody stored the login meanwhile: the window system's close request,
// another end of the wait, and another program creating the same login.
class NewUserGuardsTest : public QObject {
    Q_OBJECT

    logintest::Fixture fx_{{{QStringLiteral("alice"), QStringLiteral("s3cret-A")}}};

    // Types a login and a password, presses New User and lets `act` answer the
    // Confirm dialog.
    void new_user(const QString& login, const QString& password, std::function<void()> act) {
        // Has to be in place before the click, which returns only after the dialog has ended.
        // Callbacks may therefore capture the caller's locals by reference.
        logintest::WhenModal dialog(login::confirme(), std::move(act));
        fx_.type("txt_psd", login);
        fx_.type("txt_pwd", password);
        fx_.click("btn_NU");
        // Without this, a New User that never opened its dialog would skip the callback and every
        // check inside it unnoticed.
        QVERIFY(dialog.ran);
        QCOMPARE(fx_.at<QLineEdit>("txt_psd")->text(), QString());
        QCOMPARE(fx_.at<QLineEdit>("txt_pwd")->text(), QString());
        QCOMPARE(test::stack_names(),
                 (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
    }

private Q_SLOTS:
    void init() { fx_.start(); }
    void cleanup() { fx_.stop(); }

    void close_request_keeps_the_dialog_waiting();
    void wait_ended_without_ok_data();
    void wait_ended_without_ok();
    void login_stored_meanwhile_elsewhere();
    void database_without_the_unique_index();
    void two_programs_create_one_login();
};

// A close request must change nothing, and the same dialog must still accept the right
// confirmation afterwards.
void NewUserGuardsTest::close_request_keeps_the_dialog_waiting() {
    const QString pw = QStringLiteral("pw-bob");
    new_user(QStringLiteral("bob"), pw, [&] {
        login::Confirme& d = login::confirme();
        // Still shown, still modal, still counted: only its Ok ends the wait.
        test::check_close_refused(
            d, {QStringLiteral("base"), QStringLiteral("logguer"), QStringLiteral("Confirme")});
        // A failed check inside the helper returns from the helper only, so the callback has to
        // ask whether to go on.
        if (QTest::currentTestFailed())
            return;
        // Still only alice: nothing is stored while the dialog waits.
        QCOMPARE(fx_.stored_logins(), QStringList{store::fixed_login(QStringLiteral("alice"))});
        logintest::fill_and_press(d, {{"Text1", pw}}, "Command1");
    });
    QCOMPARE(fx_.loa(), QStringLiteral("New User Added"));
    QCOMPARE(fx_.stored_logins(), (QStringList{store::fixed_login(QStringLiteral("alice")),
                                               store::fixed_login(QStringLiteral("bob"))}));
    const std::optional<QString> stored = fx_.stored_pwd(store::fixed_login(QStringLiteral("bob")));
    // The first operand protects the second: an absent row fails the test rather than being
    // dereferenced.
    QVERIFY(stored && store::verify_password(*stored, pw));
}

void NewUserGuardsTest::wait_ended_without_ok_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the dialog unloaded") << QStringLiteral("unload");
    QTest::newRow("the dialogs closed") << QStringLiteral("close_dialogs");
}

// Ends the wait in two ways that are not the dialog's Ok; both must count as a refused
// confirmation and store nothing.
void NewUserGuardsTest::wait_ended_without_ok() {
    QFETCH(QString, how);
    // A flag left true by an earlier confirmation counts for nothing.
    store::confirm_ok = true;
    const QString pw = QStringLiteral("pw-bob");
    new_user(QStringLiteral("bob"), pw, [&] {
        login::Confirme& d = login::confirme();
        // The matching password is typed on purpose. Only the missing Ok can then explain the
        // refusal.
        QTest::keyClicks(d.control<QLineEdit>(QStringLiteral("Text1")), pw);
        if (how == QStringLiteral("unload"))
            d.unload();
        else
            shell::close_dialogs();
    });
    QCOMPARE(fx_.loa(), QStringLiteral("Wrong Confirmation"));
    QCOMPARE(fx_.stored_logins(), QStringList{store::fixed_login(QStringLiteral("alice"))});
}

void NewUserGuardsTest::login_stored_meanwhile_elsewhere() {
    // Hashed once and kept, because hashing the same password again gives another salt. The final
    // check can then compare strings and show that the rival's row was left as it was.
    const QString theirs = store::hash_password(QStringLiteral("theirs"));
    const int directory = store::nb_compte();
    new_user(QStringLiteral("bob"), QStringLiteral("mine"), [&] {
        // Another program stores the login after this one found it free.
        VERIFY_DONE(fx_.db().add_compte(QStringLiteral("bob"), theirs));
        // The confirmation is correct, so the refusal must come from the attempt to store.
        logintest::fill_and_press(login::confirme(), {{"Text1", QStringLiteral("mine")}},
                                  "Command1");
    });
    QCOMPARE(fx_.loa(), QStringLiteral("Login Already Used"));
    QCOMPARE(fx_.stored_logins(), (QStringList{store::fixed_login(QStringLiteral("alice")),
                                               store::fixed_login(QStringLiteral("bob"))}));
    QCOMPARE(fx_.stored_pwd(store::fixed_login(QStringLiteral("bob"))),
             std::optional<QString>(theirs));
    QCOMPARE(store::nb_compte(), directory + 1); // the reload at New User, nothing added
}

void NewUserGuardsTest::database_without_the_unique_index() {
    // A database made before the index: New User still stores and still refuses.
    VERIFY_DONE(fx_.db().exec(QStringLiteral("DROP INDEX compte_loggin")));
    new_user(QStringLiteral("bob"), QStringLiteral("pw"), [] {
        logintest::fill_and_press(login::confirme(), {{"Text1", QStringLiteral("pw")}}, "Command1");
    });
    QCOMPARE(fx_.loa(), QStringLiteral("New User Added"));
    // Typed directly and not through new_user(), which requires that the dialog opened. A login
    // already in use is refused before that.
    fx_.type("txt_psd", QStringLiteral("bob"));
    fx_.type("txt_pwd", QStringLiteral("pw2"));
    fx_.click("btn_NU");
    QCOMPARE(fx_.loa(), QStringLiteral("Login Already Used"));
    // With the index dropped, the database itself would accept a second bob, so the single row is
    // the work of New User's own check.
    QCOMPARE(fx_.stored_logins().count(store::fixed_login(QStringLiteral("bob"))), 1);
}

void NewUserGuardsTest::two_programs_create_one_login() {
    // Both programs have found the login free and wait in their Confirm dialog;
    // then both press Ok at once.
    QTemporaryDir meeting;
    QVERIFY(meeting.isValid());
    // The number k of each process serves three ends: it names its ready file, makes its password
    // differ from the others', and later identifies the winner.
    constexpr int programs = 3;
    // QProcess cannot be copied or moved, hence the pointers. If a check returns early, their
    // destructors end processes still running, before the meeting directory declared above them is
    // removed.
    std::vector<std::unique_ptr<QProcess>> running;
    for (int k = 0; k < programs; ++k) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QStringLiteral(NEW_USER_RACER),
                              {fx_.db().path(), QStringLiteral("zoe"),
                               QStringLiteral("pw-%1").arg(k), meeting.path(), QString::number(k)});
    }
    // All must have reported ready before the go file appears; otherwise an early process could
    // finish before a late one had looked for the login, and there would be no race.
    for (int k = 0; k < programs; ++k)
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(meeting.filePath(QString::number(k) + QStringLiteral(".ready"))), 30000);
    // The file's existence is the signal, so it is created and closed with nothing written.
    QFile go(meeting.filePath(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();

    // -1 means no winner yet. A second process reporting success fails the comparison in the loop,
    // and no success at all fails the check after it.
    int added = -1;
    for (int k = 0; k < programs; ++k) {
        QProcess& p = *running.at(k);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (said == QStringLiteral("New User Added")) {
            QCOMPARE(added, -1);
            added = k;
        } else {
            QCOMPARE(said, QStringLiteral("Login Already Used"));
        }
    }
    QVERIFY(added >= 0);
    QCOMPARE(fx_.stored_logins(), (QStringList{store::fixed_login(QStringLiteral("alice")),
                                               store::fixed_login(QStringLiteral("zoe"))}));
    const std::optional<QString> stored = fx_.stored_pwd(store::fixed_login(QStringLiteral("zoe")));
    // Ties the stored row to the process that reported success: if process 1 won, "pw-1" must
    // verify. A loser overwriting the row would be caught here even though the row count stayed
    // right.
    QVERIFY(stored && store::verify_password(*stored, QStringLiteral("pw-%1").arg(added)));
}

QTEST_MAIN(NewUserGuardsTest)
#include "tst_new_user_guards.moc"
