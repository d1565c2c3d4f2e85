/*
 * Drives the address book panel with simulated clicks and key presses and reads its widgets back.
 * Each data row starts from a newly loaded panel: init loads the toolbar and then the panel, and
 * cleanup unloads every form, so nothing typed or ticked reaches the next row. Two tables hold
 * what is expected: layout describes the panel as it opens, and search_controls gives both the set
 * and the order of the controls that the search box switches. Controls are looked up by name, so
 * the names here must match the panel's.
 */
#include "book/carnet.h"
#include "shell/window_stack.h"
#include "test_support.h"
#include "toolkit/screen.h"
#include "window_state.h"

#include <QtTest>

using test::StandIn;

namespace {

// The search box and the nine options, in the order the Search box switches them.
const QStringList search_controls = {QStringLiteral("txt_search"), QStringLiteral("rdo_FRN"),
                                     QStringLiteral("rdo_LSN"),    QStringLiteral("rdo_ADR"),
                                     QStringLiteral("rdo_ZPC"),    QStringLiteral("rdo_CTY"),
                                     QStringLiteral("rdo_PHN"),    QStringLiteral("rdo_EML"),
                                     QStringLiteral("rdo_FAX"),    QStringLiteral("rdo_SIT")};

// Records, in order, the controls whose enabled state changes.
class EnabledOrder : public QObject {
public:
    // Object names rather than pointers, so that the list can be compared directly with
    // search_controls. It grows until a test clears it.
    QStringList changed;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange)
            changed << o->objectName();
        // The event goes on to its widget; returning true would swallow it and change the
        // behaviour being watched.
        return false;
    }
};

// One control of the panel's design.
struct design {
    const char* name;
    const char* kind; // Qt class
    // Object name of the direct parent. The two outer frames have "carnet", the panel itself; the
    // others sit inside a frame.
    const char* parent;
    const char* text;
    // In twips, counted from the parent's corner, not the panel's: txt_search at 120, 240 is
    // inside Frame3, which is itself at 240, 5520 inside Frame1.
    int left, top, width, height;
    // What isEnabled() reports, which is also false under a disabled parent. Frame3 therefore has
    // to be enabled while the controls in it are not.
    bool enabled;
};

const design layout[] = {
    {"Frame1", "QGroupBox", "carnet", "Informations", 120, 120, 3975, 7455, true},
    {"Label1", "QLabel", "Frame1", "First Name :", 120, 360, 855, 255, true},
    {"txt_fname", "QLineEdit", "Frame1", "Text1", 1080, 360, 2775, 285, true},
    {"Label2", "QLabel", "Frame1", "Last Name :", 120, 840, 855, 255, true},
    {"txt_lname", "QLineEdit", "Frame1", "Text2", 1080, 840, 2775, 285, true},
    {"Label3", "QLabel", "Frame1", "Address :", 120, 1320, 855, 255, true},
    {"txt_adr", "QLineEdit", "Frame1", "Text3", 1080, 1320, 2775, 285, true},
    {"Label4", "QLabel", "Frame1", "Zip Code :", 120, 1800, 855, 255, true},
    {"txt_cp", "QLineEdit", "Frame1", "Text4", 1080, 1800, 2775, 285, true},
    {"Label5", "QLabel", "Frame1", "City :", 120, 2280, 855, 255, true},
    {"txt_ville", "QLineEdit", "Frame1", "Text5", 1080, 2280, 2775, 285, true},
    {"Label6", "QLabel", "Frame1", "Phone :", 120, 2760, 855, 255, true},
    {"cmb_phone", "QComboBox", "Frame1", "Combo1", 1080, 2760, 2775, 315, true},
    {"Label8", "QLabel", "Frame1", "Fax :", 120, 3240, 855, 255, true},
    {"cmb_fax", "QComboBox", "Frame1", "Combo4", 1080, 3240, 2775, 315, true},
    {"Label7", "QLabel", "Frame1", "E-Mail :", 120, 3720, 855, 255, true},
    {"cmb_mail", "QComboBox", "Frame1", "Combo2", 1080, 3720, 2775, 315, true},
    {"Label9", "QLabel", "Frame1", "Site :", 120, 4200, 855, 255, true},
    {"cmb_site", "QComboBox", "Frame1", "Combo1", 1080, 4200, 2775, 315, true},
    {"cmb_num", "QComboBox", "Frame1", "", 120, 4680, 3735, 315, true},
    {"chk_search", "QCheckBox", "Frame1", "Search", 2880, 5160, 855, 255, true},
    {"Frame3", "QGroupBox", "Frame1", "Search Option", 240, 5520, 3495, 1695, true},
    {"txt_search", "QLineEdit", "Frame3", "Text1", 120, 240, 3255, 285, false},
    {"rdo_FRN", "QRadioButton", "Frame3", "First Name", 120, 600, 1095, 255, false},
    {"rdo_LSN", "QRadioButton", "Frame3", "Last Name", 120, 960, 1095, 255, false},
    {"rdo_ADR", "QRadioButton", "Frame3", "Adress", 120, 1320, 1095, 255, false},
    {"rdo_ZPC", "QRadioButton", "Frame3", "Zip Code", 1320, 600, 975, 255, false},
    {"rdo_CTY", "QRadioButton", "Frame3", "City", 1320, 960, 975, 255, false},
    {"rdo_PHN", "QRadioButton", "Frame3", "Phone", 1320, 1320, 855, 255, false},
    {"rdo_EML", "QRadioButton", "Frame3", "E-Mail", 2520, 600, 855, 255, false},
    {"rdo_FAX", "QRadioButton", "Frame3", "Fax", 2520, 960, 855, 255, false},
    {"rdo_SIT", "QRadioButton", "Frame3", "Site", 2520, 1320, 855, 255, false},
    {"Frame2", "QGroupBox", "carnet", "Configuration", 120, 7680, 3975, 855, true},
    {"cmd_save", "QPushButton", "Frame2", "Save", 120, 360, 735, 255, true},
    {"cmd_new", "QPushButton", "Frame2", "New", 960, 360, 855, 255, true},
    {"cmd_del", "QPushButton", "Frame2", "Delete", 1920, 360, 855, 255, true},
    {"chk_prv", "QCheckBox", "Frame2", "Private", 3000, 360, 855, 255, true},
};

// Each kind of widget keeps its text under a different getter. A widget of no listed kind gives an
// empty string, which fails the comparison unless the table expects an empty text.
QString shown_text(const QWidget* w) {
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    // An editable box gives the text of its edit field, so it can show "Combo1" without having any
    // item; cmb_num is not editable and, being empty, gives an empty text.
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    // The common base of push buttons, check boxes and radio buttons.
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return {};
}

} // namespace

// The Address Book panel, with its real widgets, above a stand-in toolbar.
class CarnetTest : public QObject {
    Q_OBJECT

    static constexpr int SW = 28800;
    static constexpr int SH = 16200;
    // Members are built in the order they are declared, so the test screen is there before the
    // toolbar and before the panel is first asked for.
    test::TestScreen screen_{SW, SH};
    StandIn toolbar_{QStringLiteral("base"), 2775, 255, {}, tk::window_kind::toolbar};
    // One panel object serves the whole run; the tests load and unload it rather than making a new
    // one.
    book::Carnet& carnet_ = book::carnet();

    template <class T> T* get(const QString& name) { return carnet_.control<T>(name); }
    void click(const QString& name) {
        auto* w = get<QWidget>(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }
    void check_search_enabled(bool enabled, const QString& text, const QString& option);

private Q_SLOTS:
    void init();
    void cleanup() { tk::unload_all_forms(); }

    void design_state_data();
    void design_state();
    void search_switch_keeps_text_and_option_data();
    void search_switch_keeps_text_and_option();
    void grayed_search_box_switches_off();
    void controls_without_behaviour_change_nothing_data();
    void controls_without_behaviour_change_nothing();
};

void CarnetTest::init() {
    // The toolbar goes first because design_state expects the stack to read "base", then "carnet".
    toolbar_.load();
    carnet_.load();
}

// Checks the whole search group in one go: all its controls share one enabled state, the box holds
// the text, and the named option is the only one chosen.
void CarnetTest::check_search_enabled(bool enabled, const QString& text, const QString& option) {
    for (const QString& name : search_controls)
        QVERIFY2(get<QWidget>(name)->isEnabled() == enabled, qPrintable(name));
    QCOMPARE(get<QLineEdit>(QStringLiteral("txt_search"))->text(), text);
    // mid(1) skips txt_search, the first name, which is no radio button. Comparing with name ==
    // option also proves that the other options are off.
    for (const QString& name : search_controls.mid(1))
        QVERIFY2(get<QRadioButton>(name)->isChecked() == (name == option), qPrintable(name));
    // The switch touches the ten controls only.
    QVERIFY(get<QWidget>(QStringLiteral("Frame3"))->isEnabled());
    QVERIFY(get<QWidget>(QStringLiteral("chk_search"))->isEnabled());
    QVERIFY(get<QWidget>(QStringLiteral("txt_fname"))->isEnabled());
}

void CarnetTest::design_state_data() {
    // Both rows run the same checks, so a panel opened a second time must look exactly like one
    // opened for the first time.
    QTest::addColumn<bool>("reopened");
    QTest::newRow("first opening") << false;
    QTest::newRow("reopened after typing and choosing") << true;
}

void CarnetTest::design_state() {
    QFETCH(bool, reopened);
    if (reopened) {
        // Change what a user can change, then close and open the panel again.
        QTest::keyClicks(get<QLineEdit>(QStringLiteral("txt_fname")), QStringLiteral("Ann"));
        QTest::keyClicks(get<QComboBox>(QStringLiteral("cmb_phone")), QStringLiteral("0123"));
        // The search has to be on before the next two steps: its options and text box start
        // disabled, and a disabled widget ignores clicks and keys.
        click(QStringLiteral("chk_search"));
        click(QStringLiteral("rdo_CTY"));
        QTest::keyClicks(get<QLineEdit>(QStringLiteral("txt_search")), QStringLiteral("Lyon"));
        click(QStringLiteral("chk_prv"));
        // Proves that the changes took hold; otherwise the reopened panel could pass without ever
        // having differed from its design.
        QVERIFY(get<QRadioButton>(QStringLiteral("rdo_CTY"))->isChecked());
        shell::slide_out_panel();
        // Checked without waiting, so the panel must already be unloaded when slide_out_panel
        // returns. The load that follows is then a real second opening.
        QVERIFY(!carnet_.loaded());
        carnet_.load();
    }

    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("carnet")}));
    QCOMPARE(carnet_.caption(), QStringLiteral("Address Book"));
    QCOMPARE(carnet_.width(), 4215);
    QCOMPARE(carnet_.height(), 8655);
    // 28800 - 4200 = 24600, and with the width of 4215 the right edge falls at 28815, 15 twips
    // past the edge of the screen.
    QCOMPARE(carnet_.left(), SW - 4200);
    // 16200 - 9055 = 7145, and with the height of 8655 the bottom edge falls at 15800, 400 twips
    // above the bottom of the screen.
    QCOMPARE(carnet_.top(), SH - 9055);
    QVERIFY(carnet_.visible());

    for (const design& d : layout) {
        const QString name = QLatin1String(d.name);
        auto* w = get<QWidget>(name);
        QVERIFY2(w, d.name);
        // Accepts classes derived from the named one too, so a control may be a subclass of the Qt
        // widget.
        QVERIFY2(w->inherits(d.kind), d.name);
        QCOMPARE(w->parentWidget()->objectName(), QLatin1String(d.parent));
        QCOMPARE(shown_text(w), QLatin1String(d.text));
        // Each of the four numbers is converted by itself, so the width is rounded on its own and
        // not taken from two rounded edges.
        QCOMPARE(w->geometry(), QRect(tk::to_px(d.left), tk::to_px(d.top), tk::to_px(d.width),
                                      tk::to_px(d.height)));
        QVERIFY2(w->isEnabled() == d.enabled, d.name);
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            QCOMPARE(c->isEditable(), name != QStringLiteral("cmb_num"));
            // No box has items at opening, whatever text its edit field shows.
            QCOMPARE(c->count(), 0);
        }
    }
    check_search_enabled(false, QStringLiteral("Text1"), QStringLiteral("rdo_FRN"));
    QVERIFY(!get<QCheckBox>(QStringLiteral("chk_search"))->isChecked());
    QVERIFY(!get<QCheckBox>(QStringLiteral("chk_prv"))->isChecked());
}

// The first row clicks the option that is already chosen and types nothing, so the state must stay
// that of the design; the others change both option and text.
void CarnetTest::search_switch_keeps_text_and_option_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("typed");
    QTest::newRow("design option and text") << QStringLiteral("rdo_FRN") << QString();
    QTest::newRow("Site chosen, name typed")
        << QStringLiteral("rdo_SIT") << QStringLiteral("Dupont");
    QTest::newRow("City chosen, name typed")
        << QStringLiteral("rdo_CTY") << QStringLiteral("Paris");
}

void CarnetTest::search_switch_keeps_text_and_option() {
    QFETCH(QString, option);
    QFETCH(QString, typed);
    // Outlives every click below. Qt drops a destroyed filter from the widgets it watches, so
    // nothing has to be removed at the end.
    EnabledOrder order;
    for (const QString& name : search_controls)
        get<QWidget>(name)->installEventFilter(&order);
    auto* box = get<QCheckBox>(QStringLiteral("chk_search"));

    click(QStringLiteral("chk_search"));
    QVERIFY(box->isChecked());
    // Comparing whole lists demands that each control changes exactly once and in this order; a
    // control switched twice would fail as well.
    QCOMPARE(order.changed, search_controls);
    check_search_enabled(true, QStringLiteral("Text1"), QStringLiteral("rdo_FRN"));

    // Choose and type while the search is on.
    click(option);
    // Typing adds to the text already in the box: "Paris" gives "Text1Paris", and an empty string
    // leaves "Text1".
    const QString text = QStringLiteral("Text1") + typed;
    QTest::keyClicks(get<QLineEdit>(QStringLiteral("txt_search")), typed);
    check_search_enabled(true, text, option);

    // Forgets the changes of the first click, so that the next comparison sees those of one click
    // alone.
    order.changed.clear();
    click(QStringLiteral("chk_search"));
    QVERIFY(!box->isChecked());
    // Switching off goes through the controls in the same order as switching on, not in reverse.
    QCOMPARE(order.changed, search_controls);
    check_search_enabled(false, text, option);

    order.changed.clear();
    click(QStringLiteral("chk_search"));
    QCOMPARE(order.changed, search_controls);
    // After going off and on again, the choice and the typed text are still there; the switch must
    // not put the design's values back.
    check_search_enabled(true, text, option);
}

void CarnetTest::grayed_search_box_switches_off() {
    // Only a ticked box switches on: a grayed box, as a three-state box reaches
    // it after one click, leaves the search off.
    auto* box = get<QCheckBox>(QStringLiteral("chk_search"));
    // With three states, clicks lead from unticked to grayed, to ticked and back to unticked; the
    // three clicks below go once round.
    box->setTristate(true);
    click(QStringLiteral("chk_search"));
    // The state itself is compared because isChecked() is true for a grayed box as well.
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    check_search_enabled(false, QStringLiteral("Text1"), QStringLiteral("rdo_FRN"));
    click(QStringLiteral("chk_search"));
    QCOMPARE(box->checkState(), Qt::Checked);
    check_search_enabled(true, QStringLiteral("Text1"), QStringLiteral("rdo_FRN"));
    click(QStringLiteral("chk_search"));
    QCOMPARE(box->checkState(), Qt::Unchecked);
    check_search_enabled(false, QStringLiteral("Text1"), QStringLiteral("rdo_FRN"));
}

void CarnetTest::controls_without_behaviour_change_nothing_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("search_on");
    // Each control gets two rows, one with the search off and one with it on, since the search
    // group is part of the state that must not move.
    for (const char* name : {"cmd_save", "cmd_new", "cmd_del", "chk_prv"}) {
        QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
        QTest::addRow("%s, search on", name) << QString::fromLatin1(name) << true;
    }
}

void CarnetTest::controls_without_behaviour_change_nothing() {
    QFETCH(QString, control);
    QFETCH(bool, search_on);
    if (search_on)
        click(QStringLiteral("chk_search"));
    // Taken after the search is switched on, so that the switch is not counted as an effect of the
    // control under test.
    const QStringList before = test::window_state(carnet_.widget(), control);
    const QStringList stack = test::stack_names();
    const QPoint place(carnet_.left(), carnet_.top());

    click(control);
    // The push buttons have no tick to look at; for chk_prv this shows that the click really
    // arrived.
    if (auto* box = get<QCheckBox>(control))
        QVERIFY(box->isChecked());

    QCOMPARE(test::window_state(carnet_.widget(), control), before);
    // An unchanged stack means that the click neither opened nor closed a window.
    QCOMPARE(test::stack_names(), stack);
    QCOMPARE(QPoint(carnet_.left(), carnet_.top()), place);
}

QTEST_MAIN(CarnetTest)
#include "tst_carnet.moc"
