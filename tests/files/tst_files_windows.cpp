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

using namespace Qt::StringLiterals;

// The three windows of the files panel: their layouts, where the two dialogs
// stand when they have slid in, and how they close with the panel.
class FilesWindowsTest : public QObject {
    Q_OBJECT

    static constexpr int SW = 28800;
    static constexpr int SH = 16200;
    test::StandIn toolbar_{u"base"_s, 2775, 255};
    // Stand-ins of the Login panel and of the configuration dialog.
    test::StandIn logguer_{u"logguer"_s, 2775, 7695, shell::slide_in_panel};
    test::StandIn configcompte_{u"configcompte"_s, 11055, 5910, shell::slide_in_dialog};

    void press(const QString& window, const QString& button);

private Q_SLOTS:
    void init() { toolbar_.load(); }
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

tk::Form* form(const QString& name) {
    for (int k = 0; k < tk::forms_count(); ++k)
        if (tk::forms_at(k)->name() == name)
            return tk::forms_at(k);
    return nullptr;
}

void FilesWindowsTest::press(const QString& window, const QString& button) {
    tk::Form* f = form(window);
    QVERIFY(f);
    auto* b = f->control<QAbstractButton>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

void FilesWindowsTest::windows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("FTP panel") << u"ftp"_s << u"FTP"_s << 7455 << 8295;
    QTest::newRow("site dialog") << u"addftp"_s << u"Add New FTP"_s << 3255 << 2895;
    QTest::newRow("rename dialog") << u"rename"_s << u"Rename"_s << 3270 << 495;
}

// Borderless tool windows without a task-bar entry, at their design sizes.
void FilesWindowsTest::windows() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(int, height);
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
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
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
}

void FilesWindowsTest::layout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    const auto row = [](const char* w, const char* n, const char* k, const char* p,
                        const QString& text, QRect r) {
        QTest::addRow("%s %s", w, n)
            << QString::fromLatin1(w) << QString::fromLatin1(n) << QString::fromLatin1(k)
            << QString::fromLatin1(p) << text << r;
    };
    row("ftp", "Frame1", "QGroupBox", "ftp", u"Files->c:"_s, {120, 120, 3375, 6735});
    row("ftp", "lst_FILE", "QListWidget", "Frame1", {}, {120, 240, 3135, 5910});
    row("ftp", "drive", "QComboBox", "Frame1", {}, {120, 6240, 3135, 315});
    row("ftp", "Frame2", "QGroupBox", "ftp", u"FTP Files"_s, {3600, 120, 3735, 6735});
    row("ftp", "lst_FTP", "QListWidget", "Frame2", {}, {120, 240, 3495, 4350});
    row("ftp", "File", "QGroupBox", "Frame2", u"File / Fold"_s, {120, 4800, 3495, 615});
    row("ftp", "Command1", "QPushButton", "File", u"Delete"_s, {120, 240, 615, 255});
    row("ftp", "Command2", "QPushButton", "File", u"Rename"_s, {840, 240, 735, 255});
    row("ftp", "Command3", "QPushButton", "File", u"Cut"_s, {1680, 240, 375, 255});
    row("ftp", "Command4", "QPushButton", "File", u"Copy"_s, {2160, 240, 495, 255});
    row("ftp", "Command5", "QPushButton", "File", u"Paste"_s, {2760, 240, 615, 255});
    row("ftp", "Frame4", "QGroupBox", "Frame2", u"FTP"_s, {120, 5520, 3495, 1095});
    row("ftp", "cmb_selFTP", "QComboBox", "Frame2", {}, {240, 5760, 3255, 315});
    row("ftp", "btn_cfgFTP", "QPushButton", "Frame2", u"Add / Configure"_s, {240, 6240, 1815, 255});
    row("ftp", "btn_delFTP", "QPushButton", "Frame2", u"Delete"_s, {2160, 6240, 1335, 255});
    row("ftp", "Frame3", "QGroupBox", "ftp", u"State"_s, {120, 6960, 7215, 1215});
    row("ftp", "txt_state", "QPlainTextEdit", "Frame3", u"Text1\n"_s, {120, 240, 6975, 855});
    const char* labels[] = {"Login :", "Password :", "Adress :", "Port :", "Name :"};
    for (int k = 0; k < 5; ++k) {
        const int top = 120 + 480 * k;
        const QByteArray n = QByteArray::number(k + 1);
        row("addftp", ("Label" + n).constData(), "QLabel", "addftp", QString::fromLatin1(labels[k]),
            {120, top, 855, 255});
        row("addftp", ("Text" + n).constData(), "QLineEdit", "addftp",
            u"Text"_s + QString::fromLatin1(n), {960, top, 2175, 285});
    }
    row("addftp", "Check1", "QCheckBox", "addftp", u"Private"_s, {120, 2520, 855, 255});
    row("addftp", "btn_rplc", "QPushButton", "addftp", u"Replace"_s, {960, 2520, 735, 255});
    row("addftp", "Command1", "QPushButton", "addftp", u"Add"_s, {1800, 2520, 495, 255});
    row("addftp", "btn_cancel", "QPushButton", "addftp", u"Cancel"_s, {2400, 2520, 735, 255});
    row("rename", "Label1", "QLabel", "rename", u"New Name :"_s, {120, 120, 975, 255});
    row("rename", "Text1", "QLineEdit", "rename", u"Text1"_s, {1080, 120, 1455, 285});
    row("rename", "Command1", "QPushButton", "rename", u"Ok"_s, {2640, 120, 495, 255});
}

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
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(text_of(w), text);
    QCOMPARE(w->geometry(), QRect(tk::to_px(twips.x()), tk::to_px(twips.y()),
                                  tk::to_px(twips.width()), tk::to_px(twips.height())));
}

// What the panel's controls are beyond their places.
void FilesWindowsTest::panel_controls() {
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    files::ftp().load();
    files::Ftp& p = files::ftp();
    for (const QString& name : {u"lst_FILE"_s, u"lst_FTP"_s}) {
        auto* l = p.control<QListWidget>(name);
        QVERIFY(l->isWrapping());
        QCOMPARE(l->flow(), QListView::TopToBottom);
        QCOMPARE(l->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(l->dragDropMode(), QAbstractItemView::DragOnly);
        QVERIFY(l->dragEnabled());
        QVERIFY(!l->acceptDrops());
        QVERIFY(!l->isSortingEnabled());
        QCOMPARE(l->selectionMode(), QAbstractItemView::SingleSelection);
    }
    QCOMPARE(p.control<QListWidget>(u"lst_FTP"_s)->count(), 0);
    auto* sel = p.control<QComboBox>(u"cmb_selFTP"_s);
    QVERIFY(!sel->isEditable());
    QCOMPARE(sel->count(), 0);
    auto* drive = p.control<QComboBox>(u"drive"_s);
    QVERIFY(!drive->isEditable());
    QCOMPARE(drive->count(), 2);
    QVERIFY(drive->itemText(0).startsWith(u"c: ["_s));
    QVERIFY(drive->itemText(1).startsWith(u"d: ["_s));
    auto* state = p.control<QPlainTextEdit>(u"txt_state"_s);
    QVERIFY(state->isReadOnly());
    QVERIFY(!state->isEnabled());
    QCOMPARE(state->blockCount(), 2);
    QCOMPARE(state->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    files::addftp().load();
    QCOMPARE(files::addftp().control<QLineEdit>(u"Text2"_s)->echoMode(), QLineEdit::Password);
}

void FilesWindowsTest::placements_data() {
    QTest::addColumn<QStringList>("steps"); // windows loaded, then buttons pressed
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("left"); // SW minus
    QTest::addColumn<int>("top");  // SH minus
    QTest::newRow("site dialog above the FTP panel")
        << QStringList{u"ftp"_s, u"btn_cfgFTP"_s} << u"addftp"_s << 13505 << 3280;
    QTest::newRow("site dialog above the configuration dialog")
        << QStringList{u"logguer"_s, u"configcompte"_s, u"addftp"_s} << u"addftp"_s << 17105
        << 3280;
    QTest::newRow("rename dialog above the FTP panel")
        << QStringList{u"ftp"_s, u"Command2"_s} << u"rename"_s << 10735 << 880;
    QTest::newRow("rename dialog above the site dialog")
        << QStringList{u"ftp"_s, u"btn_cfgFTP"_s, u"Command2"_s} << u"rename"_s << 6535 << 880;
    QTest::newRow("site dialog above the rename dialog")
        << QStringList{u"ftp"_s, u"Command2"_s, u"btn_cfgFTP"_s} << u"addftp"_s << 14000 << 3280;
}

void FilesWindowsTest::placements() {
    QFETCH(QStringList, steps);
    QFETCH(QString, dialog);
    QFETCH(int, left);
    QFETCH(int, top);
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    for (const QString& s : steps) {
        if (s == u"ftp"_s)
            files::ftp().load();
        else if (s == u"logguer"_s)
            logguer_.load();
        else if (s == u"configcompte"_s)
            configcompte_.load();
        else if (s == u"addftp"_s)
            files::addftp().load();
        else
            press(u"ftp"_s, s);
    }
    QCOMPARE(tk::forms_at(tk::forms_count() - 1)->name(), dialog);
    tk::Form* d = form(dialog);
    QVERIFY(d->visible());
    QCOMPARE(d->left(), SW - left);
    QCOMPARE(d->top(), SH - top);
}

void FilesWindowsTest::closing_the_panel_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("site dialog, then rename dialog") << u"btn_cfgFTP"_s << u"Command2"_s;
    QTest::newRow("rename dialog, then site dialog") << u"Command2"_s << u"btn_cfgFTP"_s;
}

// The toolbar closing the panel slides the newer dialog down first, then the
// older one, then the panel.
void FilesWindowsTest::closing_the_panel() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    files::ftp().load();
    press(u"ftp"_s, first);
    press(u"ftp"_s, second);
    const auto dialog_of = [](const QString& b) {
        return b == u"btn_cfgFTP"_s ? u"addftp"_s : u"rename"_s;
    };
    QCOMPARE(test::stack_names(),
             (QStringList{u"base"_s, u"ftp"_s, dialog_of(first), dialog_of(second)}));
    test::StepRecorder rec;
    shell::slide_out_panel();
    QStringList order;
    for (const test::step& s : rec.steps)
        if (order.isEmpty() || order.last() != s.form)
            order << s.form;
    QCOMPARE(order, (QStringList{dialog_of(second), dialog_of(first), u"ftp"_s}));
    QCOMPARE(test::stack_names(), QStringList{u"base"_s});
}

// The dialogs' own buttons change nothing, and pressing an opening button again
// keeps what was typed; a new opening shows the design texts again.
void FilesWindowsTest::dialog_buttons_do_nothing() {
    test::TestScreen screen(SW, SH);
    test::MappedDrives drives;
    files::ftp().load();
    press(u"ftp"_s, u"btn_cfgFTP"_s);
    press(u"ftp"_s, u"Command2"_s);
    auto* site_text = files::addftp().control<QLineEdit>(u"Text1"_s);
    auto* new_name = files::rename_dialog().control<QLineEdit>(u"Text1"_s);
    site_text->clear();
    QTest::keyClicks(site_text, u"ftp.example.org"_s);
    new_name->clear();
    QTest::keyClicks(new_name, u"renamed"_s);
    const QStringList open = test::stack_names();
    const QPoint site_at(files::addftp().left(), files::addftp().top());
    const QPoint rename_at(files::rename_dialog().left(), files::rename_dialog().top());

    test::StepRecorder rec;
    for (const QString& b : {u"btn_rplc"_s, u"Command1"_s, u"btn_cancel"_s, u"Check1"_s})
        press(u"addftp"_s, b);
    press(u"rename"_s, u"Command1"_s);
    press(u"ftp"_s, u"btn_cfgFTP"_s);
    press(u"ftp"_s, u"Command2"_s);
    QVERIFY(rec.steps.isEmpty());
    QCOMPARE(test::stack_names(), open);
    QCOMPARE(QPoint(files::addftp().left(), files::addftp().top()), site_at);
    QCOMPARE(QPoint(files::rename_dialog().left(), files::rename_dialog().top()), rename_at);
    QCOMPARE(site_text->text(), u"ftp.example.org"_s);
    QCOMPARE(new_name->text(), u"renamed"_s);
    QVERIFY(files::addftp().control<QCheckBox>(u"Check1"_s)->isChecked());

    shell::slide_out_panel();
    files::ftp().load();
    press(u"ftp"_s, u"btn_cfgFTP"_s);
    press(u"ftp"_s, u"Command2"_s);
    QCOMPARE(files::addftp().control<QLineEdit>(u"Text1"_s)->text(), u"Text1"_s);
    QCOMPARE(files::rename_dialog().control<QLineEdit>(u"Text1"_s)->text(), u"Text1"_s);
    QVERIFY(!files::addftp().control<QCheckBox>(u"Check1"_s)->isChecked());
}

QTEST_MAIN(FilesWindowsTest)
#include "tst_files_windows.moc"
