/*
 * Clicks the toolbar's buttons and checks which windows stand on the form stack afterwards. The
 * stack is read from the bottom: index 0 is the toolbar, index 1 the open panel, and dialogs lie
 * above it. initTestCase() makes one database for the whole run; init() then resets the store and
 * loads the toolbar for each case, and cleanup() unloads every form so that no window carries
 * over. The last two tests cover the ways out: Exit ends the program, a window's own close request
 * does not.
 */
#include "book/carnet.h"
#include "files/ftp.h"
#include "login/logguer.h"
#include "shell/base.h"
#include "shell/window_stack.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/tables.h"
#include "test_support.h"
#include "toolkit/screen.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The toolbar, driven by clicks on its buttons, with the real panels.
class BaseTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Given in the same units as form positions and sizes, not in pixels; state_table() works out
    // where a panel must stand from these two numbers.
    test::TestScreen screen_{28800, 16200};
    shell::Base& base_ = shell::base();

    // Looks only among the toolbar's own controls. A button on a panel has to be fetched from that
    // panel, as close_requests_are_refused() does.
    void click(const char* button) {
        auto* b = base_.control<QPushButton>(QLatin1String(button));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { tk::unload_all_forms(); }

    void layout();
    void state_table_data();
    void state_table();
    void exit_ends_with_status_0();
    void close_requests_are_refused_data();
    void close_requests_are_refused();
};

// Qt Test runs this once, before the first init(), so the path is set by the time the toolbar is
// first loaded.
void BaseTest::initTestCase() {
    const QString db = dir_.filePath(QStringLiteral("bdd.db"));
    QVERIFY(store::create_database(db).ok);
    store::settings().path = db;
}

void BaseTest::init() {
    store::reset_store();
    // -1 stands for a program that has not ended, which lets the tests tell a real end with status
    // 0 from none at all.
    screen_.end_status = -1;
    base_.load();
    base_.set_visible(true);
}

void BaseTest::layout() {
    QCOMPARE(base_.caption(), QStringLiteral("Base"));
    QCOMPARE(base_.width(), 2775);
    QCOMPARE(base_.height(), 255);
    QCOMPARE(test::stack_names(), QStringList{QStringLiteral("base")});
    // Start-up seeded the public pseudo-account.
    QCOMPARE(store::nb_actif(), 1);
    QCOMPARE(store::tab_actif.row(0).loggin, store::fixed_login(QStringLiteral(" Public")));

    struct expected {
        const char* name;
        const char* text;
        int left, width;
    };
    // Neighbours overlap by 15 units: Login ends at 615 and the next button starts at 600. The
    // last one ends at 2160 + 615 = 2775, exactly the toolbar's width.
    for (const expected& e :
         {expected{"btn_logger", "Login", 0, 615}, expected{"btn_carnet", "Adress Book", 600, 1095},
          expected{"btn_ftp", "FTP", 1680, 495}, expected{"btn_quitter", "Exit", 2160, 615}}) {
        auto* b = base_.control<QPushButton>(QLatin1String(e.name));
        QVERIFY2(b, e.name);
        QCOMPARE(b->text(), QLatin1String(e.text));
        QCOMPARE(b->geometry(), QRect(tk::to_px(e.left), 0, tk::to_px(e.width), tk::to_px(255)));
    }
    QVERIFY(base_.control<QPushButton>(QStringLiteral("btn_logger"))->isDefault());
    QVERIFY(base_.widget()->windowFlags() & Qt::FramelessWindowHint);
    // The mask keeps only the bits for the window type, so the frameless hint checked above does
    // not disturb the comparison.
    QCOMPARE(base_.widget()->windowFlags() & Qt::WindowType_Mask, Qt::Window);
}

void BaseTest::state_table_data() {
    // Clicks, in order; dialogs stacked above the open panel before the last one.
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QStringList>("stack");
    const QString L = QStringLiteral("btn_logger"), A = QStringLiteral("btn_carnet"),
                  F = QStringLiteral("btn_ftp");
    const QString base = QStringLiteral("base");
    QTest::newRow("toolbar only, Login")
        << QStringList{L} << 0 << QStringList{base, QStringLiteral("logguer")};
    QTest::newRow("toolbar only, Adress Book")
        << QStringList{A} << 0 << QStringList{base, QStringLiteral("carnet")};
    QTest::newRow("toolbar only, FTP")
        << QStringList{F} << 0 << QStringList{base, QStringLiteral("ftp")};
    QTest::newRow("Login twice") << QStringList{L, L} << 0 << QStringList{base};
    QTest::newRow("Adress Book twice") << QStringList{A, A} << 0 << QStringList{base};
    QTest::newRow("FTP twice") << QStringList{F, F} << 0 << QStringList{base};
    QTest::newRow("Login then FTP")
        << QStringList{L, F} << 0 << QStringList{base, QStringLiteral("ftp")};
    QTest::newRow("FTP then Login")
        << QStringList{F, L} << 0 << QStringList{base, QStringLiteral("logguer")};
    // Without a dialog the panel's own button closes it. With one above, the same press clears the
    // dialogs and leaves the panel open, as a new widget.
    QTest::newRow("own button, one dialog above")
        << QStringList{L, L} << 1 << QStringList{base, QStringLiteral("logguer")};
    QTest::newRow("own button, two dialogs above")
        << QStringList{F, F} << 2 << QStringList{base, QStringLiteral("ftp")};
    QTest::newRow("other button, two dialogs above")
        << QStringList{F, A} << 2 << QStringList{base, QStringLiteral("carnet")};
}

void BaseTest::state_table() {
    QFETCH(QStringList, presses);
    QFETCH(int, dialogs);
    QFETCH(QStringList, stack);
    test::StandIn lower(QStringLiteral("lower"), 3255, 2895, shell::slide_in_dialog2);
    test::StandIn upper(QStringLiteral("upper"), 3270, 495, shell::slide_in_dialog);
    QPointer<QWidget> panel_before;
    for (int k = 0; k < presses.size(); ++k) {
        // Dialogs go on just before the last press, since the earlier presses must first have
        // opened the panel they lie on.
        if (k == presses.size() - 1) {
            if (dialogs >= 1)
                lower.load();
            if (dialogs >= 2)
                upper.load();
            // Remembered before the click. QPointer turns null once the old widget is destroyed,
            // so a new widget that happens to get the same address is not mistaken for it.
            if (tk::forms_count() > 1)
                panel_before = tk::forms_at(1)->widget();
        }
        click(presses[k].toLatin1().constData());
    }
    // A panel open before the last press was closed, whichever panel stands now.
    if (panel_before && tk::forms_count() > 1)
        QVERIFY(tk::forms_at(1)->widget() != panel_before.data());
    QCOMPARE(test::stack_names(), stack);
    QVERIFY(!lower.loaded());
    QVERIFY(!upper.loaded());
    // A panel that is open stands at its place, visible.
    if (stack.size() == 2) {
        tk::Form* panel = tk::forms_at(1);
        QVERIFY(panel->visible());
        // The integer division comes first and cuts the width down to a multiple of 40. A panel
        // 2775 wide gives 2775 / 40 = 69, so it stands at 28800 - 2760 = 26040 and not at 26025.
        QCOMPARE(panel->left(), 28800 - 40 * (panel->width() / 40));
        QCOMPARE(panel->top(), 16200 - panel->height() - 400);
    }
}

void BaseTest::exit_ends_with_status_0() {
    click("btn_logger");
    test::StandIn dialog(QStringLiteral("dialog"), 3975, 495, shell::slide_in_dialog);
    dialog.load();
    // Starts recording only after the panel and the dialog are in place, so any step seen later
    // would come from Exit, which must close everything without sliding.
    test::StepRecorder rec;
    click("btn_quitter");
    QCOMPARE(screen_.end_status, 0);
    QVERIFY(!base_.loaded());
    QVERIFY(rec.steps.isEmpty());
}

void BaseTest::close_requests_are_refused_data() {
    QTest::addColumn<QString>("button");   // the panel opened first, if any
    QTest::addColumn<QString>("on_panel"); // a button of the panel that opens a dialog
    QTest::newRow("toolbar alone") << QString() << QString();
    QTest::newRow("Login panel") << QStringLiteral("btn_logger") << QString();
    QTest::newRow("Login panel, Configuration")
        << QStringLiteral("btn_logger") << QStringLiteral("btn_cfg");
    QTest::newRow("Address Book panel") << QStringLiteral("btn_carnet") << QString();
    QTest::newRow("FTP panel") << QStringLiteral("btn_ftp") << QString();
}

void BaseTest::close_requests_are_refused() {
    QFETCH(QString, button);
    QFETCH(QString, on_panel);
    if (!button.isEmpty())
        click(button.toLatin1().constData());
    if (!on_panel.isEmpty()) {
        auto* b = tk::forms_at(1)->control<QPushButton>(on_panel);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    const QStringList before = test::stack_names();
    // Each condition adds 0 or 1 to the toolbar: Login with Configuration gives 1 + 1 + 1 = 3.
    // This makes sure the clicks really opened something before closing is tried.
    QCOMPARE(before.size(), 1 + !button.isEmpty() + !on_panel.isEmpty());
    // Newest first, as a person closing everything on screen would.
    for (int k = tk::forms_count() - 1; k >= 0; --k) {
        QWidget* w = tk::forms_at(k)->widget();
        QVERIFY(w && w->isVisible());
        QVERIFY2(!test::request_close(w), qPrintable(tk::forms_at(k)->name()));
    }
    // Gives anything the refused requests may have queued a chance to run before the stack is
    // compared.
    QCoreApplication::processEvents();
    QCOMPARE(test::stack_names(), before);
    for (int k = 0; k < tk::forms_count(); ++k)
        QVERIFY(tk::forms_at(k)->widget()->isVisible());
    QCOMPARE(screen_.end_status, -1);
    // The panel's own button still closes it (with a dialog above, the panel
    // comes back anew), and "Exit" still ends the program.
    if (!button.isEmpty()) {
        click(button.toLatin1().constData());
        // 1 is the toolbar alone; 2 is the toolbar with the panel opened again, the same rule as
        // the dialog rows in state_table_data().
        QCOMPARE(test::stack_names().size(), on_panel.isEmpty() ? 1 : 2);
    }
    click("btn_quitter");
    QCOMPARE(screen_.end_status, 0);
}

QTEST_MAIN(BaseTest)
#include "tst_base.moc"
