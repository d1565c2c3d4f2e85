/*
 * Checks a POSIX file system class that shows host folders as drive letters, with paths such as
 * c:\sub. initTestCase builds one tree under root_, and the listing, scan and attribute tests
 * query it through the shared drives_ fixture. Two of those tests add folders below c:\sub, so the
 * top level of c: stays as built and can be compared name by name. The translate test works on
 * path text alone, the mount table test makes its own temporary folders, and the last test reads
 * the real machine.
 */
#include "files/posix_file_system.h"
#include "mapped_drives.h"

#include <QtTest>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using files::listing;

// The POSIX file system seen through drive letters, over a temporary tree that
// holds every kind of entry the panel can meet.
class PosixFileSystemTest : public QObject {
    Q_OBJECT

    test::MappedDrives drives_{QStringLiteral("c")};
    // Host path behind c:, kept as bytes because some names in the tree are not valid text. It
    // carries no trailing slash: the tests append "/name" themselves, and translate() must return
    // exactly these bytes for c:.
    QByteArray root_;

private Q_SLOTS:
    // Qt Test calls this once, before the first test. The other slots run in the order declared
    // here, and a slot ending in _data supplies the rows for the test of the same name.
    void initTestCase();

    void listing_kinds_data();
    void listing_kinds();
    void listing_order();
    void scan_is_the_two_passes_data();
    void scan_is_the_two_passes();
    void attributes_data();
    void attributes();
    void translate_data();
    void translate();
    void drives_from_mounts_data();
    void drives_from_mounts();
    void machine_drives();
};

void PosixFileSystemTest::initTestCase() {
    root_ = QFile::encodeName(drives_.host(QStringLiteral("c")));
    // A trailing slash asks for a folder. The backslash is an ordinary character in a POSIX name,
    // so a\b is one file and c\d one folder, neither of which a drive-letter path can express.
    drives_.make({QStringLiteral("c/sub/"), QStringLiteral("c/plain.txt"),
                  QStringLiteral("c/my file"), QStringLiteral("c/caf\u00e9"),
                  QStringLiteral("c/\ufeffbom"), QStringLiteral("c/\ufeffbdir/"),
                  QStringLiteral("c/.hidden"), QStringLiteral("c/.hdir/"), QStringLiteral("c/a\\b"),
                  QStringLiteral("c/c\\d/"), QStringLiteral("c/readonly.txt")});
    // Joins bytes rather than QStrings, since the invalid UTF-8 names used below would not survive
    // a round trip through QString.
    const auto at = [this](const char* name) { return QByteArray(root_ + '/' + name); };
    // Without any write bit the file must come back with the read-only attribute, which
    // attributes_data expects as 1.
    QCOMPARE(::chmod(at("readonly.txt").constData(), 0444), 0);
    QCOMPARE(::mkfifo(at("pipe").constData(), 0600), 0);
    // The relative targets resolve against the folder that holds the link, so they work wherever
    // the temporary tree lies. Nothing called "missing" is ever created, which keeps "nowhere"
    // dangling, and to_null leads to a character device.
    QCOMPARE(::symlink("sub", at("to_sub").constData()), 0);
    QCOMPARE(::symlink("plain.txt", at("to_plain").constData()), 0);
    QCOMPARE(::symlink("missing", at("nowhere").constData()), 0);
    QCOMPARE(::symlink("/dev/null", at("to_null").constData()), 0);
    // Names that are not valid UTF-8: a lone continuation byte, a cut sequence,
    // an encoded surrogate.
    for (const char* bad : {"\xff\xfe.txt", "\xc3(dir", "\xed\xa0\x80x"}) {
        // One check covers both calls: a failed open gives -1, and closing -1 fails as well.
        QVERIFY(::close(::open(at(bad).constData(), O_CREAT | O_WRONLY, 0600)) == 0);
    }
    QVERIFY(::mkdir(at("\xe9t\xe9").constData(), 0700) == 0); // Latin-1 bytes, not UTF-8

    // A socket, bound in the tree; the path must fit sun_path.
    const QByteArray sock = at("sock");
    // The strict comparison leaves room for the terminating zero: with a sun_path of 108 bytes, a
    // path of 107 still fits. The zero itself comes from the addr{} initialisation, as memcpy
    // copies only the path. A longer path leaves the socket out instead of failing, and no
    // expected result depends on it.
    if (sock.size() < static_cast<qsizetype>(sizeof(sockaddr_un{}.sun_path))) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, sock.constData(), static_cast<size_t>(sock.size()));
        // Binding creates the entry in the folder, and that entry stays after the descriptor is
        // closed, so the listings have a real socket to pass over.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
}

// The expected names are complete, so whatever is absent from a row must not be listed: pipe,
// to_null, nowhere, a\b and the names that are not UTF-8, for example. The links to_sub and
// to_plain do appear, under their own names and with the kind of their targets.
void PosixFileSystemTest::listing_kinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    const QStringList files{QStringLiteral("plain.txt"),    QStringLiteral("my file"),
                            QStringLiteral("caf\u00e9"),    QStringLiteral("\ufeffbom"),
                            QStringLiteral("readonly.txt"), QStringLiteral("to_plain")};
    QTest::newRow("folders and files")
        << int(listing::folders_and_files)
        << (QStringList{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("sub"),
                        QStringLiteral("to_sub"), QStringLiteral("\ufeffbdir")} +
            files);
    QTest::newRow("files only") << int(listing::files_only) << files;
}

// Hidden and system entries, dangling links and names a drive-letter path cannot
// carry never come back; links are followed to what they lead to.
void PosixFileSystemTest::listing_kinds() {
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    QStringList listed = drives_.fs().list(QStringLiteral("c:"), listing(kind));
    // Both sides are sorted because this test is about which names come back; their order is
    // checked in listing_order.
    listed.sort();
    names.sort();
    QCOMPARE(listed, names);
    // The same folder named with a trailing backslash, as a pattern names it.
    QStringList again = drives_.fs().list(QStringLiteral("c:\\"), listing(kind));
    again.sort();
    QCOMPARE(again, names);
}

// A folder's names come in the order a person reads, the same for every
// listing: without regard to case first, then by character code.
void PosixFileSystemTest::listing_order() {
    // Lies below sub and not at the top of c:, whose exact contents other tests compare.
    const QByteArray folder = root_ + "/sub/order";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // The creation order differs from the expected one, so a listing that merely kept it would
    // fail. Having both b and B needs a host file system that tells case apart.
    for (const char* name : {"b", "_x", "B", "a", "A1", "\xc3\xa9"})
        QVERIFY(::close(::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY, 0600)) == 0);
    QCOMPARE(::mkdir((folder + "/Ab").constData(), 0700), 0);
    // '_' is 0x5F, between 'A' (0x41) and 'a' (0x61), so _x comes first only if case is folded to
    // lower. "a" precedes "A1" as its prefix once folded. "B" and "b" are equal when folded, and
    // the character codes 0x42 and 0x62 then put B first.
    const QStringList files{QStringLiteral("_x"), QStringLiteral("a"), QStringLiteral("A1"),
                            QStringLiteral("B"),  QStringLiteral("b"), QStringLiteral("\u00e9")};
    QCOMPARE(drives_.fs().list(QStringLiteral("c:\\sub\\order"), listing::files_only), files);
    // Folders are not grouped apart: Ab stands between A1 and B, as its folded name demands.
    QCOMPARE(drives_.fs().list(QStringLiteral("c:\\sub\\order"), listing::folders_and_files),
             (QStringList{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("_x"),
                          QStringLiteral("a"), QStringLiteral("A1"), QStringLiteral("Ab"),
                          QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("\u00e9")}));
    // scan returns folders and files separately, each in the same order, and leaves out the "."
    // and ".." entries that the listing gives.
    const files::folder_names scanned = drives_.fs().scan(QStringLiteral("c:\\sub\\order"));
    QCOMPARE(scanned.folders, QStringList{QStringLiteral("Ab")});
    QCOMPARE(scanned.files, files);
}

void PosixFileSystemTest::scan_is_the_two_passes_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("links, pipes, hidden and awkward names") << QStringLiteral("c:");
    QTest::newRow("empty folder") << QStringLiteral("c:\\sub\\empty");
    QTest::newRow("missing folder") << QStringLiteral("c:\\missing");
    QTest::newRow("no such drive") << QStringLiteral("q:");
    // The folder holds one folder and one file but has no search permission while it is read: the
    // names can be had, yet nothing behind them can be examined.
    QTest::newRow("readable, not searchable") << QStringLiteral("c:\\sub\\closed");
}

// The one-pass reading of a folder gives what the folders-and-files listing
// with an attribute query per name, then the files-only listing, give.
void PosixFileSystemTest::scan_is_the_two_passes() {
    QFETCH(QString, folder);
    // Permission bits do not hold root back, so the closed folder would be open after all and the
    // row would test nothing.
    if (folder.endsWith(QStringLiteral("closed")) && ::geteuid() == 0)
        QSKIP("root searches every folder");
    const QByteArray sub = root_ + "/sub";
    // The function runs once per row, and mkdir fails on a folder that exists, so only the first
    // row to get here builds the extra folders.
    if (!QFile::exists(QFile::decodeName(sub + "/empty"))) {
        QCOMPARE(::mkdir((sub + "/empty").constData(), 0700), 0);
        QCOMPARE(::mkdir((sub + "/closed").constData(), 0700), 0);
        QCOMPARE(::mkdir((sub + "/closed/inner").constData(), 0700), 0);
        QVERIFY(::close(::open((sub + "/closed/file").constData(), O_CREAT | O_WRONLY, 0600)) == 0);
    }
    // Mode 0600 keeps the read bit, which allows reading the names, and drops the execute bit,
    // which looking up an entry needs.
    if (folder.endsWith(QStringLiteral("closed")))
        QCOMPARE(::chmod((sub + "/closed").constData(), 0600), 0);
    files::PosixFileSystem& fs = drives_.fs();
    const files::folder_names one = fs.scan(folder);
    // The qualified name selects the base class version of scan on the same object, which gives
    // the second result to compare with.
    const files::folder_names two = fs.files::FileSystem::scan(folder);
    // Has to come before the comparisons: a failing QCOMPARE returns from the function at once and
    // would leave the folder closed.
    if (folder.endsWith(QStringLiteral("closed")))
        QCOMPARE(::chmod((sub + "/closed").constData(), 0700),
                 0); // so that the tree can be removed
    // Compared without sorting, so the two ways must agree on order too.
    QCOMPARE(one.folders, two.folders);
    QCOMPARE(one.files, two.files);
    // Fixed names guard against both ways being wrong alike, for instance both empty. The name
    // starting with U+FEFF is last because that code lies above the letters.
    if (folder == QStringLiteral("c:"))
        QCOMPARE(one.folders, (QStringList{QStringLiteral("sub"), QStringLiteral("to_sub"),
                                           QStringLiteral("\ufeffbdir")}));
}

void PosixFileSystemTest::attributes_data() {
    QTest::addColumn<QString>("path");
    // The bits add up: 1 for read-only, 2 for hidden, 4 for pipes and devices, 16 for a folder. A
    // hidden folder thus gives 2 + 16 = 18, and a plain file gives 0, which is why failure needs a
    // value of its own.
    QTest::addColumn<int>("bits"); // -1: cannot be read
    QTest::newRow("drive root") << QStringLiteral("c:") << 16;
    QTest::newRow("folder") << QStringLiteral("c:\\sub") << 16;
    QTest::newRow("link to a folder") << QStringLiteral("c:\\to_sub") << 16;
    QTest::newRow("file") << QStringLiteral("c:\\plain.txt") << 0;
    QTest::newRow("link to a file") << QStringLiteral("c:\\to_plain") << 0;
    QTest::newRow("read-only file") << QStringLiteral("c:\\readonly.txt") << 1;
    // A leading U+FEFF is part of the name, not a mark to drop.
    QTest::newRow("file after a byte-order mark") << QStringLiteral("c:\\\ufeffbom") << 0;
    QTest::newRow("folder after a byte-order mark") << QStringLiteral("c:\\\ufeffbdir") << 16;
    QTest::newRow("hidden file") << QStringLiteral("c:\\.hidden") << 2;
    QTest::newRow("hidden folder") << QStringLiteral("c:\\.hdir") << 18;
    QTest::newRow("pipe") << QStringLiteral("c:\\pipe") << 4;
    QTest::newRow("link to a device") << QStringLiteral("c:\\to_null") << 4;
    // These two rows name sub and the drive root. Their last part starts with a dot, yet the
    // result must be 16 and not the 18 of a hidden folder.
    QTest::newRow("dot") << QStringLiteral("c:\\sub\\.") << 16;
    QTest::newRow("dot dot") << QStringLiteral("c:\\sub\\..") << 16;
    QTest::newRow("dangling link") << QStringLiteral("c:\\nowhere") << -1;
    QTest::newRow("missing") << QStringLiteral("c:\\missing") << -1;
    // The folder named "c\d" on disk is not the path c:\c\d.
    QTest::newRow("name with a backslash") << QStringLiteral("c:\\c\\d") << -1;
    QTest::newRow("no such drive") << QStringLiteral("q:\\sub") << -1;
}

void PosixFileSystemTest::attributes() {
    QFETCH(QString, path);
    QFETCH(int, bits);
    QCOMPARE(drives_.fs().attributes(path).value_or(-1), bits);
}

void PosixFileSystemTest::translate_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host"); // below the drive's folder; null: refused
    // A separate flag is needed because an empty host is also a valid answer: it stands for the
    // drive's own folder, as in the first two rows.
    QTest::addColumn<bool>("refused");
    QTest::newRow("root") << QStringLiteral("c:") << QStringLiteral("") << false;
    QTest::newRow("root with backslash") << QStringLiteral("c:\\") << QStringLiteral("") << false;
    QTest::newRow("upper-case letter") << QStringLiteral("C:\\a") << QStringLiteral("/a") << false;
    QTest::newRow("two levels") << QStringLiteral("c:\\a\\b c") << QStringLiteral("/a/b c")
                                << false;
    QTest::newRow("trailing backslash")
        << QStringLiteral("c:\\a\\") << QStringLiteral("/a") << false;
    QTest::newRow("dot") << QStringLiteral("c:\\a\\.\\b") << QStringLiteral("/a/b") << false;
    // The parts are a, b and "..", which removes b and leaves /a. The tree has no folder a, so the
    // answer cannot depend on what is on disk.
    QTest::newRow("dot dot") << QStringLiteral("c:\\a\\b\\..") << QStringLiteral("/a") << false;
    // With no part left to remove, ".." has no effect, so the result is etc inside the drive's
    // folder and not the host's /etc.
    QTest::newRow("dot dot stops at the drive")
        << QStringLiteral("c:\\..\\..\\etc") << QStringLiteral("/etc") << false;
    QTest::newRow("non-ASCII") << QStringLiteral("c:\\caf\u00e9") << QStringLiteral("/caf\u00e9")
                               << false;
    QTest::newRow("byte-order mark first")
        << QStringLiteral("c:\\\ufeffa\\\ufeff") << QStringLiteral("/\ufeffa/\ufeff") << false;
    QTest::newRow("no such drive") << QStringLiteral("q:\\a") << QStringLiteral("") << true;
    QTest::newRow("relative to the drive") << QStringLiteral("c:a") << QStringLiteral("") << true;
    // An empty part is refused between two names, although a single backslash at the end is
    // accepted.
    QTest::newRow("empty part") << QStringLiteral("c:\\a\\\\b") << QStringLiteral("") << true;
    // Only the backslash separates parts here, but the host would split at the slashes too, and
    // a/../../etc would then climb out of the drive's folder.
    QTest::newRow("slash in a part")
        << QStringLiteral("c:\\a/../../etc") << QStringLiteral("") << true;
    QTest::newRow("no colon") << QStringLiteral("c") << QStringLiteral("") << true;
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("") << true;
    // A lone surrogate has no valid UTF-8 form. It is appended as a QChar because a string literal
    // may not contain one.
    QTest::newRow("lone surrogate")
        << (QStringLiteral("c:\\a") + QChar(0xd800)) << QStringLiteral("") << true;
    // A host call reads its path up to the first zero, so this one would silently name "a"
    // instead.
    QTest::newRow("nul") << (QStringLiteral("c:\\a") + QChar(0) + QStringLiteral("b"))
                         << QStringLiteral("") << true;
}

void PosixFileSystemTest::translate() {
    QFETCH(QString, path);
    QFETCH(QString, host);
    QFETCH(bool, refused);
    const std::optional<QByteArray> got = drives_.fs().translate(path);
    if (refused) {
        // The message shows the path that should have been refused; the conditional avoids reading
        // an empty optional when the refusal came as expected.
        QVERIFY2(!got, got ? got->constData() : "");
        return;
    }
    QVERIFY(got);
    QCOMPARE(*got, root_ + host.toUtf8());
}

void PosixFileSystemTest::drives_from_mounts_data() {
    QTest::addColumn<QStringList>("mounts"); // "path type"; T is a temporary folder
    QTest::addColumn<QStringList>("drives"); // "letter path"
    QTest::newRow("root only") << QStringList{QStringLiteral("/ ext4")}
                               << QStringList{QStringLiteral("c /")};
    QTest::newRow("no table") << QStringList{} << QStringList{QStringLiteral("c /")};
    // Type and place both count: tmpfs is left out under /dev and /run but gets a letter at T/tmp.
    QTest::newRow("pseudo and system mounts left out")
        << QStringList{QStringLiteral("/ overlay"),       QStringLiteral("/proc proc"),
                       QStringLiteral("/sys sysfs"),      QStringLiteral("/dev devtmpfs"),
                       QStringLiteral("/dev/shm tmpfs"),  QStringLiteral("/run tmpfs"),
                       QStringLiteral("/run/lock tmpfs"), QStringLiteral("T/sysfs sysfs"),
                       QStringLiteral("T/cg cgroup2"),    QStringLiteral("T/tmp tmpfs")}
        << QStringList{QStringLiteral("c /"), QStringLiteral("d T/tmp")};
    // T/b stands before T/a in the table, but letters follow the sorted paths, so T/a, T/a/in and
    // T/b become d, e and f.
    QTest::newRow("letters in the order of the paths")
        << QStringList{QStringLiteral("/ ext4"), QStringLiteral("T/b ext4"),
                       QStringLiteral("T/a vfat"), QStringLiteral("T/a/in ext4")}
        << QStringList{QStringLiteral("c /"), QStringLiteral("d T/a"), QStringLiteral("e T/a/in"),
                       QStringLiteral("f T/b")};
    QTest::newRow("a mount over a file left out")
        << QStringList{QStringLiteral("/ ext4"), QStringLiteral("T/file ext4"),
                       QStringLiteral("T/gone ext4")}
        << QStringList{QStringLiteral("c /")};
    // T/a ends as proc and gets no letter; T/b ends as ext4 and gets d, since the dropped path
    // uses up none.
    QTest::newRow("the later mount over a path counts")
        << QStringList{QStringLiteral("/ ext4"), QStringLiteral("T/a ext4"),
                       QStringLiteral("T/a proc"), QStringLiteral("T/b proc"),
                       QStringLiteral("T/b ext4")}
        << QStringList{QStringLiteral("c /"), QStringLiteral("d T/b")};
    // Thirty mounts compete for the 23 letters from d to z ('d' + 22 is 'z'), so m23 to m29 go
    // without. The two-digit numbers make the text order match the number order.
    QStringList many{QStringLiteral("/ ext4")};
    for (int k = 0; k < 30; ++k)
        many << QStringLiteral("T/m%1 ext4").arg(k, 2, 10, QChar(u'0'));
    QStringList lettered{QStringLiteral("c /")};
    for (int k = 0; k < 23; ++k)
        lettered << QStringLiteral("%1 T/m%2").arg(QChar(u'd' + k)).arg(k, 2, 10, QChar(u'0'));
    QTest::newRow("letters end at z") << many << lettered;
}

void PosixFileSystemTest::drives_from_mounts() {
    QFETCH(QStringList, mounts);
    QFETCH(QStringList, drives);
    QTemporaryDir t;
    QList<files::Mount> table;
    for (QString m : mounts) {
        m.replace(QStringLiteral("T/"), t.path() + u'/');
        const QStringList parts = m.split(u' ');
        // Each row text is split at its space into path and type, so the paths in the rows hold no
        // spaces.
        table.append({QFile::encodeName(parts[0]), parts[1].toLatin1()});
        // Only paths inside the temporary folder are created, never system paths such as /proc. A
        // path ending in "gone" stays absent, and one ending in "file" becomes a regular file.
        if (parts[0].startsWith(t.path()) && !parts[0].endsWith(QStringLiteral("gone"))) {
            if (parts[0].endsWith(QStringLiteral("file"))) {
                QFile f(parts[0]);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else {
                // mkpath also succeeds on an existing folder, which matters for the row that lists
                // T/a and T/b twice.
                QVERIFY(QDir().mkpath(parts[0]));
            }
        }
    }
    QStringList got;
    // The temporary folder is turned back into T/, because its real name changes from run to run.
    for (const files::Drive& d : files::drives_from_mounts(table))
        got << QString(d.letter) + u' ' +
                   QFile::decodeName(d.path).replace(t.path() + u'/', QStringLiteral("T/"));
    QCOMPARE(got, drives);
}

// The machine's own drives: the root file system is c:, and the current drive is
// one of the listed ones.
void PosixFileSystemTest::machine_drives() {
    files::PosixFileSystem fs;
    const QStringList texts = fs.drives();
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.first(), QStringLiteral("c: [/]"));
    // current_drive() has to return the full text as listed, such as "c: [/]", and not just a
    // letter.
    QVERIFY2(texts.contains(fs.current_drive()), qPrintable(fs.current_drive()));
    for (const QString& t : texts)
        QVERIFY2(t.size() > 2 && t.at(0).isLower() && t.at(1) == u':', qPrintable(t));
    QVERIFY(
        fs.list(QStringLiteral("c:"), listing::folders_and_files).contains(QStringLiteral("..")));
}

// No window is involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(PosixFileSystemTest)
#include "tst_files_file_system.moc"
