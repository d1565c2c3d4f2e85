/*
 * Exercises the configuration dialog through its real widgets: layout, list of accounts, place on
 * screen, and what a click does or leaves alone. The dialog fills its list while loading, so a
 * test inserts its accounts first and calls load() afterwards. The dialog object outlives the
 * single test; a new database in init() and the unloading of all forms in cleanup() keep one
 * test's accounts and windows out of the next. Where a click must have no effect, readings taken
 * before it are compared with readings taken after it, and a step recorder shows whether a window
 * moved.
 */
#include "book/configcompte.h"
#include "files/addftp.h"
#include "shell/window_stack.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/tables.h"
#include "test_support.h"
#include "toolkit/screen.h"
#include "toolkit/text_list.h"
#include "window_state.h"

#include <QTemporaryDir>
#include <QtTest>

using test::StandIn;

namespace {

// Goes through the store's own padding, so the expected rows follow the store's login width
// instead of repeating it here.
QString padded(const char* login) {
    return store::fixed_login(QString::fromLatin1(login));
}

// Reads the table held in memory, in its row order, so a changed order shows up as well as a
// changed login. It does not touch the database; a caller that wants the stored accounts has to
// run store::load_comptes() first.
QStringList logins_of_directory() {
    QStringList out;
    for (const store::compte_rec& r : store::tab_compte.rows())
        out << r.loggin;
    return out;
}

} // namespace

// The configuration dialog, with its real widgets, above stand-ins of the
// toolbar and the Login panel, reading accounts from a database of its own.
class ConfigcompteTest : public QObject {
    Q_OBJECT

    static constexpr int SW = 28800;
    // Expected positions are written as distances from these two: SW - 13840 is 14960 and SH -
    // 6280 is 9920.
    static constexpr int SH = 16200;
    // Declared ahead of the windows below because members are built in declaration order and
    // destroyed in reverse, so the screen is there before them and goes after them.
    test::TestScreen screen_{SW, SH};
    QTemporaryDir dir_;
    // Numbers the database files. The directory lives as long as the test object, so a repeated
    // name would meet the file of an earlier test.
    int databases_ = 0;
    StandIn toolbar_{QStringLiteral("base"), 2775, 255, {}, tk::window_kind::toolbar};
    StandIn logguer_{QStringLiteral("logguer"), 2775, 7695, shell::slide_in_panel};
    book::Configcompte& dialog_ = book::configcompte();

    // Looked up by name at each call, so no pointer is kept across a closing and reopening of the
    // dialog.
    tk::TextList* lst_cmpt() { return dialog_.control<tk::TextList>(QStringLiteral("lst_cmpt")); }
    // A failed check leaves this helper only: the failure is recorded, but the calling test goes
    // on. With no position given, the click lands in the middle of the widget.
    void click(const QString& name) {
        auto* w = dialog_.control<QWidget>(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }
    static void add_accounts(const QStringList& logins) {
        // The dialog never reads the verifier, so any text serves.
        for (const QString& l : logins)
            store::insert_compte(l, QStringLiteral("verifier"));
    }

private Q_SLOTS:
    void init();
    void cleanup() { tk::unload_all_forms(); }

    void layout();
    void lists_every_account_data();
    void lists_every_account();
    void account_created_since_last_opening_is_listed();
    void placed_beside_the_login_panel();
    void add_configure_opens_the_site_dialog();
    void controls_without_behaviour_change_nothing_data();
    void controls_without_behaviour_change_nothing();
};

// QtTest calls this before each test function and, where there is a data table, before each of its
// rows. The toolbar is loaded before the Login panel, which gives the order "base", "logguer" that
// the stack checks expect beneath the dialog.
void ConfigcompteTest::init() {
    // A fresh, empty database for every test.
    const QString db = dir_.filePath(QStringLiteral("bdd%1.db").arg(++databases_));
    // A failure here makes QtTest skip the test function, so it does not run on the previous
    // test's database.
    QVERIFY(store::create_database(db).ok);
    store::settings().path = db;
    store::reset_store();
    toolbar_.load();
    logguer_.load();
}

void ConfigcompteTest::layout() {
    dialog_.load();
    QCOMPARE(dialog_.caption(), QStringLiteral("Configuration"));
    QCOMPARE(dialog_.width(), 11055);
    QCOMPARE(dialog_.height(), 5910);

    // One expected control. left and top count from the parent's corner, as geometry() does for a
    // child widget: Frame2 at 120, 4200 is placed inside Frame1, not inside the dialog. The text
    // is compared for group boxes, labels and buttons; for the lists it stays empty and unused.
    struct design {
        const char* name;
        const char* kind;
        const char* parent;
        const char* text;
        int left, top, width, height;
    };
    for (const design& d : {
             design{"Frame1", "QGroupBox", "configcompte", "Access Right", 120, 120, 2175, 5655},
             design{"lst_cmpt", "QListView", "Frame1", "", 120, 240, 1935, 3765},
             design{"Frame2", "QGroupBox", "Frame1", "FTP", 120, 4200, 1935, 615},
             design{"Check1", "QCheckBox", "Frame2", "Public", 120, 240, 735, 255},
             design{"Check2", "QCheckBox", "Frame2", "Private", 960, 240, 855, 255},
             design{"Frame3", "QGroupBox", "Frame1", "Adress Book", 120, 4920, 1935, 615},
             design{"Check3", "QCheckBox", "Frame3", "Public", 120, 240, 735, 255},
             design{"Check4", "QCheckBox", "Frame3", "Private", 960, 240, 855, 255},
             design{"Frame4", "QGroupBox", "configcompte", "FTP", 2400, 120, 4215, 5655},
             design{"Label1", "QLabel", "Frame4", "Public :", 240, 240, 615, 255},
             design{"Label2", "QLabel", "Frame4", "Private :", 2280, 240, 615, 255},
             design{"List2", "QListWidget", "Frame4", "", 120, 480, 1935, 4545},
             design{"List3", "QListWidget", "Frame4", "", 2160, 480, 1935, 4545},
             design{"Command1", "QPushButton", "Frame4", "Add / Configure", 120, 5280, 1575, 255},
             design{"Command2", "QPushButton", "Frame4", "Delete", 1920, 5280, 1095, 255},
             design{"Frame5", "QGroupBox", "configcompte", "Adress Book", 6720, 120, 4215, 5655},
             design{"Label3", "QLabel", "Frame5", "Public :", 240, 240, 615, 255},
             design{"Label4", "QLabel", "Frame5", "Private :", 2280, 240, 615, 255},
             design{"List4", "QListWidget", "Frame5", "", 120, 480, 1935, 4545},
             design{"List5", "QListWidget", "Frame5", "", 2160, 480, 1935, 4545},
             design{"Command4", "QPushButton", "Frame5", "Configure", 120, 5280, 1335, 255},
             design{"Command5", "QPushButton", "Frame5", "Delete", 1560, 5280, 1215, 255},
             design{"Command6", "QPushButton", "Frame5", "New", 3000, 5280, 1095, 255},
         }) {
        auto* w = dialog_.control<QWidget>(QLatin1String(d.name));
        QVERIFY2(w, d.name);
        // inherits() also accepts derived classes, which lets lst_cmpt, a tk::TextList, pass as a
        // QListView.
        QVERIFY2(w->inherits(d.kind), d.name);
        QCOMPARE(w->parentWidget()->objectName(), QLatin1String(d.parent));
        // The four numbers are converted one by one. Converting left + width and subtracting could
        // give another width where the conversion rounds.
        QCOMPARE(w->geometry(), QRect(tk::to_px(d.left), tk::to_px(d.top), tk::to_px(d.width),
                                      tk::to_px(d.height)));
        QVERIFY2(w->isEnabled(), d.name);
        if (auto* g = qobject_cast<QGroupBox*>(w))
            QCOMPARE(g->title(), QLatin1String(d.text));
        else if (auto* l = qobject_cast<QLabel*>(w))
            QCOMPARE(l->text(), QLatin1String(d.text));
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            QCOMPARE(b->text(), QLatin1String(d.text));
            // Matters for the four check boxes, which must start unticked; a push button that is
            // not checkable reads as unchecked anyway.
            QVERIFY(!b->isChecked());
        }
    }

    QVERIFY(lst_cmpt()->sorted());
    QCOMPARE(lst_cmpt()->selectionMode(), QAbstractItemView::SingleSelection);
    for (const char* name : {"List2", "List3", "List4", "List5"}) {
        auto* l = dialog_.control<QListWidget>(QLatin1String(name));
        QCOMPARE(l->count(), 0);
        QCOMPARE(l->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Together these three say that rows can be dragged out of the lists but nothing can be
        // dropped into them.
        QVERIFY2(l->dragEnabled(), name);
        QCOMPARE(l->dragDropMode(), QAbstractItemView::DragOnly);
        QVERIFY2(!l->acceptDrops(), name);
    }
}

void ConfigcompteTest::lists_every_account_data() {
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QStringList>("rows");
    // The list holds a row with its own name even without accounts, so n accounts give n + 1 rows.
    QTest::newRow("no account") << QStringList{} << QStringList{QStringLiteral("lst_cmpt")};
    QTest::newRow("one account") << QStringList{QStringLiteral("marc")}
                                 << QStringList{QStringLiteral("lst_cmpt"), padded("marc")};
    // The padding sorts "lst" before the design row, and an account named like
    // the design row stays a row of its own after it.
    QTest::newRow("accounts among the design row")
        << QStringList{QStringLiteral("zoe"), QStringLiteral("lst_cmpt"), QStringLiteral("anna"),
                       QStringLiteral("lst"), QStringLiteral("marc")}
        << QStringList{padded("anna"),     padded("lst"),  QStringLiteral("lst_cmpt"),
                       padded("lst_cmpt"), padded("marc"), padded("zoe")};
    // The space must survive the padding and count in the sorting. Without it, "Guest" would
    // follow "bob" wherever case is ignored.
    QTest::newRow("leading space sorts first")
        << QStringList{QStringLiteral("bob"), QStringLiteral(" Guest")}
        << QStringList{padded(" Guest"), padded("bob"), QStringLiteral("lst_cmpt")};
}

void ConfigcompteTest::lists_every_account() {
    QFETCH(QStringList, accounts);
    QFETCH(QStringList, rows);
    add_accounts(accounts);

    dialog_.load();

    QCOMPARE(tk::list_rows(lst_cmpt()), rows);
    // The design row is not an account: five accounts make six rows, while the count stays 5.
    QCOMPARE(store::nb_compte(), accounts.size());
    QVERIFY(lst_cmpt()->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer"),
                                               QStringLiteral("configcompte")}));
}

void ConfigcompteTest::account_created_since_last_opening_is_listed() {
    add_accounts({QStringLiteral("marc")});
    dialog_.load();
    QCOMPARE(tk::list_rows(lst_cmpt()), (QStringList{QStringLiteral("lst_cmpt"), padded("marc")}));
    shell::close_dialogs();
    // Makes sure the next load() is a real opening. A dialog still loaded would not show whether
    // opening reads the accounts again.
    QVERIFY(!dialog_.loaded());

    add_accounts({QStringLiteral("anna")});
    dialog_.load();
    // Refilled from scratch: the new account, no row twice.
    QCOMPARE(tk::list_rows(lst_cmpt()),
             (QStringList{padded("anna"), QStringLiteral("lst_cmpt"), padded("marc")}));
}

void ConfigcompteTest::placed_beside_the_login_panel() {
    // Has to exist before load(), since the steps to be checked happen during it.
    test::StepRecorder rec;
    dialog_.load();
    const QList<test::step> steps = rec.of(QStringLiteral("configcompte"));
    // Guards first() below, which must not be called on an empty list.
    QVERIFY(!steps.isEmpty());
    // It slides up from the bottom edge beside the Login panel.
    QCOMPARE(steps.first().top, SH - 400);
    // The left edge stays at 14960 in all steps, so the movement is purely vertical, from 15800 up
    // to 9920.
    for (const test::step& s : steps)
        QCOMPARE(s.left, SW - 13840);
    QCOMPARE(dialog_.left(), SW - 13840);
    QCOMPARE(dialog_.top(), SH - 6280);
    QVERIFY(dialog_.visible());
}

void ConfigcompteTest::add_configure_opens_the_site_dialog() {
    dialog_.load();
    click(QStringLiteral("Command1"));
    const QStringList stack{QStringLiteral("base"), QStringLiteral("logguer"),
                            QStringLiteral("configcompte"), QStringLiteral("addftp")};
    // The site dialog is put on top of the configuration dialog and does not replace it.
    QCOMPARE(test::stack_names(), stack);
    files::Addftp& site = files::addftp();
    QCOMPARE(site.left(), SW - 17105);
    QCOMPARE(site.top(), SH - 3280);
    QVERIFY(site.visible());
    // The configuration dialog stays where it was.
    QCOMPARE(dialog_.left(), SW - 13840);
    QCOMPARE(dialog_.top(), SH - 6280);

    // Pressed again while the site dialog is open: nothing moves, nothing opens.
    test::StepRecorder rec;
    // The recorder was created after the first opening, so that slide is not in it and one
    // recorded step would already mean a reaction to this press.
    click(QStringLiteral("Command1"));
    QCOMPARE(test::stack_names(), stack);
    QVERIFY(rec.steps.isEmpty());
}

void ConfigcompteTest::controls_without_behaviour_change_nothing_data() {
    QTest::addColumn<QString>("control");
    // Command1 is left out because it opens the site dialog.
    for (const char* name : {"Command2", "Command4", "Command5", "Command6", "Check1", "Check2",
                             "Check3", "Check4", "lst_cmpt"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void ConfigcompteTest::controls_without_behaviour_change_nothing() {
    QFETCH(QString, control);
    add_accounts({QStringLiteral("marc"), QStringLiteral("anna")});
    dialog_.load();
    // The clicked control is excluded, as its own tick or selection may change. When that control
    // is lst_cmpt its rows would go unchecked, hence the separate reading of the rows below.
    const QStringList before = test::window_state(dialog_.widget(), control);
    const QStringList rows = tk::list_rows(lst_cmpt());
    const QStringList directory = logins_of_directory();
    const QStringList stack = test::stack_names();
    const QPoint place(dialog_.left(), dialog_.top());

    test::StepRecorder rec;
    if (control == QStringLiteral("lst_cmpt")) {
        // Click on a row, not on the empty space below the rows.
        tk::TextList* l = lst_cmpt();
        // Item views take mouse events on their viewport, and visualRect() is in viewport
        // coordinates. The rows are anna, lst_cmpt, marc, so row 1 is the design row.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualRect(l->model()->index(1, 0)).center());
        QCOMPARE(l->current_row(), 1);
        QVERIFY(l->row_selected(1));
    } else {
        click(control);
        // The lookup by type picks out the check boxes; there the tick proves that the click
        // arrived, without which "nothing changed" would mean little.
        if (auto* box = dialog_.control<QCheckBox>(control))
            QVERIFY(box->isChecked());
    }

    QCOMPARE(test::window_state(dialog_.widget(), control), before);
    QCOMPARE(tk::list_rows(lst_cmpt()), rows);
    QCOMPARE(test::stack_names(), stack);
    QCOMPARE(QPoint(dialog_.left(), dialog_.top()), place);
    QVERIFY(rec.steps.isEmpty());
    // First the table in memory is compared, then, after the reload, what the database holds.
    QCOMPARE(logins_of_directory(), directory);
    // Nor the database: a fresh read finds the same accounts.
    store::load_comptes();
    QCOMPARE(logins_of_directory(), directory);
}

// The application object is created before the test object, which is needed because the test's
// members already set up windows.
QTEST_MAIN(ConfigcompteTest)
#include "tst_configcompte.moc"
