/*
 * Drives the Login panel through its real widgets and checks the labels, the account list, the
 * in-memory tables and the stored accounts that result. Each test, and each row of a data-driven
 * test, runs between a fixture start and stop, so the tables and the panel are set up afresh while
 * the fixture object itself is shared. The layout tests compare geometry in twips converted to
 * pixels. The Log and New User tests type into the two boxes, press a button, and then look at
 * both the screen and the store. Where a dialog is expected, its answer is prepared before the
 * click that opens it.
 */
#include "login/changepwd.h"
#include "login/confirme.h"
#include "login/logguer.h"
#include "login_fixture.h"
#include "shell/window_stack.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "toolkit/controls.h"
#include "toolkit/screen.h"

#include <QtTest>

namespace {

// Both constants sit exactly at the accepted limits, 50 characters for a login and 25 for a
// password. One more character makes the refused cases of New User and the cut-off case of Log.
const QString long_login = QStringLiteral("L").repeated(50);
const QString long_pwd = QStringLiteral("0123456789abcdefghijklmno"); // 25

} // namespace

// The Login panel's layout, its Load, Log and New User, driven at the widgets.
class LogguerTest : public QObject {
    Q_OBJECT

    logintest::Fixture fx_{{{QStringLiteral("alice"), QStringLiteral("s3cret-A")},
                            {QStringLiteral("bob"), QStringLiteral("Hunter#2")},
                            {long_login, long_pwd}}};

    // No label may ever show a password.
    void no_password_shown(const QString& password) {
        // An empty string is contained in every string, and a password of spaces would match the
        // padding of a login shown in a label, so neither can be looked for.
        if (password.trimmed().isEmpty())
            return;
        // A failing QVERIFY returns from this helper only. The test is marked as failed, but the
        // caller goes on to its next line.
        QVERIFY(!fx_.loa().contains(password));
        QVERIFY(!fx_.aa().contains(password));
    }

private Q_SLOTS:
    // The pair is an access row: once alice is logged on, dave is listed with her. The tests use
    // dave's presence in the list as the sign that access rows were loaded.
    void init() { fx_.start({{QStringLiteral("alice"), QStringLiteral("dave")}}); }
    void cleanup() { fx_.stop(); }

    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row, with init and cleanup around each run. Renaming one without the other breaks the
    // pairing.
    void layout_data();
    void layout();
    void panel_look();
    void reopened_panel_keeps_accounts();
    void log_data();
    void log();
    void new_user_data();
    void new_user();
    void new_user_then_log();
};

// Places are x, y, width and height in twips, relative to the parent named in the row. A control
// inside a frame therefore counts from the frame's corner, not the window's.
void LogguerTest::layout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");

    // The window name is part of the row's tag because Label1 exists in all three windows and
    // would otherwise give equal tags.
    const auto row = [](const char* window, const char* name, const char* kind, const char* text,
                        const char* parent, QRect r) {
        QTest::addRow("%s %s", window, name)
            << QString::fromLatin1(window) << QString::fromLatin1(name) << QString::fromLatin1(kind)
            << QString::fromLatin1(text) << QString::fromLatin1(parent) << r;
    };
    // The frames fix the panel's size: 120 + 2535 plus a margin of 120 gives the width 2775, and
    // frm_LOA's 5880 + 1695 plus 120 gives the height 7695 that panel_look expects. Moving a frame
    // means changing both tests.
    row("logguer", "Frame1", "QGroupBox", "Active Account", "logguer", {120, 120, 2535, 5655});
    row("logguer", "List", "QListWidget", "", "Frame1", {120, 240, 2295, 3765});
    row("logguer", "lbl_AA", "QLabel", "Ready !!!", "Frame1", {120, 4080, 2295, 375});
    row("logguer", "btn_unlog", "QPushButton", "Unlog", "Frame1", {120, 4560, 1095, 255});
    row("logguer", "btn_supprimer", "QPushButton", "Delete", "Frame1", {1320, 4560, 1095, 255});
    row("logguer", "btn_chgpwd", "QPushButton", "Change Password", "Frame1",
        {120, 4920, 2295, 255});
    row("logguer", "btn_cfg", "QPushButton", "Configuration", "Frame1", {120, 5280, 2295, 255});
    row("logguer", "frm_LOA", "QGroupBox", "Log On Account", "logguer", {120, 5880, 2535, 1695});
    row("logguer", "Label1", "QLabel", "Login :", "frm_LOA", {120, 240, 495, 255});
    row("logguer", "txt_psd", "QLineEdit", "", "frm_LOA", {960, 240, 1455, 285});
    row("logguer", "Label2", "QLabel", "Password :", "frm_LOA", {120, 600, 855, 255});
    row("logguer", "txt_pwd", "QLineEdit", "", "frm_LOA", {960, 600, 1455, 285});
    row("logguer", "btn_logguer", "QPushButton", "Log", "frm_LOA", {120, 960, 1095, 255});
    row("logguer", "btn_NU", "QPushButton", "New User", "frm_LOA", {1320, 960, 1095, 255});
    row("logguer", "lbl_LOA", "QLabel", "Ready !!!", "frm_LOA", {120, 1320, 2295, 375});
    row("Confirme", "Label1", "QLabel", "Confirm Password :", "Confirme", {120, 120, 1455, 255});
    row("Confirme", "Text1", "QLineEdit", "", "Confirme", {1560, 120, 1695, 285});
    row("Confirme", "Command1", "QPushButton", "Ok", "Confirme", {3360, 120, 495, 255});
    row("changepwd", "Label1", "QLabel", "Old :", "changepwd", {120, 120, 615, 255});
    row("changepwd", "txt_old", "QLineEdit", "", "changepwd", {840, 120, 1815, 285});
    row("changepwd", "Label2", "QLabel", "New :", "changepwd", {120, 480, 615, 255});
    row("changepwd", "txt_new", "QLineEdit", "", "changepwd", {840, 480, 1815, 285});
    row("changepwd", "Label3", "QLabel", "Confirm :", "changepwd", {120, 840, 615, 255});
    row("changepwd", "txt_conf", "QLineEdit", "", "changepwd", {840, 840, 1815, 285});
    row("changepwd", "btn_ok", "QPushButton", "OK", "changepwd", {2760, 120, 735, 255});
    row("changepwd", "btn_cancel", "QPushButton", "Cancel", "changepwd", {2760, 480, 735, 255});
}

// Finds one control by name and checks its class, parent, place and text. The expected text is
// compared by class, since buttons, labels, group boxes and line edits each hold theirs under a
// different property.
void LogguerTest::layout() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, parent);
    QFETCH(QRect, place);

    // The panel is the default, so a row with a misspelt window name looks in the panel and most
    // likely fails at the lookup or the parent check.
    tk::Form* form = &login::logguer();
    if (window == QStringLiteral("Confirme"))
        form = &login::confirme();
    else if (window == QStringLiteral("changepwd"))
        form = &login::changepwd();
    // A dialog is loaded above the panel, as its button would.
    form->load();
    QWidget* w = form->control<QWidget>(name);
    QVERIFY(w);
    // The class is compared by its meta-object name, so a subclass of the expected class passes
    // too.
    QVERIFY(w->inherits(kind.toLatin1().constData()));
    // For a control placed directly on a window, the parent is the window's own widget, whose
    // object name must equal the window name used in the rows.
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // Each of the four numbers is converted by itself, so the expected pixel width is the rounded
    // width and not the difference of two rounded edges.
    QCOMPARE(w->geometry(), QRect(tk::to_px(place.x()), tk::to_px(place.y()),
                                  tk::to_px(place.width()), tk::to_px(place.height())));
    if (auto* b = qobject_cast<QPushButton*>(w))
        QCOMPARE(b->text(), text);
    if (auto* l = qobject_cast<QLabel*>(w))
        QCOMPARE(l->text(), text);
    if (auto* g = qobject_cast<QGroupBox*>(w))
        QCOMPARE(g->title(), text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Boxes must start empty whatever the text column says; their rows leave it empty.
        QCOMPARE(e->text(), QString());
        // Every box but the login shows "*" and copies nothing out.
        QCOMPARE(e->echoMode() == QLineEdit::Password, name != QStringLiteral("txt_psd"));
    }
}

void LogguerTest::panel_look() {
    login::Logguer& panel = login::logguer();
    QCOMPARE(panel.caption(), QStringLiteral("Login"));
    QCOMPARE(panel.width(), 2775);
    QCOMPARE(panel.height(), 7695);
    QVERIFY(panel.visible());
    // Load slid it in against the right edge, bottom 400 twips above the screen's.
    QCOMPARE(panel.left(), fx_.screen.width() - 2760);
    // 8095 is the panel's height of 7695 plus the gap of 400. On the line before, 2760 is 15 less
    // than the width of 2775, so the panel's right edge lies 15 twips beyond the screen's.
    QCOMPARE(panel.top(), fx_.screen.height() - 8095);
    QVERIFY(panel.widget()->windowFlags() & Qt::FramelessWindowHint);
    // Window types share bits: Qt::Tool includes those of Qt::Popup and Qt::Dialog. The whole
    // masked value has to be compared, as a plain bit test would accept other types.
    QCOMPARE(panel.widget()->windowFlags() & Qt::WindowType_Mask, Qt::Tool);

    auto* list = fx_.at<QListWidget>("List");
    // Sorting is what keeps " Public" in the first row, since a space sorts before letters. Tests
    // that select row 0 rely on it.
    QVERIFY(list->isSortingEnabled());
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Filled at load with the one logged-on account, which holds no access row.
    QCOMPARE(fx_.rows(), QStringList{store::fixed_login(QStringLiteral(" Public"))});
    QVERIFY(list->selectedItems().isEmpty());

    for (const char* name : {"lbl_AA", "lbl_LOA"}) {
        auto* l = fx_.at<QLabel>(name);
        // Looks at the families asked for, not the font found, so the check holds on a machine
        // without that font.
        QVERIFY(l->font().families().contains(QStringLiteral("Comic Sans MS")));
        QCOMPARE(l->font().pointSizeF(), 9.75);
        QVERIFY(l->font().bold());
        QVERIFY(l->alignment() & Qt::AlignRight);
        QVERIFY(!l->autoFillBackground());
    }
}

// The accounts live in the store and outlast the panel, while labels, selection and typed text
// belong to one showing of it. Each of these is first moved away from its starting value, so that
// the checks after the reload can tell a reset from no change.
void LogguerTest::reopened_panel_keeps_accounts() {
    fx_.log_on(QStringLiteral("alice"));
    // A failed Log changes lbl_LOA. Without it the label would still read "Ready !!!" and the
    // later check would prove nothing.
    fx_.type("txt_psd", QStringLiteral("nobody"));
    fx_.click("btn_logguer");
    QCOMPARE(fx_.loa(), QStringLiteral("Wrong Informations"));
    fx_.select({0});
    fx_.type("txt_psd", QStringLiteral("half typed"));

    shell::slide_out_panel();
    login::logguer().load();
    // dave is expected without having been logged on: he comes from alice's access row and is
    // still listed after the reload.
    QCOMPARE(fx_.rows(), (QStringList{store::fixed_login(QStringLiteral(" Public")),
                                      store::fixed_login(QStringLiteral("alice")),
                                      store::fixed_login(QStringLiteral("dave"))}));
    QVERIFY(fx_.at<QListWidget>("List")->selectedItems().isEmpty());
    QCOMPARE(fx_.loa(), QStringLiteral("Ready !!!"));
    QCOMPARE(fx_.aa(), QStringLiteral("Ready !!!"));
    QCOMPARE(fx_.at<QLineEdit>("txt_psd")->text(), QString());
}

// Rows marked already on show that the active accounts are examined before the directory and
// before the password. The others show which differences in spelling count.
void LogguerTest::log_data() {
    QTest::addColumn<bool>("alice_on");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged_on"); // the account now logged on, or empty

    const QString alice = QStringLiteral("alice");
    const QString apw = QStringLiteral("s3cret-A");
    const QString already = QStringLiteral("Already Loggued !!");
    const QString wrong = QStringLiteral("Wrong Informations");
    const QString as = QStringLiteral("Loggued As ");

    // The password is wrong on purpose: the answer must still be that the account is on, and so
    // says nothing about the password.
    QTest::newRow("already on, wrong password")
        << true << alice << QStringLiteral("nope") << already << QString();
    QTest::newRow("already on, trailing spaces")
        << true << QStringLiteral("alice  ") << apw << already << QString();
    QTest::newRow("public pseudo-account")
        << false << QStringLiteral(" Public") << QString() << already << QString();
    QTest::newRow("exact") << false << alice << apw << as + store::fixed_login(alice) << alice;
    QTest::newRow("trailing spaces")
        << false << QStringLiteral("alice    ") << apw << as + store::fixed_login(alice) << alice;
    // Padding goes at the end of a login, so trailing spaces vanish in it but a leading space
    // makes a different login.
    QTest::newRow("leading space")
        << false << QStringLiteral(" alice") << apw << wrong << QString();
    QTest::newRow("login case") << false << QStringLiteral("Alice") << apw << wrong << QString();
    QTest::newRow("password case")
        << false << alice << QStringLiteral("S3CRET-A") << wrong << QString();
    // Log ignores a trailing space in the password. The confirmation in New User does not, as its
    // last row shows.
    QTest::newRow("password trailing space")
        << false << alice << apw + u' ' << as + store::fixed_login(alice) << alice;
    QTest::newRow("wrong password")
        << false << alice << QStringLiteral("s3cret-B") << wrong << QString();
    // Text past the limits is ignored by Log: of 60 characters the first 50 count, and of 30 the
    // first 25, which are exactly the stored account. New User refuses such lengths instead.
    QTest::newRow("60 and 30 characters")
        << false << long_login + QStringLiteral("0123456789") << long_pwd + QStringLiteral("vwxyz")
        << as + long_login << long_login;
    QTest::newRow("both empty") << false << QString() << QString() << wrong << QString();
}

// One body serves success and failure. It prepares a selection and a marked directory, presses
// Log, checks what holds in both cases, and then splits on whether an account was expected to come
// on.
void LogguerTest::log() {
    QFETCH(bool, alice_on);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, logged_on);

    if (alice_on)
        fx_.log_on(QStringLiteral("alice"));
    // Taken after alice may have been logged on, so the comparisons below measure the effect of
    // the button alone.
    const QStringList rows_before = fx_.rows();
    const int actif_before = store::nb_actif();
    // The selection is a probe: a refused Log must leave it, and a successful one rebuilds the
    // list and so clears it.
    fx_.select({0});
    // A directory read would replace this row.
    store::tab_compte.clear();
    // The marker sits in row 0 of the in-memory directory only. If it is still there after the
    // click, the directory was not read again.
    store::tab_compte.append({store::fixed_login(QStringLiteral("sentinel")), QString()});

    fx_.type("txt_psd", login);
    fx_.type("txt_pwd", password);
    fx_.click("btn_logguer");

    QCOMPARE(fx_.loa(), message);
    QCOMPARE(fx_.aa(), QStringLiteral("Ready !!!"));
    QCOMPARE(fx_.at<QLineEdit>("txt_psd")->text(), QString());
    QCOMPARE(fx_.at<QLineEdit>("txt_pwd")->text(), QString());
    no_password_shown(password);
    // Being already on is the only outcome decided without the directory. A wrong password still
    // needs the read, because the verifier comes from there.
    const bool read_directory = message != QStringLiteral("Already Loggued !!");
    QCOMPARE(store::tab_compte.row(0).loggin == store::fixed_login(QStringLiteral("sentinel")),
             !read_directory);

    if (logged_on.isEmpty()) {
        QCOMPARE(store::nb_actif(), actif_before);
        QCOMPARE(fx_.rows(), rows_before);
        QCOMPARE(fx_.at<QListWidget>("List")->item(0)->isSelected(), true);
        return;
    }
    // "Loggued As " is 11 characters and the padded login 50, so 61 proves that the login is shown
    // at its full fixed width, even for "alice".
    QCOMPARE(message.size(), 61);
    QCOMPARE(store::nb_actif(), actif_before + 1);
    // Rows count from 0, so the old count is the index of the row just appended. With only "
    // Public" active before, that is row 1.
    const store::compte_rec& added = store::tab_actif.row(actif_before);
    QCOMPARE(added.loggin, store::fixed_login(logged_on));
    // The active row holds the directory's verifier, not what was typed.
    QCOMPARE(added.pwd, fx_.verifier(logged_on));
    QVERIFY(fx_.rows().contains(store::fixed_login(logged_on)));
    // The access rows of the new account were loaded and listed.
    QCOMPARE(fx_.rows().contains(store::fixed_login(QStringLiteral("dave"))),
             logged_on == QStringLiteral("alice"));
    QVERIFY(fx_.at<QListWidget>("List")->selectedItems().isEmpty());
}

// The rows sit on each side of the limits and also fix the order of the checks. Where no dialog is
// expected, the confirmation is left empty as it is not used.
void LogguerTest::new_user_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asked"); // the Confirm dialog came up

    const QString added = QStringLiteral("New User Added");
    const QString too_many = QStringLiteral("Too Many Character");
    const QString none = QStringLiteral("No Login Or Password");
    const QString used = QStringLiteral("Login Already Used");
    const QString pw26 = long_pwd + u'p';

    QTest::newRow("50 and 25") << QStringLiteral("N").repeated(50) << long_pwd << long_pwd << added
                               << true;
    QTest::newRow("51 login") << QStringLiteral("N").repeated(51) << QStringLiteral("pw1")
                              << QString() << too_many << false;
    QTest::newRow("26 password") << QStringLiteral("carol") << pw26 << QString() << too_many
                                 << false;
    // Breaks two rules at once, which shows that the length is checked before emptiness.
    QTest::newRow("empty login, 26 password")
        << QString() << pw26 << QString() << too_many << false;
    QTest::newRow("empty login") << QString() << QStringLiteral("pw1") << QString() << none
                                 << false;
    QTest::newRow("empty password")
        << QStringLiteral("carol") << QString() << QString() << none << false;
    // Three spaces are not an empty login. Stored at fixed width it becomes a login of spaces
    // only.
    QTest::newRow("spaces-only login") << QStringLiteral("   ") << QStringLiteral("pw-sp")
                                       << QStringLiteral("pw-sp") << added << true;
    // Logins are compared in their padded form, so "alice " equals the stored "alice" and is
    // refused before the dialog opens.
    QTest::newRow("trailing-space duplicate")
        << QStringLiteral("alice ") << QStringLiteral("pw1") << QString() << used << false;
    QTest::newRow("case-different login") << QStringLiteral("ALICE") << QStringLiteral("pw-up")
                                          << QStringLiteral("pw-up") << added << true;
    // The confirmation must match exactly; a trailing space is enough to refuse it.
    QTest::newRow("confirmation with an extra space")
        << QStringLiteral("carol") << QStringLiteral("pw-c") << QStringLiteral("pw-c ")
        << QStringLiteral("Wrong Confirmation") << true;
}

// Presses New User and compares everything it may touch with a snapshot taken before. What can be
// seen only while the dialog is open is copied out by the callback and checked afterwards.
void LogguerTest::new_user() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(bool, asked);

    const QStringList stored_before = fx_.stored_logins();
    const QStringList rows_before = fx_.rows();
    QStringList during;
    QString login_box_during;
    int left = 0, top = 0;
    // Must exist before the click, since the click does not return until the dialog has ended. The
    // callback only records and answers: a failing check inside it would leave the lambda, not the
    // test.
    logintest::WhenModal dialog(login::confirme(), [&] {
        during = test::stack_names();
        login_box_during = fx_.at<QLineEdit>("txt_psd")->text();
        left = login::confirme().left();
        top = login::confirme().top();
        logintest::fill_and_press(login::confirme(), {{"Text1", confirm}}, "Command1");
    });
    fx_.type("txt_psd", login);
    fx_.type("txt_pwd", password);
    fx_.click("btn_NU");

    QCOMPARE(fx_.loa(), message);
    QCOMPARE(dialog.ran, asked);
    QCOMPARE(fx_.at<QLineEdit>("txt_psd")->text(), QString());
    QCOMPARE(fx_.at<QLineEdit>("txt_pwd")->text(), QString());
    QCOMPARE(fx_.aa(), QStringLiteral("Ready !!!"));
    // Adding an account does not log it on: the list is unchanged and " Public" is still the one
    // active row.
    QCOMPARE(fx_.rows(), rows_before);
    QCOMPARE(store::nb_actif(), 1);
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
    no_password_shown(password);
    if (asked) {
        QCOMPARE(during, (QStringList{QStringLiteral("base"), QStringLiteral("logguer"),
                                      QStringLiteral("Confirme")}));
        // While the dialog waits, the login box already holds the padded login. It is emptied only
        // once New User has finished.
        QCOMPARE(login_box_during, store::fixed_login(login));
        // The panel's left edge is at the screen's width less 2760, so the dialog starts 4000
        // twips to the left of it.
        QCOMPARE(left, fx_.screen.width() - 6760);
        QCOMPARE(top, fx_.screen.height() - 880);
    }

    if (message != QStringLiteral("New User Added")) {
        QCOMPARE(fx_.stored_logins(), stored_before);
        return;
    }
    QStringList expected = stored_before;
    // The list is sorted again because the stored logins are expected in order, not by time of
    // creation: "ALICE" comes before both the login of L's and "alice".
    expected << store::fixed_login(login);
    expected.sort();
    QCOMPARE(fx_.stored_logins(), expected);
    const std::optional<QString> row = fx_.stored_pwd(store::fixed_login(login));
    // The row must be known to exist before it is dereferenced below.
    QVERIFY(row);
    const QString& stored = *row;
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(store::verify_password(stored, password));
    // The extra character goes in front. At the end it could be lost for the 25-character
    // password, where Log itself ignores what follows the limit.
    QVERIFY(!store::verify_password(stored, u'x' + password));
    // The new account is also appended to the directory in memory, with the very string that was
    // stored. A second hashing would give another salt and so another string.
    const store::compte_rec& last = store::tab_compte.row(store::nb_compte() - 1);
    QCOMPARE(last.loggin, store::fixed_login(login));
    QCOMPARE(last.pwd, stored);
}

// Follows one account from creation to Log, which shows that the verifier written by New User is
// one that Log accepts. The space inside the password must survive the whole way.
void LogguerTest::new_user_then_log() {
    logintest::WhenModal dialog(login::confirme(), [] {
        logintest::fill_and_press(login::confirme(), {{"Text1", QStringLiteral("c-pass word")}},
                                  "Command1");
    });
    fx_.type("txt_psd", QStringLiteral("carol"));
    fx_.type("txt_pwd", QStringLiteral("c-pass word"));
    fx_.click("btn_NU");
    QCOMPARE(fx_.loa(), QStringLiteral("New User Added"));
    QVERIFY(!fx_.rows().contains(store::fixed_login(QStringLiteral("carol"))));

    // New User has emptied both boxes, so the login and password are typed again.
    fx_.type("txt_psd", QStringLiteral("carol"));
    fx_.type("txt_pwd", QStringLiteral("c-pass word"));
    fx_.click("btn_logguer");
    QCOMPARE(fx_.loa(),
             QStringLiteral("Loggued As ") + store::fixed_login(QStringLiteral("carol")));
    QVERIFY(fx_.rows().contains(store::fixed_login(QStringLiteral("carol"))));

    // " Public" can be stored, but not logged on while the pseudo-account is.
    logintest::WhenModal again(login::confirme(), [] {
        logintest::fill_and_press(login::confirme(), {{"Text1", QStringLiteral("pub")}},
                                  "Command1");
    });
    // The two buttons look in different places: New User compares with the stored logins, where "
    // Public" is free, while Log first compares with the active ones, where it is taken.
    fx_.type("txt_psd", QStringLiteral(" Public"));
    fx_.type("txt_pwd", QStringLiteral("pub"));
    fx_.click("btn_NU");
    QCOMPARE(fx_.loa(), QStringLiteral("New User Added"));
    fx_.type("txt_psd", QStringLiteral(" Public"));
    fx_.type("txt_pwd", QStringLiteral("pub"));
    fx_.click("btn_logguer");
    QCOMPARE(fx_.loa(), QStringLiteral("Already Loggued !!"));
}

QTEST_MAIN(LogguerTest)
#include "tst_logguer.moc"
