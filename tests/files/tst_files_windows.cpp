/*
 * Checks the FTP panel, the site dialog and the rename dialog as windows on a simulated screen:
 * their layout, where they come to rest and the order in which they close. A test first creates
 * its screen and drives, then loads forms, finds them by name in the toolkit's list and works them
 * with simulated mouse clicks. The forms come from accessors that return the same object while it
 * is loaded, so they are state shared between tests. For that reason init loads the toolbar before
 * every test and cleanup unloads all forms afterwards.
 */
#include "files/addftp.h"
#include "files/ftp.h"
#include "files/rename.h"
#include "mapped_drives.h"
#include "shell/window_stack.h"
#include "test_support.h"
#include "toolkit/controls.h"
#include "toolkit/screen.h"

#include <QAbstractButton>
#include <QtTest>

// The three windows of the files panel: their layouts, where the two dialogs
// stand when they have slid in, and how they close with the panel.
class FilesWindowsTest : public QObject {
    Q_OBJECT

    static constexpr int SW = 28800;
    // Together with SW this is the screen size in twips; at 15 twips to a pixel it makes 1920 by
    // 1080. The distances in placements_data count back from these two values.
    static constexpr int SH = 16200;
    // Loaded by init, so it is at the bottom of the window stack in every test. Its size enters
    // the expected places of the dialogs.
    test::StandIn toolbar_{QStringLiteral("base"), 2775, 255};
    // Stand-ins of the Login panel and of the configuration dialog.
    test::StandIn logguer_{QStringLiteral("logguer"), 2775, 7695, shell::slide_in_panel};
    test::StandIn configcompte_{QStringLiteral("configcompte"), 11055, 5910,
                                shell::slide_in_dialog};

    void press(const QString& window, const QString& button);

private Q_SLOTS:
    void init() { toolbar_.load(); }
    // Qt Test calls this after each data row, even a failed one, so that no form carries over to
    // the next. The test's own screen and drives are already destroyed by then.
    void cleanup() { tk::unload_all_forms(); }

    void windows_data();
    void windows();
    void layout_data();
    void layout();
    void panel_controls();
    void placements_data();
    void placements();
    void closing_the_panel_data();
    void closing_the_panel();
    void dialog_buttons_do_nothing();
};

// Searches the loaded forms only, so a form that was never loaded, or has been unloaded, gives a
// null pointer.
tk::Form* form(const QString& name) {
    for (int k = 0; k < tk::forms_count(); ++k)
        if (tk::forms_at(k)->name() == name)
            return tk::forms_at(k);
    return nullptr;
}

// A failed QVERIFY in here returns from this helper only. The failure is recorded, but the calling
// test goes on with its next line.
void FilesWindowsTest::press(const QString& window, const QString& button) {
    tk::Form* f = form(window);
    QVERIFY(f);
    // Asking for the common base class lets the same helper press push buttons and the Check1 box.
    auto* b = f->control<QAbstractButton>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

void FilesWindowsTest::windows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The sizes agree with layout_data plus a margin of 120: Frame2 ends at 3600 + 3735 = 7335,
    // which gives the width 7455, and Frame3 ends at 6960 + 1215 = 8175, which gives the height
    // 8295.
    QTest::newRow("FTP panel") << QStringLiteral("ftp") << QStringLiteral("FTP") << 7455 << 8295;
    QTest::newRow("site dialog") << QStringLiteral("addftp") << QStringLiteral("Add New FTP")
                                 << 3255 << 2895;
    QTest::newRow("rename dialog")
        << QStringLiteral("rename") << QStringLiteral("Rename") << 3270 << 495;
}

// Borderless tool windows without a task-bar entry, at their design sizes.
void FilesWindowsTest::windows() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(int, height);
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    // The panel is loaded first, since the dialogs take their places from the windows already
    // beneath them.
    files::ftp().load();
    files::addftp().load();
    files::rename_dialog().load();
    tk::Form* f = form(name);
    QVERIFY(f);
    QCOMPARE(f->caption(), caption);
    QCOMPARE(f->width(), width);
    QCOMPARE(f->height(), height);
    QVERIFY(f->visible());
    const Qt::WindowFlags flags = f->widget()->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    // The window type is a value spread over several bits, and Qt::Tool shares bits with
    // Qt::Dialog and Qt::Popup. It is therefore compared whole under the mask, while the frameless
    // hint is a single bit of its own.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
}

void FilesWindowsTest::layout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    // The position is relative to the parent named in the row, not to the window: lst_FILE at 120,
    // 240 lies inside Frame1.
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    const auto row = [](const char* w, const char* n, const char* k, const char* p,
                        const QString& text, QRect r) {
        // The row name joins window and control because control names repeat: Command1 and Text1,
        // for example, each occur in more than one window.
        QTest::addRow("%s %s", w, n)
            << QString::fromLatin1(w) << QString::fromLatin1(n) << QString::fromLatin1(k)
            << QString::fromLatin1(p) << text << r;
    };
    row("ftp", "Frame1", "QGroupBox", "ftp", QStringLiteral("Files->c:"), {120, 120, 3375, 6735});
    row("ftp", "lst_FILE", "QListWidget", "Frame1", {}, {120, 240, 3135, 5910});
    row("ftp", "drive", "QComboBox", "Frame1", {}, {120, 6240, 3135, 315});
    row("ftp", "Frame2", "QGroupBox", "ftp", QStringLiteral("FTP Files"), {3600, 120, 3735, 6735});
    row("ftp", "lst_FTP", "QListWidget", "Frame2", {}, {120, 240, 3495, 4350});
    row("ftp", "File", "QGroupBox", "Frame2", QStringLiteral("File / Fold"),
        {120, 4800, 3495, 615});
    row("ftp", "Command1", "QPushButton", "File", QStringLiteral("Delete"), {120, 240, 615, 255});
    row("ftp", "Command2", "QPushButton", "File", QStringLiteral("Rename"), {840, 240, 735, 255});
    row("ftp", "Command3", "QPushButton", "File", QStringLiteral("Cut"), {1680, 240, 375, 255});
    row("ftp", "Command4", "QPushButton", "File", QStringLiteral("Copy"), {2160, 240, 495, 255});
    row("ftp", "Command5", "QPushButton", "File", QStringLiteral("Paste"), {2760, 240, 615, 255});
    // Frame4 covers 120 to 3615 across and 5520 to 6615 down, so the next three controls lie
    // within its outline. Their parent is Frame2 all the same, which makes them its siblings, and
    // they must be stacked above it to receive the mouse.
    row("ftp", "Frame4", "QGroupBox", "Frame2", QStringLiteral("FTP"), {120, 5520, 3495, 1095});
    row("ftp", "cmb_selFTP", "QComboBox", "Frame2", {}, {240, 5760, 3255, 315});
    row("ftp", "btn_cfgFTP", "QPushButton", "Frame2", QStringLiteral("Add / Configure"),
        {240, 6240, 1815, 255});
    row("ftp", "btn_delFTP", "QPushButton", "Frame2", QStringLiteral("Delete"),
        {2160, 6240, 1335, 255});
    row("ftp", "Frame3", "QGroupBox", "ftp", QStringLiteral("State"), {120, 6960, 7215, 1215});
    // The line break at the end is part of the text and gives the box a second, empty line, which
    // panel_controls counts.
    row("ftp", "txt_state", "QPlainTextEdit", "Frame3", QStringLiteral("Text1\n"),
        {120, 240, 6975, 855});
    const char* labels[] = {"Login :", "Password :", "Adress :", "Port :", "Name :"};
    // Five label and field pairs, 480 apart. The last starts at 120 + 480 * 4 = 2040 and its field
    // ends at 2325, above the row of buttons at 2520.
    for (int k = 0; k < 5; ++k) {
        const int top = 120 + 480 * k;
        const QByteArray n = QByteArray::number(k + 1);
        row("addftp", ("Label" + n).constData(), "QLabel", "addftp", QString::fromLatin1(labels[k]),
            {120, top, 855, 255});
        // Each field starts out holding its own name, Text1 to Text5.
        row("addftp", ("Text" + n).constData(), "QLineEdit", "addftp",
            QStringLiteral("Text") + QString::fromLatin1(n), {960, top, 2175, 285});
    }
    row("addftp", "Check1", "QCheckBox", "addftp", QStringLiteral("Private"),
        {120, 2520, 855, 255});
    row("addftp", "btn_rplc", "QPushButton", "addftp", QStringLiteral("Replace"),
        {960, 2520, 735, 255});
    row("addftp", "Command1", "QPushButton", "addftp", QStringLiteral("Add"),
        {1800, 2520, 495, 255});
    row("addftp", "btn_cancel", "QPushButton", "addftp", QStringLiteral("Cancel"),
        {2400, 2520, 735, 255});
    row("rename", "Label1", "QLabel", "rename", QStringLiteral("New Name :"), {120, 120, 975, 255});
    row("rename", "Text1", "QLineEdit", "rename", QStringLiteral("Text1"), {1080, 120, 1455, 285});
    row("rename", "Command1", "QPushButton", "rename", QStringLiteral("Ok"), {2640, 120, 495, 255});
}

// Tries the widget classes that carry a text of their own; the button branch serves check boxes as
// well. Any other widget gives an empty string, which is what the rows for lists and combo boxes
// expect.
QString text_of(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    return {};
}

void FilesWindowsTest::layout() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    files::ftp().load();
    files::addftp().load();
    files::rename_dialog().load();
    QWidget* w = form(window)->control<QWidget>(name);
    QVERIFY(w);
    // inherits() accepts subclasses too, so a control may be a specialised version of the class in
    // the row. The message gives the actual class on failure.
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    // For controls directly on a window the expected parent is the window's name, so the form's
    // widget has to carry that as its object name.
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(text_of(w), text);
    // The four numbers are converted separately, so the expected width does not depend on how the
    // left edge was rounded.
    QCOMPARE(w->geometry(), QRect(tk::to_px(twips.x()), tk::to_px(twips.y()),
                                  tk::to_px(twips.width()), tk::to_px(twips.height())));
}

// What the panel's controls are beyond their places.
void FilesWindowsTest::panel_controls() {
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    files::ftp().load();
    files::Ftp& p = files::ftp();
    for (const QString& name : {QStringLiteral("lst_FILE"), QStringLiteral("lst_FTP")}) {
        auto* l = p.control<QListWidget>(name);
        // Wrapping with a top-to-bottom flow fills one column and then starts the next to its
        // right. The list therefore grows sideways, and no vertical scroll bar is needed.
        QVERIFY(l->isWrapping());
        QCOMPARE(l->flow(), QListView::TopToBottom);
        QCOMPARE(l->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Entries can be dragged out of either list, but nothing can be dropped into them.
        QCOMPARE(l->dragDropMode(), QAbstractItemView::DragOnly);
        QVERIFY(l->dragEnabled());
        QVERIFY(!l->acceptDrops());
        // The widget must not sort by itself, or it would replace the order in which the names
        // were added.
        QVERIFY(!l->isSortingEnabled());
        QCOMPARE(l->selectionMode(), QAbstractItemView::SingleSelection);
    }
    QCOMPARE(p.control<QListWidget>(QStringLiteral("lst_FTP"))->count(), 0);
    auto* sel = p.control<QComboBox>(QStringLiteral("cmb_selFTP"));
    QVERIFY(!sel->isEditable());
    QCOMPARE(sel->count(), 0);
    auto* drive = p.control<QComboBox>(QStringLiteral("drive"));
    QVERIFY(!drive->isEditable());
    // The fixture built without arguments provides two drives, c and d. Only the start of each
    // text is compared, because what follows the bracket is not fixed here.
    QCOMPARE(drive->count(), 2);
    QVERIFY(drive->itemText(0).startsWith(QStringLiteral("c: [")));
    QVERIFY(drive->itemText(1).startsWith(QStringLiteral("d: [")));
    auto* state = p.control<QPlainTextEdit>(QStringLiteral("txt_state"));
    QVERIFY(state->isReadOnly());
    QVERIFY(!state->isEnabled());
    // The design text "Text1\n" makes two blocks: the word and the empty line after the break.
    QCOMPARE(state->blockCount(), 2);
    QCOMPARE(state->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    files::addftp().load();
    // Text2 is the field beside the "Password :" label, so what is typed there must not be
    // readable.
    QCOMPARE(files::addftp().control<QLineEdit>(QStringLiteral("Text2"))->echoMode(),
             QLineEdit::Password);
}

void FilesWindowsTest::placements_data() {
    QTest::addColumn<QStringList>("steps"); // windows loaded, then buttons pressed
    QTest::addColumn<QString>("dialog");
    // The site dialog's distance is its own width, the widths of the two windows beneath it and
    // 20: above the panel that is 3255 + 7455 + 2775 + 20 = 13505. The rename dialog counts only
    // one window beneath it and 10: 3270 + 7455 + 10 = 10735.
    QTest::addColumn<int>("left"); // SW minus
    // In every row this is the dialog's height plus 385: 2895 + 385 = 3280 for the site dialog and
    // 495 + 385 = 880 for the rename dialog.
    QTest::addColumn<int>("top");  // SH minus
    QTest::newRow("site dialog above the FTP panel")
        << QStringList{QStringLiteral("ftp"), QStringLiteral("btn_cfgFTP")}
        << QStringLiteral("addftp") << 13505 << 3280;
    // There is no FTP panel here whose button could be pressed, so the dialog is loaded directly.
    // The widths beneath it are 11055 and 2775, hence 3255 + 11055 + 2775 + 20 = 17105.
    QTest::newRow("site dialog above the configuration dialog")
        << QStringList{QStringLiteral("logguer"), QStringLiteral("configcompte"),
                       QStringLiteral("addftp")}
        << QStringLiteral("addftp") << 17105 << 3280;
    QTest::newRow("rename dialog above the FTP panel")
        << QStringList{QStringLiteral("ftp"), QStringLiteral("Command2")}
        << QStringLiteral("rename") << 10735 << 880;
    QTest::newRow("rename dialog above the site dialog")
        << QStringList{QStringLiteral("ftp"), QStringLiteral("btn_cfgFTP"),
                       QStringLiteral("Command2")}
        << QStringLiteral("rename") << 6535 << 880;
    // Now the rename dialog and the panel are the two windows beneath: 3255 + 3270 + 7455 + 20 =
    // 14000. The order of opening thus changes where a dialog stands.
    QTest::newRow("site dialog above the rename dialog")
        << QStringList{QStringLiteral("ftp"), QStringLiteral("Command2"),
                       QStringLiteral("btn_cfgFTP")}
        << QStringLiteral("addftp") << 14000 << 3280;
}

void FilesWindowsTest::placements() {
    QFETCH(QStringList, steps);
    QFETCH(QString, dialog);
    QFETCH(int, left);
    QFETCH(int, top);
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    // The four window names are loaded directly; any other step is taken as the name of a button
    // on the FTP panel, which must be loaded by then.
    for (const QString& s : steps) {
        if (s == QStringLiteral("ftp"))
            files::ftp().load();
        else if (s == QStringLiteral("logguer"))
            logguer_.load();
        else if (s == QStringLiteral("configcompte"))
            configcompte_.load();
        else if (s == QStringLiteral("addftp"))
            files::addftp().load();
        else
            press(QStringLiteral("ftp"), s);
    }
    // The newest form is last in the toolkit's list, so this proves that the final step opened the
    // dialog under test.
    QCOMPARE(tk::forms_at(tk::forms_count() - 1)->name(), dialog);
    tk::Form* d = form(dialog);
    QVERIFY(d->visible());
    QCOMPARE(d->left(), SW - left);
    QCOMPARE(d->top(), SH - top);
}

void FilesWindowsTest::closing_the_panel_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("site dialog, then rename dialog")
        << QStringLiteral("btn_cfgFTP") << QStringLiteral("Command2");
    QTest::newRow("rename dialog, then site dialog")
        << QStringLiteral("Command2") << QStringLiteral("btn_cfgFTP");
}

// The toolbar closing the panel slides the newer dialog down first, then the
// older one, then the panel.
void FilesWindowsTest::closing_the_panel() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    files::ftp().load();
    press(QStringLiteral("ftp"), first);
    press(QStringLiteral("ftp"), second);
    // Maps the pressed button to the dialog it opens, so one test body serves both orders.
    const auto dialog_of = [](const QString& b) {
        return b == QStringLiteral("btn_cfgFTP") ? QStringLiteral("addftp")
                                                 : QStringLiteral("rename");
    };
    // The stack names run from the oldest window to the newest; closing must go through them
    // backwards and stop at the toolbar.
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("ftp"),
                                               dialog_of(first), dialog_of(second)}));
    // Created after the windows are open, so that it holds only the steps of closing.
    test::StepRecorder rec;
    shell::slide_out_panel();
    QStringList order;
    // A slide takes many steps, so runs of the same form are reduced to one name: rename, rename,
    // addftp, ftp, ftp becomes three entries. If two windows moved in turns, a name would appear
    // again and the comparison would fail.
    for (const test::step& s : rec.steps)
        if (order.isEmpty() || order.last() != s.form)
            order << s.form;
    QCOMPARE(order, (QStringList{dialog_of(second), dialog_of(first), QStringLiteral("ftp")}));
    QCOMPARE(test::stack_names(), QStringList{QStringLiteral("base")});
}

// The dialogs' own buttons change nothing, and pressing an opening button again
// keeps what was typed; a new opening shows the design texts again.
void FilesWindowsTest::dialog_buttons_do_nothing() {
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    files::ftp().load();
    press(QStringLiteral("ftp"), QStringLiteral("btn_cfgFTP"));
    press(QStringLiteral("ftp"), QStringLiteral("Command2"));
    auto* site_text = files::addftp().control<QLineEdit>(QStringLiteral("Text1"));
    auto* new_name = files::rename_dialog().control<QLineEdit>(QStringLiteral("Text1"));
    // The field still holds its design text, and typed keys would be added to it.
    site_text->clear();
    QTest::keyClicks(site_text, QStringLiteral("ftp.example.org"));
    new_name->clear();
    QTest::keyClicks(new_name, QStringLiteral("renamed"));
    // The stack and both positions are noted before any button is pressed, to be compared after
    // all the presses.
    const QStringList open = test::stack_names();
    const QPoint site_at(files::addftp().left(), files::addftp().top());
    const QPoint rename_at(files::rename_dialog().left(), files::rename_dialog().top());

    test::StepRecorder rec;
    // Check1 is pressed along with the buttons. It is the one control here that keeps a change,
    // and the check further down expects it to be still ticked.
    for (const QString& b : {QStringLiteral("btn_rplc"), QStringLiteral("Command1"),
                             QStringLiteral("btn_cancel"), QStringLiteral("Check1")})
        press(QStringLiteral("addftp"), b);
    press(QStringLiteral("rename"), QStringLiteral("Command1"));
    // Both dialogs are already open, so these presses must neither load them again nor move them.
    press(QStringLiteral("ftp"), QStringLiteral("btn_cfgFTP"));
    press(QStringLiteral("ftp"), QStringLiteral("Command2"));
    // An empty record shows that no window slid at all, which comparing the end positions alone
    // could not tell.
    QVERIFY(rec.steps.isEmpty());
    QCOMPARE(test::stack_names(), open);
    QCOMPARE(QPoint(files::addftp().left(), files::addftp().top()), site_at);
    QCOMPARE(QPoint(files::rename_dialog().left(), files::rename_dialog().top()), rename_at);
    QCOMPARE(site_text->text(), QStringLiteral("ftp.example.org"));
    QCOMPARE(new_name->text(), QStringLiteral("renamed"));
    QVERIFY(files::addftp().control<QCheckBox>(QStringLiteral("Check1"))->isChecked());

    // Closing the panel takes both dialogs with it, so the presses that follow are true new
    // openings.
    shell::slide_out_panel();
    files::ftp().load();
    press(QStringLiteral("ftp"), QStringLiteral("btn_cfgFTP"));
    press(QStringLiteral("ftp"), QStringLiteral("Command2"));
    // The controls are looked up again, because site_text and new_name belong to the earlier
    // opening and are not used after the panel has closed.
    QCOMPARE(files::addftp().control<QLineEdit>(QStringLiteral("Text1"))->text(),
             QStringLiteral("Text1"));
    QCOMPARE(files::rename_dialog().control<QLineEdit>(QStringLiteral("Text1"))->text(),
             QStringLiteral("Text1"));
    // The tick is gone as well: a new opening resets the box along with the texts.
    QVERIFY(!files::addftp().control<QCheckBox>(QStringLiteral("Check1"))->isChecked());
}

// Widgets need a full application object, which this macro creates before running the tests.
QTEST_MAIN(FilesWindowsTest)
#include "tst_files_windows.moc"
