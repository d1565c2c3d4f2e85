#include "test_support.h"
#include "toolkit/controls.h"
#include "toolkit/text_list.h"
#include "toolkit/text_order.h"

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
    void frame_line_runs_through_its_caption_data();
    void frame_line_runs_through_its_caption();
    void frame_caption_marks_no_shortcut();
    void sorted_list_reads_in_order_data();
    void sorted_list_reads_in_order();
    void sort_texts_is_the_rows_order_data();
    void sort_texts_is_the_rows_order();
    void refilled_list_data();
    void refilled_list();
    void text_list_is_a_list_box_data();
    void text_list_is_a_list_box();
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

void ControlsTest::frame_line_runs_through_its_caption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("short") << QStringLiteral("FTP") << true;
    QTest::newRow("words") << QStringLiteral("Search Option") << true;
    QTest::newRow("odd widths") << QStringLiteral("Informations") << true;
    QTest::newRow("disabled") << QStringLiteral("Adress Book") << false;
    QTest::newRow("no caption") << QString() << true;
    QTest::newRow("longer than the frame")
        << QStringLiteral("c: [/home/somebody/a folder with a long name/and deeper]") << true;
}

// A frame looks as the windows were laid out with: a line a pixel wide, round
// at the corners, through the middle of the caption, which stands 8 pixels in
// on a gap of its own, as this style sheet draws a group box.
void ControlsTest::frame_line_runs_through_its_caption() {
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QWidget ours, designed;
    for (QWidget* w : {&ours, &designed})
        w->resize(300, 120);
    QGroupBox* frame = tk::frame(&ours, QStringLiteral("Frame1"), caption, {75, 75, 3000, 1500});
    auto* sheet = new QGroupBox(caption, &designed);
    sheet->setGeometry(frame->geometry());
    sheet->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
    frame->setEnabled(enabled);
    sheet->setEnabled(enabled);
    const QImage a = ours.grab().toImage(), b = designed.grab().toImage();
    QCOMPARE(a, b);
    // Not a blank picture: the line is there.
    QVERIFY(a.pixel(frame->geometry().bottomLeft() + QPoint(10, 0)) != a.pixel(2, 2));
}

// A caption holding an "&" (a folder's name) takes no key: Alt and the letter
// after it leave the keyboard where it was.
void ControlsTest::frame_caption_marks_no_shortcut() {
    QWidget window;
    QLineEdit* outside = tk::text_box(&window, QStringLiteral("a"), {}, {120, 120, 1455, 285});
    QGroupBox* frame =
        tk::frame(&window, QStringLiteral("f"), QStringLiteral("c: [/R&D]"), {120, 600, 2535, 900});
    QLineEdit* inside = tk::text_box(frame, QStringLiteral("b"), {}, {120, 300, 1455, 285});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    outside->setFocus();
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    QVERIFY(outside->hasFocus());
    QVERIFY(!inside->hasFocus());
    QCOMPARE(frame->title(), QStringLiteral("c: [/R&D]"));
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

// Many texts alike over their first units, shorter and longer, with nuls and
// both cases: the long sorts go eight units at a time.
QStringList many_alike() {
    QStringList out;
    for (int k = 0; k < 400; ++k) {
        QString t = QStringLiteral("ACCOUNT-account-").left(4 + k % 13);
        if (k % 2)
            t = t.toLower();
        t += QString::number(k % 41).repeated(1 + k % 3);
        if (k % 7 == 0)
            t += QChar(0);
        if (k % 11 == 0)
            t += QStringLiteral("\u00e9");
        out << t;
    }
    out << QString() << QStringLiteral("ACCO") << QString(QChar(0));
    return out;
}

void ControlsTest::sort_texts_is_the_rows_order_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("case, then codes") << test::strings({"b", "_x", "B", "a", "A1", "a", " z"});
    QTest::newRow("beyond ASCII") << QStringList{
        u"\u00e9t\u00e9"_qs, u"\u00c9t\u00e9"_qs, u"eta"_qs, u"\u00b5"_qs, u"\u039c"_qs,
        u"\u03bc"_qs,        u"\u00df"_qs,        u"ss"_qs,  u"\u0130"_qs, u"i"_qs};
    QTest::newRow("many alike") << many_alike();
    QTest::newRow("many alike, a surrogate among them")
        << many_alike() + QStringList{QStringLiteral("acc\U0001F600"), QStringLiteral("ACCOU")};
    QTest::newRow("surrogate pairs among others") << QStringList{
        u"\U00010428x"_qs,      u"\U00010400x"_qs, u"\U00010400"_qs, u"\uffff"_qs,
        QString(QChar(0xd800)), u"a\U0001F600"_qs, u"A"_qs,          u"\U0001F600"_qs};
}

// Sorting texts once gives the order in which a sorted list places rows one
// by one.
void ControlsTest::sort_texts_is_the_rows_order() {
    QFETCH(QStringList, texts);
    QStringList by_pairs = texts;
    std::stable_sort(by_pairs.begin(), by_pairs.end(), tk::text_less);
    QStringList once = texts;
    tk::sort_texts(once);
    QCOMPARE(once, by_pairs);
    QWidget window;
    auto* l = tk::list(&window, QStringLiteral("List"), {120, 240, 2295, 3765}, {.sorted = true});
    for (const QString& t : texts)
        tk::add_row(l, t);
    QCOMPARE(tk::list_rows(l), once);
    // A TextList puts them in the same order, one by one or all at once.
    auto* one_by_one =
        tk::text_list(&window, QStringLiteral("Text"), {0, 0, 900, 900}, {.sorted = true});
    for (const QString& t : texts)
        tk::add_row(one_by_one, t);
    QCOMPARE(tk::list_rows(one_by_one), once);
    auto* at_once =
        tk::text_list(&window, QStringLiteral("Texts"), {0, 0, 900, 900}, {.sorted = true});
    tk::set_rows(at_once, texts);
    QCOMPARE(tk::list_rows(at_once), once);
}

void ControlsTest::refilled_list_data() {
    QTest::addColumn<int>("before"); // rows in the list before the refill
    QTest::addColumn<int>("after");
    QTest::newRow("as many rows") << 50 << 50;
    QTest::newRow("more rows") << 3 << 40;
    QTest::newRow("a few rows fewer") << 40 << 30;
    QTest::newRow("far fewer rows") << 40 << 2;
    QTest::newRow("emptied") << 5 << 0;
}

// A refilled sorted list holds exactly the new rows in order, with nothing
// selected, and a row added afterwards still finds its place.
void ControlsTest::refilled_list() {
    QFETCH(int, before);
    QFETCH(int, after);
    QWidget window;
    auto* l = tk::list(&window, QStringLiteral("List"), {120, 240, 2295, 3765},
                       {.sorted = true, .extended_selection = true});
    window.show();
    QStringList old, rows;
    for (int k = 0; k < before; ++k)
        old << QStringLiteral("Old %1").arg(before - k);
    for (int k = 0; k < after; ++k)
        rows << QStringLiteral("%1 new").arg(QChar(u'a' + k % 26)) + QString::number(k);
    tk::set_rows(l, old);
    if (before > 0)
        l->item(before - 1)->setSelected(true);
    tk::set_rows(l, rows);
    QStringList sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), tk::text_less);
    QCOMPARE(tk::list_rows(l), sorted);
    QVERIFY(l->selectedItems().isEmpty());
    QCOMPARE(l->currentRow(), -1);
    tk::add_row(l, QStringLiteral("B middle"));
    sorted.insert(
        std::lower_bound(sorted.begin(), sorted.end(), QStringLiteral("B middle"), tk::text_less) -
            sorted.begin(),
        QStringLiteral("B middle"));
    QCOMPARE(tk::list_rows(l), sorted);
    // Indented rows read as their spaces and text.
    const QStringList names{QStringLiteral("x"), QStringLiteral("y")};
    auto* plain = tk::list(&window, QStringLiteral("Plain"), {0, 0, 900, 900});
    tk::set_rows(plain, names, 1, 2, 4);
    QCOMPARE(tk::list_rows(plain), (QStringList{QStringLiteral("  x"), QStringLiteral("    y")}));
}

void ControlsTest::text_list_is_a_list_box_data() {
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QStringList>("rows");
    const QStringList logins = test::strings(
        {"zoe", "lst", " Guest", "Bob", "bob", "anna", "a\x1b[2Jb", "lst_cmpt", "Zed", "marc"});
    QTest::newRow("sorted, one row selectable") << true << false << logins;
    QTest::newRow("sorted, many alike") << true << false << many_alike();
    QTest::newRow("in the order given, several selectable") << false << true << logins;
}

// A TextList holds the rows a list box of the same options holds, in the same
// order, looks the same, selects the same rows for the same clicks, and is
// emptied of its selection by a refill.
void ControlsTest::text_list_is_a_list_box() {
    QFETCH(bool, sorted);
    QFETCH(bool, extended);
    QFETCH(QStringList, rows);
    const tk::list_options o{.sorted = sorted, .extended_selection = extended};
    const tk::twips_rect place{120, 240, 2295, 3765};
    QWidget box_window, text_window;
    for (QWidget* w : {&box_window, &text_window})
        w->resize(400, 320);
    auto* box = tk::list(&box_window, QStringLiteral("List"), place, o);
    auto* text = tk::text_list(&text_window, QStringLiteral("List"), place, o);
    const auto same = [&] {
        QCOMPARE(tk::list_rows(text), tk::list_rows(box));
        QCOMPARE(text->count(), box->count());
        for (int k = 0; k < box->count(); ++k)
            QVERIFY2(text->row_selected(k) == box->item(k)->isSelected(),
                     qPrintable(box->item(k)->text()));
        QCOMPARE(text->current_row(), box->currentRow());
        QCOMPARE(text_window.grab().toImage(), box_window.grab().toImage());
    };
    // A design row, the rows sorted in with it at once, then one more.
    const QString design = QStringLiteral("lst_cmpt"), later = QStringLiteral("B middle");
    tk::add_row(box, design);
    tk::add_row(text, design);
    tk::set_rows(box, tk::list_rows(box) + rows);
    tk::set_rows(text, tk::list_rows(text) + rows);
    tk::add_row(box, later);
    tk::add_row(text, later);
    same();
    QCOMPARE(tk::list_rows(text).size(), rows.size() + 2);

    // A click on one row, then a shift-click on another.
    const auto click = [](QListView* l, int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, keys,
                          l->visualRect(l->model()->index(row, 0)).center());
    };
    for (QListView* l : std::initializer_list<QListView*>{box, text}) {
        click(l, 2, {});
        click(l, 5, Qt::ShiftModifier);
    }
    QVERIFY(text->row_selected(5));
    QCOMPARE(text->row_selected(3), extended);
    same();

    // Refilled: the new rows only, nothing selected, no current row.
    rows.removeAt(1);
    tk::set_rows(box, rows);
    tk::set_rows(text, rows);
    same();
    QCOMPARE(text->current_row(), -1);
    QVERIFY(!text->row_selected(0));
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
