/*
 * Exercises the file panel by double-clicks and drive choices, and checks path, caption, rows and
 * counters against temporary folders or a scripted listing. A test creates a screen, installs a
 * file system, prepares its content and then loads the panel; this order matters because loading
 * already reads the root of the current drive. Clicks find their row by its text in the list as it
 * stands, so a sequence of names walks from folder to folder. The installed file system is put
 * back when the test's locals go out of scope, before cleanup() unloads the forms.
 */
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

namespace {

// Indented by three spaces, against two for a folder and four for a file, so the kind of a row can
// be read from its text.
const QString up_row = QStringLiteral("   \\..");
// These markers stand for actions, not for row texts; double_click_name() compares with them
// before it searches the list.
const QString up = QStringLiteral("<up>");         // a click list's up row
const QString beside = QStringLiteral("<beside>"); // a double-click beside the rows

files::Ftp& panel() {
    return files::ftp();
}
// Fetched again at each use, so nothing is kept across the closing and reopening of the panel.
QListWidget* lst_file() {
    return panel().control<QListWidget>(QStringLiteral("lst_FILE"));
}
QComboBox* drive() {
    return panel().control<QComboBox>(QStringLiteral("drive"));
}
QString frame_caption() {
    return panel().control<QGroupBox>(QStringLiteral("Frame1"))->title();
}

// Takes the list by value and sorts the copy; the caller's order is untouched.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}
// Turns bare names into row texts: the prefix of two spaces and "a" give "  a".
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
    // The size is checked first because the later checks cut the list by position. With 2 folders
    // and 2 files there are 5 rows: row 0 leads up, rows 1 and 2 are folders, rows 3 and 4 files.
    // A failed check returns to the calling test, which continues.
    QCOMPARE(rows.size(), 1 + dirs.size() + files.size());
    QCOMPARE(rows.first(), up_row);
    QCOMPARE(sorted(rows.mid(1, dirs.size())), sorted(prefixed(QStringLiteral("  "), dirs)));
    QCOMPARE(sorted(rows.mid(1 + dirs.size())), sorted(prefixed(QStringLiteral("    "), files)));
    QCOMPARE(panel().nb_dirs, dirs.size());
    // Unlike the row count, nb_entries leaves out the up row but includes the folders.
    QCOMPARE(panel().nb_entries, dirs.size() + files.size());
}

// The point at the middle of a row, once the list has laid it out.
QPoint row_point(int row) {
    QListWidget* l = lst_file();
    // The layout may come only once events are processed, which qWait() does. The wait ends after
    // 200 rounds of 10 ms, about 2 seconds; the point returned then does not lie on the row, so
    // callers verify what they hit.
    for (int k = 0; k < 200 && !l->visualItemRect(l->item(row)).isValid(); ++k)
        QTest::qWait(10);
    return l->visualItemRect(l->item(row)).center();
}

// Double-clicks as a person does: the first click selects the row.
void double_click(int row) {
    // Taken once, before the first click, so that both clicks go to the same spot.
    const QPoint p = row_point(row);
    // Stops before clicking if the row was not laid out or the point belongs to another row, which
    // would otherwise open the wrong folder.
    QVERIFY(lst_file()->indexAt(p).row() == row);
    QTest::mouseClick(lst_file()->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(lst_file()->viewport(), Qt::LeftButton, {}, p);
}

void double_click_beside_rows() {
    QListWidget* l = lst_file();
    // Called for its wait alone: before the layout is done, any point would seem to be beside the
    // rows.
    row_point(0);
    // Close to the bottom left corner. Rows fill a column from the top, so this spot is blank
    // while the first column is not full; the next check fails if it is.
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
    // Starts after the up row. The first match wins, and a folder named "  x" has the same row
    // text as a file named "x", so a test tree should not hold both.
    for (int k = 1; k < rows.size(); ++k)
        if (rows[k] == QStringLiteral("  ") + name || rows[k] == QStringLiteral("    ") + name)
            return double_click(k);
    // Reached when no row matched. The failure is recorded, yet the calling test carries on with
    // its next statement.
    QFAIL(qPrintable(QStringLiteral("no row for ") + name));
}

// A file system whose folders return given names in a given order; it records
// every attribute query.
class ScriptedFileSystem : public files::FileSystem {
public:
    // Keyed by folder path as the panel asks for it, the root being "c:" with no backslash. The
    // first table answers the request for folders and files, the second the request for files.
    QHash<QString, QStringList> folder_pass, file_pass;
    QHash<QString, int> attrs; // by full path; missing: cannot be read
    // Keeps order and repetitions, so a test can tell what was asked, when and how often.
    QStringList queries;

    // A folder without an entry gives an empty list, just like an empty folder.
    QStringList list(const QString& folder, files::listing kind) override {
        return kind == files::listing::folders_and_files ? folder_pass.value(folder)
                                                         : file_pass.value(folder);
    }
    std::optional<int> attributes(const QString& path) override {
        // Recorded before the lookup, so a query for an unknown path is kept too. An unknown path
        // gives no value, which differs from 0, the attributes of a plain file.
        queries << path;
        if (!attrs.contains(path))
            return std::nullopt;
        return attrs.value(path);
    }
    QStringList drives() override { return {QStringLiteral("c: [scripted]")}; }
    // The same text as the single entry of drives(), so the current drive can be found among the
    // drives offered.
    QString current_drive() override { return QStringLiteral("c: [scripted]"); }
};

// Installs a file system for the duration of a scope without owning it. Declare it after that file
// system: locals are destroyed in reverse, so the previous one is back before the scripted one
// goes.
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

    test::StandIn toolbar_{QStringLiteral("base"), 2775, 255};

private Q_SLOTS:
    // Puts a window beneath the panel; once the panel has slid out, "base" alone must remain on
    // the stack.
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
    // in.txt lies inside a and is missing from the expected files, which shows that the listing
    // does not descend into subfolders.
    QTest::newRow("folders and files")
        << QStringList{QStringLiteral("c/a/"), QStringLiteral("c/b b/"), QStringLiteral("c/x.txt"),
                       QStringLiteral("c/y"), QStringLiteral("c/a/in.txt")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b b")}
        << QStringList{QStringLiteral("x.txt"), QStringLiteral("y")};
    QTest::newRow("empty folder") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("files only") << QStringList{QStringLiteral("c/x"), QStringLiteral("c/y.z")}
                                << QStringList{}
                                << QStringList{QStringLiteral("x"), QStringLiteral("y.z")};
    // One hidden folder and one hidden file, because the two groups are listed separately and
    // either could let a dotted name through.
    QTest::newRow("hidden entries left out")
        << QStringList{QStringLiteral("c/.h/"), QStringLiteral("c/.f"), QStringLiteral("c/v/"),
                       QStringLiteral("c/w")}
        << QStringList{QStringLiteral("v")} << QStringList{QStringLiteral("w")};
}

// The panel opens at the root of the current drive; "." and ".." are never rows.
void FtpBrowserTest::opening() {
    QFETCH(QStringList, tree);
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, files);
    test::TestScreen screen;
    test::MappedDrives drives;
    // Must precede load(), which reads the folder; files made later would not appear.
    drives.make(tree);
    panel().load();
    // Only the start of the drive's label is compared; the text after the letter is left open.
    QVERIFY(drive()->currentText().startsWith(QStringLiteral("c:")));
    QCOMPARE(panel().cur_path, QStringLiteral("c:"));
    QCOMPARE(frame_caption(), QStringLiteral("Files->c:"));
    compare_rows(dirs, files);
}

// Subfolders come first whatever the listing's order, each group keeping that
// order; the attributes of every name of the folder pass are asked for, and a
// name whose attributes cannot be read is not taken for a folder.
void FtpBrowserTest::listing_order_and_attribute_queries() {
    test::TestScreen screen;
    ScriptedFileSystem fs;
    // Folders, files and the dot names are mixed on purpose. "odd" gets no attributes and is not
    // in the file pass, so it must end up in neither group.
    fs.folder_pass[QStringLiteral("c:")] = {
        QStringLiteral("f1"), QStringLiteral("."),  QStringLiteral("d2"), QStringLiteral(".."),
        QStringLiteral("f3"), QStringLiteral("d1"), QStringLiteral("odd")};
    // The reverse of the order in the folder pass, so the expected f3, f1 proves that file rows
    // come from this pass.
    fs.file_pass[QStringLiteral("c:")] = {QStringLiteral("f3"), QStringLiteral("f1")};
    // The dot names are marked as folders, so nothing but their names can keep them out of the
    // rows.
    for (const QString& d : {QStringLiteral("c:\\."), QStringLiteral("c:\\.."),
                             QStringLiteral("c:\\d2"), QStringLiteral("c:\\d1")})
        fs.attrs[d] = files::attr_directory;
    fs.attrs[QStringLiteral("c:\\f1")] = 0;
    // Not zero, yet not a folder: the panel has to test the directory attribute itself, not
    // whether any attribute is set.
    fs.attrs[QStringLiteral("c:\\f3")] = files::attr_read_only;
    Installed installed(&fs);
    panel().load();
    QCOMPARE(tk::list_rows(lst_file()),
             (QStringList{up_row, QStringLiteral("  d2"), QStringLiteral("  d1"),
                          QStringLiteral("    f3"), QStringLiteral("    f1")}));
    // Seven queries, one for each name of the folder pass, dot names included. f3 and f1 are not
    // queried a second time for the file pass.
    QCOMPARE(fs.queries, (QStringList{QStringLiteral("c:\\f1"), QStringLiteral("c:\\."),
                                      QStringLiteral("c:\\d2"), QStringLiteral("c:\\.."),
                                      QStringLiteral("c:\\f3"), QStringLiteral("c:\\d1"),
                                      QStringLiteral("c:\\odd")}));
    QCOMPARE(panel().nb_dirs, 2);
    QCOMPARE(panel().nb_entries, 4);
}

// More names than a 16-bit count holds; the rows continue in further columns and
// the list scrolls sideways.
void FtpBrowserTest::large_folder_flows_into_columns() {
    test::TestScreen screen;
    ScriptedFileSystem fs;
    // The reference stays usable because nothing else is inserted into file_pass afterwards; the
    // later insertions go to other tables.
    QStringList& names = fs.file_pass[QStringLiteral("c:")];
    // 40000 is beyond 32767, the largest signed 16-bit number, so a counter of that size would
    // turn negative.
    for (int k = 0; k < 40000; ++k)
        names << QStringLiteral("f%1").arg(k);
    fs.folder_pass[QStringLiteral("c:")] = QStringList{QStringLiteral("sub")} + names;
    // The numbered names get no attributes and are therefore not taken for folders, which leaves
    // nb_dirs at 1.
    fs.attrs[QStringLiteral("c:\\sub")] = files::attr_directory;
    Installed installed(&fs);
    panel().load();
    QCOMPARE(panel().nb_dirs, 1);
    QCOMPARE(panel().nb_entries, 40001);
    QListWidget* l = lst_file();
    QCOMPARE(l->count(), 40002);
    // The last row: index 0 leads up, index 1 is "sub", and f0 to f39999 take indexes 2 to 40001.
    QCOMPARE(l->item(40001)->text(), QStringLiteral("    f39999"));
    // Retried because the scroll range is known only after the rows have been laid out.
    QTRY_VERIFY(l->horizontalScrollBar()->maximum() > 0);
    const QRect first = l->visualItemRect(l->item(0));
    const QRect later = l->visualItemRect(l->item(200));
    QVERIFY(first.isValid() && later.isValid());
    // Row 200 starts where row 0 ends or further right, so it is in a later column; the equal
    // width shows that the columns are uniform.
    QVERIFY(later.left() >= first.right());
    QCOMPARE(later.width(), first.width());
}

void FtpBrowserTest::caption_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("caption");
    // 32 characters, the length that a shortened caption keeps. With "c:\\" in front the path has
    // 35, the longest one shown whole.
    const QString n32 = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    QTest::newRow("35 characters shown whole") << n32 << QStringLiteral("Files->c:\\") + n32;
    // "c:\\" and 33 characters make 36. The last 32 are kept, so the drive, the backslash and the
    // "a" give way to the dots.
    QTest::newRow("36 characters shortened")
        << n32 + QStringLiteral("6")
        << QStringLiteral("Files->...") + n32.mid(1) + QStringLiteral("6");
    QTest::newRow("two levels, shortened")
        << QStringLiteral("level one\\") + n32 << QStringLiteral("Files->...") + n32;
    // U+1F600 is two units. Behind "c:\\", the last 32 units of 17 of them and
    // an "a" would begin with the second half of one.
    const QString smile = QStringLiteral("\U0001F600");
    // The path has 3 + 34 + 1 = 38 units. Its last 32 are half a pair, 15 whole pairs and the "a";
    // the half is dropped, which leaves 31.
    QTest::newRow("cut inside a pair starts after it")
        << smile.repeated(17) + QStringLiteral("a")
        << QStringLiteral("Files->...") + smile.repeated(15) + QStringLiteral("a");
    // Here the path has 3 + 34 = 37 units and the last 32 are exactly 16 pairs, so nothing more is
    // dropped.
    QTest::newRow("cut before a pair keeps it")
        << smile.repeated(17) << QStringLiteral("Files->...") + smile.repeated(16);
}

// The caption follows from the whole path, which itself is never shortened.
void FtpBrowserTest::caption() {
    QFETCH(QString, folder);
    QFETCH(QString, caption);
    test::TestScreen screen;
    test::MappedDrives drives;
    // replace() changes the string it is called on, so it works on a copy; folder is still needed
    // with its backslashes.
    drives.make(
        {QStringLiteral("c/") + QString(folder).replace(u'\\', u'/') + QStringLiteral("/")});
    panel().load();
    // One double-click per level, since each name is a row only after its parent has been opened.
    for (const QString& part : folder.split(u'\\'))
        double_click_name(part);
    QCOMPARE(panel().cur_path, QStringLiteral("c:\\") + folder);
    QCOMPARE(frame_caption(), caption);
}

void FtpBrowserTest::navigation_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("files");
    // True where the last click must read the folder again, false where it must leave the list
    // alone. The path cannot tell these apart when it stays the same, as with "up" at the root and
    // a click on a file.
    QTest::addColumn<bool>("late_shown"); // an entry made before the last click
    const QStringList root_dirs{QStringLiteral("a"), QStringLiteral("my folder")};
    const QStringList root_files{QStringLiteral("top.txt")};
    QTest::newRow("into a folder with spaces")
        << QStringList{QStringLiteral("my folder")} << QStringLiteral("c:\\my folder")
        << QStringList{} << QStringList{QStringLiteral("inside.txt")} << true;
    QTest::newRow("up at the root reads again")
        << QStringList{up} << QStringLiteral("c:") << root_dirs << root_files << true;
    QTest::newRow("up one level") << QStringList{QStringLiteral("a"), up} << QStringLiteral("c:")
                                  << root_dirs << root_files << true;
    QTest::newRow("up two levels")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), up} << QStringLiteral("c:\\a")
        << QStringList{QStringLiteral("b")} << QStringList{QStringLiteral("in_a.txt")} << true;
    QTest::newRow("a file row") << QStringList{QStringLiteral("top.txt")} << QStringLiteral("c:")
                                << root_dirs << root_files << false;
    QTest::newRow("a file row below the root")
        << QStringList{QStringLiteral("a"), QStringLiteral("in_a.txt")} << QStringLiteral("c:\\a")
        << QStringList{QStringLiteral("b")} << QStringList{QStringLiteral("in_a.txt")} << false;
    QTest::newRow("nothing selected")
        << QStringList{beside} << QStringLiteral("c:") << root_dirs << root_files << false;
}

void FtpBrowserTest::navigation() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, path);
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, files);
    QFETCH(bool, late_shown);
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({QStringLiteral("c/a/b/"), QStringLiteral("c/a/b/deep.txt"),
                 QStringLiteral("c/a/in_a.txt"), QStringLiteral("c/my folder/"),
                 QStringLiteral("c/my folder/inside.txt"), QStringLiteral("c/top.txt")});
    panel().load();
    for (int k = 0; k < clicks.size(); ++k) {
        // The extra file goes into the folder expected after the last click, at the last moment
        // before it: "c:\\a" becomes "c/a/late.txt". It can then appear only if that click caused
        // a new reading.
        if (k == clicks.size() - 1)
            drives.make({QString(path)
                             .replace(QStringLiteral("c:"), QStringLiteral("c"))
                             .replace(u'\\', u'/') +
                         QStringLiteral("/late.txt")});
        double_click_name(clicks[k]);
    }
    QCOMPARE(panel().cur_path, path);
    QCOMPARE(frame_caption(), QStringLiteral("Files->") + path);
    compare_rows(dirs, late_shown ? files + QStringList{QStringLiteral("late.txt")} : files);
}

void FtpBrowserTest::unreadable_folder_data() {
    QTest::addColumn<bool>("by_permission");
    QTest::newRow("removed since it was listed") << false;
    QTest::newRow("no permission to read") << true;
}

// A folder that cannot be listed shows the up row alone, which leads back.
void FtpBrowserTest::unreadable_folder() {
    QFETCH(bool, by_permission);
    // Root may read a folder whatever its mode, so the case could not arise. The skip comes before
    // anything is created or locked.
    if (by_permission && ::geteuid() == 0)
        QSKIP("permissions do not stop root from reading a folder");
    test::TestScreen screen;
    test::MappedDrives drives;
    // The locked folder is not empty, so the up row alone shows that reading failed rather than
    // that there was nothing to list.
    drives.make({QStringLiteral("c/locked/"), QStringLiteral("c/locked/secret.txt"),
                 QStringLiteral("c/x.txt")});
    const QString locked = drives.host(QStringLiteral("c/locked"));
    panel().load();
    // Done after loading, so the row "locked" is still there to be double-clicked.
    if (by_permission)
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    else
        QVERIFY(QDir(locked).removeRecursively());
    double_click_name(QStringLiteral("locked"));
    // The panel moves into the folder although it cannot list it; the path must be right for the
    // up row to lead back.
    QCOMPARE(panel().cur_path, QStringLiteral("c:\\locked"));
    QCOMPARE(frame_caption(), QStringLiteral("Files->c:\\locked"));
    compare_rows({}, {});
    double_click_name(up);
    QCOMPARE(panel().cur_path, QStringLiteral("c:"));
    // A folder without permissions is still named by its parent and keeps its row, while a removed
    // one is gone when the root is read again.
    compare_rows(by_permission ? QStringList{QStringLiteral("locked")} : QStringList{},
                 {QStringLiteral("x.txt")});
    // Without its permissions back, the folder could not be emptied and the temporary tree would
    // be left behind.
    if (by_permission)
        ::chmod(QFile::encodeName(locked).constData(), 0700);
}

// A drive whose folder has gone (a medium taken out) shows its root with the up
// row alone; the up row reads it again, and another drive can be chosen.
void FtpBrowserTest::drive_not_ready() {
    test::TestScreen screen;
    test::MappedDrives drives(QStringLiteral("ce"));
    drives.make({QStringLiteral("c/x.txt"), QStringLiteral("e/y.txt")});
    panel().load();
    // Removed after the panel has loaded, so drive e is still offered in the box.
    QVERIFY(QDir(drives.host(QStringLiteral("e"))).removeRecursively());
    drive()->setCurrentIndex(drive()->findText(QStringLiteral("e:"), Qt::MatchStartsWith));
    QCOMPARE(panel().cur_path, QStringLiteral("e:"));
    QCOMPARE(frame_caption(), QStringLiteral("Files->e:"));
    compare_rows({}, {});
    // There is nothing above the root, so the path stays "e:" and the click amounts to another
    // attempt at reading.
    double_click_name(up);
    QCOMPARE(panel().cur_path, QStringLiteral("e:"));
    compare_rows({}, {});
    drive()->setCurrentIndex(drive()->findText(QStringLiteral("c:"), Qt::MatchStartsWith));
    compare_rows({}, {QStringLiteral("x.txt")});
}

// Names that a drive-letter path cannot carry are not rows, so they can never be
// followed into another folder: "a\b" would lead into c:\a\b.
void FtpBrowserTest::awkward_names_never_shown() {
    test::TestScreen screen;
    test::MappedDrives drives;
    // On the host a backslash is an ordinary character, so "a\\b" is a single folder beside the
    // real b inside a. Both would have the same drive-letter path.
    drives.make({QStringLiteral("c/a/b/"), QStringLiteral("c/a\\b/"),
                 QStringLiteral("c/a\\b/trap.txt"), QStringLiteral("c/x\\y.txt")});
    const QByteArray root = QFile::encodeName(drives.host(QStringLiteral("c")));
    // Made from raw bytes because a QString could not carry these names unchanged: FF and FE never
    // occur in UTF-8, and C3 must be followed by a continuation byte, which "(" is not.
    QCOMPARE(::mkdir((root + "/\xff\xfe").constData(), 0700), 0);
    // Covers both calls in one comparison: if open() fails it returns -1, and close(-1) fails as
    // well.
    QCOMPARE(::close(::open((root + "/bad\xc3(.txt").constData(), O_CREAT | O_WRONLY, 0600)), 0);
    QCOMPARE(::close(::open((root + "/ok.txt").constData(), O_CREAT | O_WRONLY, 0600)), 0);
    panel().load();
    // ok.txt was created by the same calls as the invalid name, so its row shows that the others
    // are missing because of their names.
    QCOMPARE(tk::list_rows(lst_file()),
             (QStringList{up_row, QStringLiteral("  a"), QStringLiteral("    ok.txt")}));
    double_click_name(QStringLiteral("a"));
    QCOMPARE(panel().cur_path, QStringLiteral("c:\\a"));
    compare_rows({QStringLiteral("b")}, {});
}

// A name is looked up exactly as the disk gives it: a leading U+FEFF stays. Line
// breaks and direction controls are drawn as visible symbols, one row each,
// while each row's text stays the name.
void FtpBrowserTest::odd_names_listed_as_named_and_drawn_visibly() {
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({QStringLiteral("c/\ufeffdocs/"), QStringLiteral("c/\ufeffdocs/inside.txt"),
                 QStringLiteral("c/two\nlines/"), QStringLiteral("c/evil\u202etxt.exe")});
    panel().load();
    compare_rows({QStringLiteral("\ufeffdocs"), QStringLiteral("two\nlines")},
                 {QStringLiteral("evil\u202etxt.exe")});
    // Taken before anything is clicked, since a selected row would make the two pictures differ.
    const QImage drawn = lst_file()->grab().toImage();
    // From the full row text, indentation included, to the form it should be drawn in. A row
    // missing from this table would be set to an empty text and spoil the comparison.
    const QHash<QString, QString> visible{
        {QStringLiteral("  \ufeffdocs"), QStringLiteral("  \u27e8U+FEFF\u27e9docs")},
        {QStringLiteral("  two\nlines"), QStringLiteral("  two\u240alines")},
        {QStringLiteral("    evil\u202etxt.exe"),
         QStringLiteral("    evil\u27e8U+202E\u27e9txt.exe")}};
    // The same list holding the visible forms looks the same.
    for (int k = 1; k < lst_file()->count(); ++k)
        lst_file()->item(k)->setText(visible.value(lst_file()->item(k)->text()));
    QCOMPARE(lst_file()->grab().toImage(), drawn);
    // The rows now hold the visible forms, so the list is filled again; otherwise no row with the
    // real name would be found below.
    panel().fill_file_list();
    double_click_name(QStringLiteral("\ufeffdocs"));
    QCOMPARE(panel().cur_path, QStringLiteral("c:\\\ufeffdocs"));
    compare_rows({}, {QStringLiteral("inside.txt")});
}

// Choosing another drive goes to its root, whatever folder was shown.
void FtpBrowserTest::change_of_drive() {
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({QStringLiteral("c/a/"), QStringLiteral("d/dd/"), QStringLiteral("d/f.txt")});
    panel().load();
    // Leaves the root first, so that arriving at "d:" cannot be explained by a path that was at
    // its root already.
    double_click_name(QStringLiteral("a"));
    QCOMPARE(panel().cur_path, QStringLiteral("c:\\a"));
    const int d = drive()->findText(QStringLiteral("d:"), Qt::MatchStartsWith);
    // findText() gives -1 when nothing matches, and setting that index would clear the box instead
    // of choosing a drive.
    QVERIFY(d >= 0);
    drive()->setCurrentIndex(d);
    QCOMPARE(panel().cur_path, QStringLiteral("d:"));
    QCOMPARE(frame_caption(), QStringLiteral("Files->d:"));
    compare_rows({QStringLiteral("dd")}, {QStringLiteral("f.txt")});
}

// Each opening starts again at the root of the process's drive.
void FtpBrowserTest::closing_and_reopening() {
    test::TestScreen screen;
    // The process's drive is d here, not the first in the list, so falling back to the first drive
    // would be noticed.
    test::MappedDrives drives(QStringLiteral("cd"), u'd');
    drives.make({QStringLiteral("c/c1/"), QStringLiteral("d/d1/"), QStringLiteral("d/d1/in.txt")});
    panel().load();
    QCOMPARE(panel().cur_path, QStringLiteral("d:"));
    double_click_name(QStringLiteral("d1"));
    // Drive and folder are both moved away from their starting values, so the reopening has to
    // reset the two of them.
    drive()->setCurrentIndex(drive()->findText(QStringLiteral("c:"), Qt::MatchStartsWith));
    double_click_name(QStringLiteral("c1"));
    QCOMPARE(panel().cur_path, QStringLiteral("c:\\c1"));
    shell::slide_out_panel();
    QCOMPARE(test::stack_names(), QStringList{QStringLiteral("base")});
    panel().load();
    // The box must return to d together with the path; resetting one alone would show a drive that
    // does not match the rows.
    QVERIFY(drive()->currentText().startsWith(QStringLiteral("d:")));
    QCOMPARE(panel().cur_path, QStringLiteral("d:"));
    QCOMPARE(frame_caption(), QStringLiteral("Files->d:"));
    compare_rows({QStringLiteral("d1")}, {});
}

// The list and the caption are filled before the panel's first step on screen.
void FtpBrowserTest::filled_before_it_slides_in() {
    test::TestScreen screen;
    test::MappedDrives drives;
    drives.make({QStringLiteral("c/a/")});
    test::StepRecorder rec;
    QStringList first_rows;
    QString first_caption;
    // Reads the panel from within the first step. After load() the list is full in any case, so a
    // later look could not tell when it was filled. The recorder has to be set up before load()
    // for this.
    rec.on_step = [&](int k) {
        if (k == 0) {
            first_rows = tk::list_rows(lst_file());
            first_caption = frame_caption();
        }
    };
    panel().load();
    QVERIFY(!rec.steps.isEmpty());
    QVERIFY(rec.steps.first().visible);
    // The first step already counts as visible but starts exactly at the right edge of the screen;
    // the panel ends 7440 to the left of that edge.
    QCOMPARE(rec.steps.first().left, screen.width());
    QCOMPARE(first_caption, QStringLiteral("Files->c:"));
    QCOMPARE(first_rows, (QStringList{up_row, QStringLiteral("  a")}));
    QCOMPARE(panel().left(), screen.width() - 7440);
    QCOMPARE(panel().top(), screen.height() - 8695);
}

// Creates the application object before the test object, whose toolbar member is already a window.
QTEST_MAIN(FtpBrowserTest)
#include "tst_files_browser.moc"
