#include "files/file_system.h"
#include "files/ftp.h"
#include "mapped_drives.h"
#include "shell/window_stack.h"
#include "test_support.h"
#include "toolkit/controls.h"
#include "toolkit/screen.h"

#include <QScrollBar>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString up_row = u"   \\.."_s;
const QString up = u"<up>"_s;         // a click list's up row
const QString beside = u"<beside>"_s; // a double-click beside the rows

files::Ftp& panel() {
    return files::ftp();
}
QListWidget* lst_file() {
    return panel().control<QListWidget>(u"lst_FILE"_s);
}
QComboBox* drive() {
    return panel().control<QComboBox>(u"drive"_s);
}
QString frame_caption() {
    return panel().control<QGroupBox>(u"Frame1"_s)->title();
}

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}
QStringList prefixed(const QString& prefix, const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << prefix + n;
    return out;
}

// The folder's rows as the user reads them: the up row, then every subfolder,
// then every file. The listing's order within each group is the file system's,
// so each group is compared as a set.
void compare_rows(const QStringList& dirs, const QStringList& files) {
    const QStringList rows = tk::list_rows(lst_file());
    QCOMPARE(rows.size(), 1 + dirs.size() + files.size());
    QCOMPARE(rows.first(), up_row);
    QCOMPARE(sorted(rows.mid(1, dirs.size())), sorted(prefixed(u"  "_s, dirs)));
    QCOMPARE(sorted(rows.mid(1 + dirs.size())), sorted(prefixed(u"    "_s, files)));
    QCOMPARE(panel().nb_dirs, dirs.size());
    QCOMPARE(panel().nb_entries, dirs.size() + files.size());
}

// The point at the middle of a row, once the list has laid it out.
QPoint row_point(int row) {
    QListWidget* l = lst_file();
    for (int k = 0; k < 200 && !l->visualItemRect(l->item(row)).isValid(); ++k)
        QTest::qWait(10);
    return l->visualItemRect(l->item(row)).center();
}

// Double-clicks as a person does: the first click selects the row.
void double_click(int row) {
    const QPoint p = row_point(row);
    QVERIFY(lst_file()->indexAt(p).row() == row);
    QTest::mouseClick(lst_file()->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(lst_file()->viewport(), Qt::LeftButton, {}, p);
}

void double_click_beside_rows() {
    QListWidget* l = lst_file();
    row_point(0);
    const QPoint p(4, l->viewport()->height() - 4);
    QVERIFY(!l->indexAt(p).isValid());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
}

// Double-clicks the row of a name, the up row, or beside the rows.
void double_click_name(const QString& name) {
    if (name == beside)
        return double_click_beside_rows();
    if (name == up)
        return double_click(0);
    const QStringList rows = tk::list_rows(lst_file());
    for (int k = 1; k < rows.size(); ++k)
        if (rows[k] == u"  "_s + name || rows[k] == u"    "_s + name)
            return double_click(k);
    QFAIL(qPrintable(u"no row for "_s + name));
}

// A file system whose folders return given names in a given order; it records
// every attribute query.
class ScriptedFileSystem : public files::FileSystem {
public:
    QHash<QString, QStringList> folder_pass, file_pass;
    QHash<QString, int> attrs; // by full path; missing: cannot be read
    QStringList queries;

    QStringList list(const QString& folder, files::listing kind) override {
        return kind == files::listing::folders_and_files ? folder_pass.value(folder)
                                                         : file_pass.value(folder);
    }
    std::optional<int> attributes(const QString& path) override {
        queries << path;
        if (!attrs.contains(path))
            return std::nullopt;
        return attrs.value(path);
    }
    QStringList drives() override { return {u"c: [scripted]"_s}; }
    QString current_drive() override { return u"c: [scripted]"_s; }
};

class Installed {
public:
    explicit Installed(files::FileSystem* fs) : previous_(files::set_file_system(fs)) {}
    ~Installed() { files::set_file_system(previous_); }

private:
    files::FileSystem* previous_;
};

} // namespace

class FtpBrowserTest : public QObject {
    Q_OBJECT

    test::StandIn toolbar_{u"base"_s, 2775, 255};

private Q_SLOTS:
    void init() { toolbar_.load(); }
    void cleanup() { tk::unload_all_forms(); }

    void opening_data();
    void opening();
    void listing_order_and_attribute_queries();
    void large_folder_flows_into_columns();
    void caption_data();
    void caption();
    void navigation_data();
    void navigation();
    void unreadable_folder_data();
    void unreadable_folder();
    void drive_not_ready();
    void awkward_names_never_shown();
    void odd_names_listed_as_named_and_drawn_visibly();
    void change_of_drive();
    void closing_and_reopening();
    void filled_before_it_slides_in();
};

void FtpBrowserTest::opening_data() {
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("folders and files")
        << QStringList{u"c/a/"_s, u"c/b b/"_s, u"c/x.txt"_s, u"c/y"_s, u"c/a/in.txt"_s}
        << QStringList{u"a"_s, u"b b"_s} << QStringList{u"x.txt"_s, u"y"_s};
    QTest::newRow("empty folder") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("files only") << QStringList{u"c/x"_s, u"c/y.z"_s} << QStringList{}
                                << QStringList{u"x"_s, u"y.z"_s};
    QTest::newRow("hidden entries left out")
        << QStringList{u"c/.h/"_s, u"c/.f"_s, u"c/v/"_s, u"c/w"_s} << QStringList{u"v"_s}
        << QStringList{u"w"_s};
}

// The panel opens at the root of the current drive; "." and ".." are never rows.
void FtpBrowserTest::opening() {
    QFETCH(QStringList, tree);
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, files);
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make(tree);
    panel().load();
    QVERIFY(drive()->currentText().startsWith(u"c:"_s));
    QCOMPARE(panel().cur_path, u"c:"_s);
    QCOMPARE(frame_caption(), u"Files->c:"_s);
    compare_rows(dirs, files);
}

// Subfolders come first whatever the listing's order, each group keeping that
// order; the attributes of every name of the folder pass are asked for, and a
// name whose attributes cannot be read is not taken for a folder.
void FtpBrowserTest::listing_order_and_attribute_queries() {
    test::TestScreen screen;
    ScriptedFileSystem fs;
    fs.folder_pass[u"c:"_s] = {u"f1"_s, u"."_s, u"d2"_s, u".."_s, u"f3"_s, u"d1"_s, u"odd"_s};
    fs.file_pass[u"c:"_s] = {u"f3"_s, u"f1"_s};
    for (const QString& d : {u"c:\\."_s, u"c:\\.."_s, u"c:\\d2"_s, u"c:\\d1"_s})
        fs.attrs[d] = files::attr_directory;
    fs.attrs[u"c:\\f1"_s] = 0;
    fs.attrs[u"c:\\f3"_s] = files::attr_read_only;
    Installed installed(&fs);
    panel().load();
    QCOMPARE(tk::list_rows(lst_file()),
             (QStringList{up_row, u"  d2"_s, u"  d1"_s, u"    f3"_s, u"    f1"_s}));
    QCOMPARE(fs.queries, (QStringList{u"c:\\f1"_s, u"c:\\."_s, u"c:\\d2"_s, u"c:\\.."_s,
                                      u"c:\\f3"_s, u"c:\\d1"_s, u"c:\\odd"_s}));
    QCOMPARE(panel().nb_dirs, 2);
    QCOMPARE(panel().nb_entries, 4);
}

// More names than a 16-bit count holds; the rows continue in further columns and
// the list scrolls sideways.
void FtpBrowserTest::large_folder_flows_into_columns() {
    test::TestScreen screen;
    ScriptedFileSystem fs;
    QStringList& names = fs.file_pass[u"c:"_s];
    for (int k = 0; k < 40000; ++k)
        names << u"f%1"_s.arg(k);
    fs.folder_pass[u"c:"_s] = QStringList{u"sub"_s} + names;
    fs.attrs[u"c:\\sub"_s] = files::attr_directory;
    Installed installed(&fs);
    panel().load();
    QCOMPARE(panel().nb_dirs, 1);
    QCOMPARE(panel().nb_entries, 40001);
    QListWidget* l = lst_file();
    QCOMPARE(l->count(), 40002);
    QCOMPARE(l->item(40001)->text(), u"    f39999"_s);
    QTRY_VERIFY(l->horizontalScrollBar()->maximum() > 0);
    const QRect first = l->visualItemRect(l->item(0));
    const QRect later = l->visualItemRect(l->item(200));
    QVERIFY(first.isValid() && later.isValid());
    QVERIFY(later.left() >= first.right());
    QCOMPARE(later.width(), first.width());
}

void FtpBrowserTest::caption_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("caption");
    const QString n32 = u"abcdefghijklmnopqrstuvwxyz012345"_s;
    QTest::newRow("35 characters shown whole") << n32 << u"Files->c:\\"_s + n32;
    QTest::newRow("36 characters shortened")
        << n32 + u"6"_s << u"Files->..."_s + n32.mid(1) + u"6"_s;
    QTest::newRow("two levels, shortened") << u"level one\\"_s + n32 << u"Files->..."_s + n32;
    // U+1F600 is two units. Behind "c:\\", the last 32 units of 17 of them and
    // an "a" would begin with the second half of one.
    const QString smile = u"\U0001F600"_s;
    QTest::newRow("cut inside a pair starts after it")
        << smile.repeated(17) + u"a"_s << u"Files->..."_s + smile.repeated(15) + u"a"_s;
    QTest::newRow("cut before a pair keeps it")
        << smile.repeated(17) << u"Files->..."_s + smile.repeated(16);
}

// The caption follows from the whole path, which itself is never shortened.
void FtpBrowserTest::caption() {
    QFETCH(QString, folder);
    QFETCH(QString, caption);
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({u"c/"_s + QString(folder).replace(u'\\', u'/') + u"/"_s});
    panel().load();
    for (const QString& part : folder.split(u'\\'))
        double_click_name(part);
    QCOMPARE(panel().cur_path, u"c:\\"_s + folder);
    QCOMPARE(frame_caption(), caption);
}

void FtpBrowserTest::navigation_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("late_shown"); // an entry made before the last click
    const QStringList root_dirs{u"a"_s, u"my folder"_s};
    const QStringList root_files{u"top.txt"_s};
    QTest::newRow("into a folder with spaces")
        << QStringList{u"my folder"_s} << u"c:\\my folder"_s << QStringList{}
        << QStringList{u"inside.txt"_s} << true;
    QTest::newRow("up at the root reads again")
        << QStringList{up} << u"c:"_s << root_dirs << root_files << true;
    QTest::newRow("up one level") << QStringList{u"a"_s, up} << u"c:"_s << root_dirs << root_files
                                  << true;
    QTest::newRow("up two levels") << QStringList{u"a"_s, u"b"_s, up} << u"c:\\a"_s
                                   << QStringList{u"b"_s} << QStringList{u"in_a.txt"_s} << true;
    QTest::newRow("a file row") << QStringList{u"top.txt"_s} << u"c:"_s << root_dirs << root_files
                                << false;
    QTest::newRow("a file row below the root")
        << QStringList{u"a"_s, u"in_a.txt"_s} << u"c:\\a"_s << QStringList{u"b"_s}
        << QStringList{u"in_a.txt"_s} << false;
    QTest::newRow("nothing selected")
        << QStringList{beside} << u"c:"_s << root_dirs << root_files << false;
}

void FtpBrowserTest::navigation() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, path);
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, files);
    QFETCH(bool, late_shown);
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({u"c/a/b/"_s, u"c/a/b/deep.txt"_s, u"c/a/in_a.txt"_s, u"c/my folder/"_s,
                 u"c/my folder/inside.txt"_s, u"c/top.txt"_s});
    panel().load();
    for (int k = 0; k < clicks.size(); ++k) {
        if (k == clicks.size() - 1)
            drives.make(
                {QString(path).replace(u"c:"_s, u"c"_s).replace(u'\\', u'/') + u"/late.txt"_s});
        double_click_name(clicks[k]);
    }
    QCOMPARE(panel().cur_path, path);
    QCOMPARE(frame_caption(), u"Files->"_s + path);
    compare_rows(dirs, late_shown ? files + QStringList{u"late.txt"_s} : files);
}

void FtpBrowserTest::unreadable_folder_data() {
    QTest::addColumn<bool>("by_permission");
    QTest::newRow("removed since it was listed") << false;
    QTest::newRow("no permission to read") << true;
}

// A folder that cannot be listed shows the up row alone, which leads back.
void FtpBrowserTest::unreadable_folder() {
    QFETCH(bool, by_permission);
    if (by_permission && ::geteuid() == 0)
        QSKIP("permissions do not stop root from reading a folder");
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({u"c/locked/"_s, u"c/locked/secret.txt"_s, u"c/x.txt"_s});
    const QString locked = drives.host(u"c/locked"_s);
    panel().load();
    if (by_permission)
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    else
        QVERIFY(QDir(locked).removeRecursively());
    double_click_name(u"locked"_s);
    QCOMPARE(panel().cur_path, u"c:\\locked"_s);
    QCOMPARE(frame_caption(), u"Files->c:\\locked"_s);
    compare_rows({}, {});
    double_click_name(up);
    QCOMPARE(panel().cur_path, u"c:"_s);
    compare_rows(by_permission ? QStringList{u"locked"_s} : QStringList{}, {u"x.txt"_s});
    if (by_permission)
        ::chmod(QFile::encodeName(locked).constData(), 0700);
}

// A drive whose folder has gone (a medium taken out) shows its root with the up
// row alone; the up row reads it again, and another drive can be chosen.
void FtpBrowserTest::drive_not_ready() {
    test::TestScreen screen;
    test::MappedDrives drives(u"ce"_s);
    drives.make({u"c/x.txt"_s, u"e/y.txt"_s});
    panel().load();
    QVERIFY(QDir(drives.host(u"e"_s)).removeRecursively());
    drive()->setCurrentIndex(drive()->findText(u"e:"_s, Qt::MatchStartsWith));
    QCOMPARE(panel().cur_path, u"e:"_s);
    QCOMPARE(frame_caption(), u"Files->e:"_s);
    compare_rows({}, {});
    double_click_name(up);
    QCOMPARE(panel().cur_path, u"e:"_s);
    compare_rows({}, {});
    drive()->setCurrentIndex(drive()->findText(u"c:"_s, Qt::MatchStartsWith));
    compare_rows({}, {u"x.txt"_s});
}

// Names that a drive-letter path cannot carry are not rows, so they can never be
// followed into another folder: "a\b" would lead into c:\a\b.
void FtpBrowserTest::awkward_names_never_shown() {
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({u"c/a/b/"_s, u"c/a\\b/"_s, u"c/a\\b/trap.txt"_s, u"c/x\\y.txt"_s});
    const QByteArray root = QFile::encodeName(drives.host(u"c"_s));
    QCOMPARE(::mkdir((root + "/\xff\xfe").constData(), 0700), 0);
    QCOMPARE(::close(::open((root + "/bad\xc3(.txt").constData(), O_CREAT | O_WRONLY, 0600)), 0);
    QCOMPARE(::close(::open((root + "/ok.txt").constData(), O_CREAT | O_WRONLY, 0600)), 0);
    panel().load();
    QCOMPARE(tk::list_rows(lst_file()), (QStringList{up_row, u"  a"_s, u"    ok.txt"_s}));
    double_click_name(u"a"_s);
    QCOMPARE(panel().cur_path, u"c:\\a"_s);
    compare_rows({u"b"_s}, {});
}

// A name is looked up exactly as the disk gives it: a leading U+FEFF stays. Line
// breaks and direction controls are drawn as visible symbols, one row each,
// while each row's text stays the name.
void FtpBrowserTest::odd_names_listed_as_named_and_drawn_visibly() {
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({u"c/\ufeffdocs/"_s, u"c/\ufeffdocs/inside.txt"_s, u"c/two\nlines/"_s,
                 u"c/evil\u202etxt.exe"_s});
    panel().load();
    compare_rows({u"\ufeffdocs"_s, u"two\nlines"_s}, {u"evil\u202etxt.exe"_s});
    const QImage drawn = lst_file()->grab().toImage();
    const QHash<QString, QString> visible{
        {u"  \ufeffdocs"_s, u"  \u27e8U+FEFF\u27e9docs"_s},
        {u"  two\nlines"_s, u"  two\u240alines"_s},
        {u"    evil\u202etxt.exe"_s, u"    evil\u27e8U+202E\u27e9txt.exe"_s}};
    // The same list holding the visible forms looks the same.
    for (int k = 1; k < lst_file()->count(); ++k)
        lst_file()->item(k)->setText(visible.value(lst_file()->item(k)->text()));
    QCOMPARE(lst_file()->grab().toImage(), drawn);
    panel().fill_file_list();
    double_click_name(u"\ufeffdocs"_s);
    QCOMPARE(panel().cur_path, u"c:\\\ufeffdocs"_s);
    compare_rows({}, {u"inside.txt"_s});
}

// Choosing another drive goes to its root, whatever folder was shown.
void FtpBrowserTest::change_of_drive() {
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({u"c/a/"_s, u"d/dd/"_s, u"d/f.txt"_s});
    panel().load();
    double_click_name(u"a"_s);
    QCOMPARE(panel().cur_path, u"c:\\a"_s);
    const int d = drive()->findText(u"d:"_s, Qt::MatchStartsWith);
    QVERIFY(d >= 0);
    drive()->setCurrentIndex(d);
    QCOMPARE(panel().cur_path, u"d:"_s);
    QCOMPARE(frame_caption(), u"Files->d:"_s);
    compare_rows({u"dd"_s}, {u"f.txt"_s});
}

// Each opening starts again at the root of the process's drive.
void FtpBrowserTest::closing_and_reopening() {
    test::TestScreen screen;
    test::MappedDrives drives(u"cd"_s, u'd');
    drives.make({u"c/c1/"_s, u"d/d1/"_s, u"d/d1/in.txt"_s});
    panel().load();
    QCOMPARE(panel().cur_path, u"d:"_s);
    double_click_name(u"d1"_s);
    drive()->setCurrentIndex(drive()->findText(u"c:"_s, Qt::MatchStartsWith));
    double_click_name(u"c1"_s);
    QCOMPARE(panel().cur_path, u"c:\\c1"_s);
    shell::slide_out_panel();
    QCOMPARE(test::stack_names(), QStringList{u"base"_s});
    panel().load();
    QVERIFY(drive()->currentText().startsWith(u"d:"_s));
    QCOMPARE(panel().cur_path, u"d:"_s);
    QCOMPARE(frame_caption(), u"Files->d:"_s);
    compare_rows({u"d1"_s}, {});
}

// The list and the caption are filled before the panel's first step on screen.
void FtpBrowserTest::filled_before_it_slides_in() {
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({u"c/a/"_s});
    test::StepRecorder rec;
    QStringList first_rows;
    QString first_caption;
    rec.on_step = [&](int k) {
        if (k == 0) {
            first_rows = tk::list_rows(lst_file());
            first_caption = frame_caption();
        }
    };
    panel().load();
    QVERIFY(!rec.steps.isEmpty());
    QVERIFY(rec.steps.first().visible);
    QCOMPARE(rec.steps.first().left, screen.width());
    QCOMPARE(first_caption, u"Files->c:"_s);
    QCOMPARE(first_rows, (QStringList{up_row, u"  a"_s}));
    QCOMPARE(panel().left(), screen.width() - 7440);
    QCOMPARE(panel().top(), screen.height() - 8695);
}

QTEST_MAIN(FtpBrowserTest)
#include "tst_files_browser.moc"
