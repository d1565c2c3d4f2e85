/*
 * Presses the Configuration button and follows what it toggles: the configuration dialog in the
 * window stack, five account controls and the two labels. The login shown belongs to the highest
 * selected row or, with no selection, to the index i shared with Change Password. EnableOrder
 * records the controls' events, because the end state alone would not show in which order they
 * changed. The configuration dialog does not hold up the click that opens it, so the tests inspect
 * the open state directly and need WhenModal just for Change Password.
 */
#include "book/configcompte.h"
#include "files/addftp.h"
#include "login/changepwd.h"
#include "login/logguer.h"
#include "login_fixture.h"
#include "shell/window_stack.h"

#include <QtTest>

namespace {

// The account controls, in the order the toggle disables them.
const char* const account_controls[] = {"List", "btn_chgpwd", "btn_supprimer", "btn_unlog",
                                        "frm_LOA"};

// Records the order in which the account controls change their enabled state.
class EnableOrder : public QObject {
public:
    QStringList order;
    // Qt sends EnabledChange when the state really changes, so setting a control to the state it
    // already has adds no entry. Returning false lets the event go on to the control.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange)
            order << o->objectName();
        return false;
    }
};

} // namespace

// The Login panel's Configuration button, opening and closing the configuration
// dialog. alice, bob and carol are logged on: the list reads " Public", alice,
// bob, carol.
class ConfigurationTest : public QObject {
    Q_OBJECT

    logintest::Fixture fx_{{{QStringLiteral("alice"), QStringLiteral("s3cret-A")},
                            {QStringLiteral("bob"), QStringLiteral("Hunter#2")},
                            {QStringLiteral("carol"), QStringLiteral("c4r0l")}}};
    EnableOrder recorder_;

    // Called right before a press, so that earlier changes don't count. Installing the same filter
    // again moves it instead of adding a second one, so a repeated call does not double the
    // entries.
    void watch_enabling() {
        recorder_.order.clear();
        for (const char* name : account_controls)
            fx_.at<QWidget>(name)->installEventFilter(&recorder_);
    }

    void expect_enabled(bool enabled) {
        for (const char* name : account_controls)
            QVERIFY2(fx_.at<QWidget>(name)->isEnabled() == enabled, name);
        // btn_cfg has to stay enabled in both states, since a second press on it is what closes
        // the dialog.
        QVERIFY(fx_.at<QWidget>("btn_cfg")->isEnabled());
    }

    static QStringList stack(std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names)
            out << QLatin1String(n);
        return out;
    }

private Q_SLOTS:
    void init();
    void cleanup() { fx_.stop(); }

    // Qt Test runs the slots in the order of declaration, so this one must stay ahead of the tests
    // that leave another value in i.
    void first_open_shows_row_0();
    void open_data();
    void open();
    void second_press_data();
    void second_press();
    void toolbar_closes_panel_with_both_dialogs();
};

void ConfigurationTest::init() {
    fx_.start();
    for (const char* l : {"alice", "bob", "carol"})
        fx_.log_on(QLatin1String(l));
}

void ConfigurationTest::first_open_shows_row_0() {
    // Runs first: no index has been stored in this run.
    QCOMPARE(login::changepwd().i, 0);
    fx_.click("btn_cfg");
    QCOMPARE(fx_.aa(), store::fixed_login(QStringLiteral(" Public")));
    QCOMPARE(login::changepwd().i, 0);
    // The index is read from the Change Password object without loading its form.
    QVERIFY(!login::changepwd().loaded());
}

void ConfigurationTest::open_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("given_i"); // i before, or -1: stored by Change Password
    QTest::addColumn<int>("i");
    QTest::addColumn<QString>("aa");

    // Row 3 is the highest of the two, so i goes from 0 to 3 and the label names carol.
    QTest::newRow("rows 1 and 3 selected")
        << QList<int>{1, 3} << 0 << 3 << store::fixed_login(QStringLiteral("carol"));
    QTest::newRow("nothing selected after Change Password stored 2")
        << QList<int>{} << -1 << 2 << store::fixed_login(QStringLiteral("bob"));
    // No such row: the label shows none rather than a stale text.
    QTest::newRow("nothing selected, i past the last row") << QList<int>{} << 9 << 9 << QString();
}

void ConfigurationTest::open() {
    QFETCH(QList<int>, selected);
    QFETCH(int, given_i);
    QFETCH(int, i);
    QFETCH(QString, aa);

    if (given_i >= 0) {
        login::changepwd().i = given_i;
    } else {
        // Selecting bob's row and pressing Change Password stores 2 in i; cancelling the dialog
        // does not take that back.
        fx_.select({2});
        logintest::WhenModal dialog(login::changepwd(), [] {
            logintest::fill_and_press(login::changepwd(), {}, "btn_cancel");
        });
        fx_.click("btn_chgpwd");
        QVERIFY(dialog.ran);
    }
    fx_.select(selected);
    watch_enabling();
    fx_.click("btn_cfg");

    QCOMPARE(login::changepwd().i, i);
    QCOMPARE(fx_.aa(), aa);
    QCOMPARE(fx_.loa(), QStringLiteral("Disable"));
    QCOMPARE(test::stack_names(), stack({"base", "logguer", "configcompte"}));
    QCOMPARE(book::configcompte().left(), fx_.screen.width() - 13840);
    QCOMPARE(book::configcompte().top(), fx_.screen.height() - 6280);
    expect_enabled(false);
    // The list goes first and the frame last. Closing does not simply reverse this: there the
    // frame comes first and the other four follow in the same order as here.
    QCOMPARE(recorder_.order,
             stack({"List", "btn_chgpwd", "btn_supprimer", "btn_unlog", "frm_LOA"}));

    // The disabled buttons take no click while the dialog is open.
    logintest::WhenModal dialog(login::changepwd(), [] { shell::close_top_dialog(); });
    // If the click got through, the action would close the dialog again and set ran, so the test
    // would fail instead of hanging.
    fx_.click("btn_chgpwd");
    QVERIFY(!dialog.ran);
    QCOMPARE(test::stack_names(), stack({"base", "logguer", "configcompte"}));
}

void ConfigurationTest::second_press_data() {
    QTest::addColumn<bool>("site_dialog");
    QTest::newRow("configuration dialog alone") << false;
    QTest::newRow("site dialog open above it") << true;
}

void ConfigurationTest::second_press() {
    QFETCH(bool, site_dialog);

    fx_.select({1});
    fx_.click("btn_cfg");
    if (site_dialog) {
        auto* add = book::configcompte().control<QPushButton>(QStringLiteral("Command1"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(test::stack_names(), stack({"base", "logguer", "configcompte", "addftp"}));
    }
    // Created after the dialogs are open, so it records the slides of the closing alone.
    test::StepRecorder steps;
    watch_enabling();
    fx_.click("btn_cfg");

    QCOMPARE(test::stack_names(), stack({"base", "logguer"}));
    // The newest dialog slides away first, each one to the end before the next.
    QStringList moved;
    // Runs of steps of the same form shrink to one name: addftp, addftp, configcompte gives two
    // entries. Had the slides alternated, a name would come back and the comparison would fail.
    for (const test::step& s : steps.steps)
        if (moved.isEmpty() || moved.last() != s.form)
            moved << s.form;
    QCOMPARE(moved, site_dialog ? stack({"addftp", "configcompte"}) : stack({"configcompte"}));
    expect_enabled(true);
    QCOMPARE(recorder_.order,
             stack({"frm_LOA", "List", "btn_chgpwd", "btn_supprimer", "btn_unlog"}));
    QCOMPARE(fx_.loa(), QStringLiteral("Ready !!!"));
    // Row 1 is still selected, and the label keeps its login after closing.
    QCOMPARE(fx_.aa(), store::fixed_login(QStringLiteral("alice")));

    // A third press opens it again.
    fx_.click("btn_cfg");
    QCOMPARE(test::stack_names(), stack({"base", "logguer", "configcompte"}));
    QCOMPARE(fx_.loa(), QStringLiteral("Disable"));
}

void ConfigurationTest::toolbar_closes_panel_with_both_dialogs() {
    fx_.click("btn_cfg");
    QTest::mouseClick(book::configcompte().control<QPushButton>(QStringLiteral("Command1")),
                      Qt::LeftButton);
    QCOMPARE(test::stack_names(), stack({"base", "logguer", "configcompte", "addftp"}));

    // What the toolbar's Login button does with a dialog newest in the stack.
    shell::slide_out_panel();
    QCOMPARE(test::stack_names(), stack({"base"}));
    // Loading the panel again must not bring back the disabled state it was closed in. Both labels
    // start afresh, while the log-ons live in the store and not in the panel, so the list again
    // has " Public" and three accounts.
    login::logguer().load();
    QCOMPARE(test::stack_names(), stack({"base", "logguer"}));
    expect_enabled(true);
    QCOMPARE(fx_.loa(), QStringLiteral("Ready !!!"));
    QCOMPARE(fx_.aa(), QStringLiteral("Ready !!!"));
    QCOMPARE(fx_.rows().size(), 4);
}

QTEST_MAIN(ConfigurationTest)
#include "tst_configuration.moc"
