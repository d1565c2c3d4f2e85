#include "test_support.h"
#include "toolkit/controls.h"

#include <QClipboard>
#include <QGroupBox>

#include <QtTest>
#include <memory>

// The control helpers: what a person sees of the controls they make.
class ControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void password_box_shows_stars_data();
    void password_box_shows_stars();
    void sorted_list_reads_in_order_data();
    void sorted_list_reads_in_order();
    void boxes_drop_control_characters_data();
    void boxes_drop_control_characters();
    void outside_text_is_drawn_visibly_data();
    void outside_text_is_drawn_visibly();
};

namespace {

QString u16(std::initializer_list<char16_t> units) {
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}

} // namespace

void ControlsTest::password_box_shows_stars_data() {
    QTest::addColumn<bool>("in_frame");
    QTest::newRow("on the window") << false;
    QTest::newRow("inside a frame") << true;
}

void ControlsTest::password_box_shows_stars() {
    QFETCH(bool, in_frame);
    QWidget window;
    QWidget* parent = in_frame ? tk::frame(&window, QStringLiteral("f"), QStringLiteral("F"),
                                           {120, 120, 2535, 1695})
                               : &window;
    QLineEdit* box =
        tk::text_box(parent, QStringLiteral("pwd"), QString(), {960, 600, 1455, 285}, true);
    window.show();
    QTest::keyClicks(box, QStringLiteral("s3cret"));
    QCOMPARE(box->displayText(), QStringLiteral("******"));
    // Nothing copies the password out.
    box->selectAll();
    box->copy();
    QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("s3cret")));
}

void ControlsTest::sorted_list_reads_in_order_data() {
    QTest::addColumn<bool>("one_by_one");
    QTest::newRow("rows added at once") << false;
    QTest::newRow("rows added one by one") << true;
}

// Case does not lead the order; a leading space comes first; two texts that
// differ only in case keep one order.
void ControlsTest::sorted_list_reads_in_order() {
    QFETCH(bool, one_by_one);
    QWidget window;
    auto* l = tk::list(&window, QStringLiteral("List"), {120, 240, 2295, 3765}, {.sorted = true});
    const QStringList rows = test::strings({"bob", "Zed", " Public", "anna", "Bob", "lst_cmpt"});
    if (one_by_one) {
        for (const QString& r : rows)
            tk::add_row(l, r);
    } else {
        tk::add_rows(l, rows);
    }
    QCOMPARE(tk::list_rows(l), test::strings({" Public", "anna", "Bob", "bob", "lst_cmpt", "Zed"}));
}

void ControlsTest::boxes_drop_control_characters_data() {
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    for (bool password : {false, true}) {
        const char* kind = password ? "password box" : "login box";
        QTest::addRow("%s: ESC and BEL", kind) << password
                                               << QStringLiteral("a\x1b]0;owned\x07"
                                                                 "b")
                                               << QStringLiteral("a]0;ownedb");
        QTest::addRow("%s: NUL, LF, CR, TAB", kind)
            << password << QString::fromUtf8("n\0u\nl\r\tl", 11) << QStringLiteral("null");
        QTest::addRow("%s: DEL and C1", kind)
            << password << u16({u'x', 0x7f, 0x85, 0x9b, u'y'}) << QStringLiteral("xy");
        QTest::addRow("%s: unpaired halves", kind)
            << password << u16({0xd83d, u'a', 0xde00, u'b', 0xd83d}) << QStringLiteral("ab");
        QTest::addRow("%s: pairs and accents stay", kind)
            << password << QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9")
            << QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9");
    }
}

// Typed or pasted, a box keeps no control character; the cursor stays after
// what was pasted.
void ControlsTest::boxes_drop_control_characters() {
    QFETCH(bool, password);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QWidget window;
    QLineEdit* box =
        tk::text_box(&window, QStringLiteral("box"), QString(), {960, 600, 1455, 285}, password);
    window.show();
    QTest::keyClicks(box, QStringLiteral("<>"));
    box->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(pasted);
    box->paste();
    QCOMPARE(box->text(), u'<' + kept + u'>');
    QCOMPARE(box->cursorPosition(), 1 + kept.size());
    box->clear();
    box->insert(pasted);
    QCOMPARE(box->text(), kept);
}

void ControlsTest::outside_text_is_drawn_visibly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("plain") << QStringLiteral("bob") << QStringLiteral("bob");
    QTest::newRow("ESC and BEL") << QStringLiteral("a\x1b[2Jb\x07")
                                 << QString::fromUtf8("a\xE2\x90\x9B[2Jb\xE2\x90\x87");
    QTest::newRow("NUL in the middle")
        << QString::fromUtf8("x\0y", 3) << QString::fromUtf8("x\xE2\x90\x80y");
    QTest::newRow("line break") << QStringLiteral("two\nrows")
                                << QString::fromUtf8("two\xE2\x90\x8Arows");
    QTest::newRow("right-to-left override")
        << QString::fromUtf8("evil\xE2\x80\xAEtxt.exe")
        << QString::fromUtf8("evil\xE2\x9F\xA8U+202E\xE2\x9F\xA9txt.exe");
    QTest::newRow("isolate and byte-order mark")
        << u16({0x2067, u'a', 0xfeff})
        << QString::fromUtf8("\xE2\x9F\xA8U+2067\xE2\x9F\xA9"
                             "a"
                             "\xE2\x9F\xA8U+FEFF\xE2\x9F\xA9");
    QTest::newRow("rich text is plain")
        << QStringLiteral("<b>bold</b>") << QStringLiteral("<b>bold</b>");
}

// A label, a frame's caption, a list row and a drop-down list holding outside
// text look exactly like the same controls holding its visible form, and still
// hold the text.
void ControlsTest::outside_text_is_drawn_visibly() {
    QFETCH(QString, text);
    QFETCH(QString, drawn);
    const auto make = [](const QString& t) {
        auto* w = new QWidget;
        w->resize(600, 300);
        auto* l = tk::label(w, QStringLiteral("lbl_AA"), t, {120, 120, 5000, 375});
        tk::set_label_font(l, QStringLiteral("DejaVu Sans"), 9.75, true);
        tk::frame(w, QStringLiteral("Frame1"), t, {120, 600, 5000, 600});
        auto* list = tk::list(w, QStringLiteral("List"), {120, 1320, 5000, 1500}, {.sorted = true});
        tk::add_rows(list, {t, QStringLiteral("next row")});
        tk::combo(w, QStringLiteral("drive"), {}, {120, 3000, 5000, 315}, false)->addItem(t);
        return w;
    };
    // Neither is shown, so neither is the active window and both look alike.
    std::unique_ptr<QWidget> raw(make(text)), shown(make(drawn));
    QCOMPARE(raw->grab().toImage(), shown->grab().toImage());
    QCOMPARE(raw->findChild<QLabel*>()->text(), text);
    QCOMPARE(raw->findChild<QGroupBox*>()->title(), text);
    QVERIFY(tk::list_rows(raw->findChild<QListWidget*>()).contains(text));
    QCOMPARE(raw->findChild<QComboBox*>()->currentText(), text);
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
