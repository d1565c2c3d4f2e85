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
using namespace Qt::StringLiterals;

// The POSIX file system seen through drive letters, over a temporary tree that
// holds every kind of entry the panel can meet.
class PosixFileSystemTest : public QObject {
    Q_OBJECT

    test::MappedDrives drives_{QStringLiteral("c")};
    QByteArray root_;

private Q_SLOTS:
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
    drives_.make({QStringLiteral("c/sub/"), QStringLiteral("c/plain.txt"),
                  QStringLiteral("c/my file"), QStringLiteral("c/caf\u00e9"),
                  QStringLiteral("c/\ufeffbom"), QStringLiteral("c/\ufeffbdir/"),
                  QStringLiteral("c/.hidden"), QStringLiteral("c/.hdir/"), QStringLiteral("c/a\\b"),
                  QStringLiteral("c/c\\d/"), QStringLiteral("c/readonly.txt")});
    const auto at = [this](const char* name) { return QByteArray(root_ + '/' + name); };
    QCOMPARE(::chmod(at("readonly.txt").constData(), 0444), 0);
    QCOMPARE(::mkfifo(at("pipe").constData(), 0600), 0);
    QCOMPARE(::symlink("sub", at("to_sub").constData()), 0);
    QCOMPARE(::symlink("plain.txt", at("to_plain").constData()), 0);
    QCOMPARE(::symlink("missing", at("nowhere").constData()), 0);
    QCOMPARE(::symlink("/dev/null", at("to_null").constData()), 0);
    // Names that are not valid UTF-8: a lone continuation byte, a cut sequence,
    // an encoded surrogate.
    for (const char* bad : {"\xff\xfe.txt", "\xc3(dir", "\xed\xa0\x80x"}) {
        QVERIFY(::close(::open(at(bad).constData(), O_CREAT | O_WRONLY, 0600)) == 0);
    }
    QVERIFY(::mkdir(at("\xe9t\xe9").constData(), 0700) == 0); // Latin-1 bytes, not UTF-8

    // A socket, bound in the tree; the path must fit sun_path.
    const QByteArray sock = at("sock");
    if (sock.size() < static_cast<qsizetype>(sizeof(sockaddr_un{}.sun_path))) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, sock.constData(), static_cast<size_t>(sock.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
}

void PosixFileSystemTest::listing_kinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    const QStringList files{u"plain.txt"_s, u"my file"_s,      u"caf\u00e9"_s,
                            u"\ufeffbom"_s, u"readonly.txt"_s, u"to_plain"_s};
    QTest::newRow("folders and files")
        << int(listing::folders_and_files)
        << (QStringList{u"."_s, u".."_s, u"sub"_s, u"to_sub"_s, u"\ufeffbdir"_s} + files);
    QTest::newRow("files only") << int(listing::files_only) << files;
}

// Hidden and system entries, dangling links and names a drive-letter path cannot
// carry never come back; links are followed to what they lead to.
void PosixFileSystemTest::listing_kinds() {
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    QStringList listed = drives_.fs().list(QStringLiteral("c:"), listing(kind));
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
    const QByteArray folder = root_ + "/sub/order";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    for (const char* name : {"b", "_x", "B", "a", "A1", "\xc3\xa9"})
        QVERIFY(::close(::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY, 0600)) == 0);
    QCOMPARE(::mkdir((folder + "/Ab").constData(), 0700), 0);
    const QStringList files{u"_x"_s, u"a"_s, u"A1"_s, u"B"_s, u"b"_s, u"\u00e9"_s};
    QCOMPARE(drives_.fs().list(u"c:\\sub\\order"_s, listing::files_only), files);
    QCOMPARE(drives_.fs().list(u"c:\\sub\\order"_s, listing::folders_and_files),
             (QStringList{u"."_s, u".."_s, u"_x"_s, u"a"_s, u"A1"_s, u"Ab"_s, u"B"_s, u"b"_s,
                          u"\u00e9"_s}));
    const files::folder_names scanned = drives_.fs().scan(u"c:\\sub\\order"_s);
    QCOMPARE(scanned.folders, QStringList{u"Ab"_s});
    QCOMPARE(scanned.files, files);
}

void PosixFileSystemTest::scan_is_the_two_passes_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("links, pipes, hidden and awkward names") << u"c:"_s;
    QTest::newRow("empty folder") << u"c:\\sub\\empty"_s;
    QTest::newRow("missing folder") << u"c:\\missing"_s;
    QTest::newRow("no such drive") << u"q:"_s;
    QTest::newRow("readable, not searchable") << u"c:\\sub\\closed"_s;
}

// The one-pass reading of a folder gives what the folders-and-files listing
// with an attribute query per name, then the files-only listing, give.
void PosixFileSystemTest::scan_is_the_two_passes() {
    QFETCH(QString, folder);
    if (folder.endsWith(u"closed"_s) && ::geteuid() == 0)
        QSKIP("root searches every folder");
    const QByteArray sub = root_ + "/sub";
    if (!QFile::exists(QFile::decodeName(sub + "/empty"))) {
        QCOMPARE(::mkdir((sub + "/empty").constData(), 0700), 0);
        QCOMPARE(::mkdir((sub + "/closed").constData(), 0700), 0);
        QCOMPARE(::mkdir((sub + "/closed/inner").constData(), 0700), 0);
        QVERIFY(::close(::open((sub + "/closed/file").constData(), O_CREAT | O_WRONLY, 0600)) == 0);
    }
    if (folder.endsWith(u"closed"_s))
        QCOMPARE(::chmod((sub + "/closed").constData(), 0600), 0);
    files::PosixFileSystem& fs = drives_.fs();
    const files::folder_names one = fs.scan(folder);
    const files::folder_names two = fs.files::FileSystem::scan(folder);
    if (folder.endsWith(u"closed"_s))
        QCOMPARE(::chmod((sub + "/closed").constData(), 0700),
                 0); // so that the tree can be removed
    QCOMPARE(one.folders, two.folders);
    QCOMPARE(one.files, two.files);
    if (folder == u"c:"_s)
        QCOMPARE(one.folders, (QStringList{u"sub"_s, u"to_sub"_s, u"\ufeffbdir"_s}));
}

void PosixFileSystemTest::attributes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bits"); // -1: cannot be read
    QTest::newRow("drive root") << u"c:"_s << 16;
    QTest::newRow("folder") << u"c:\\sub"_s << 16;
    QTest::newRow("link to a folder") << u"c:\\to_sub"_s << 16;
    QTest::newRow("file") << u"c:\\plain.txt"_s << 0;
    QTest::newRow("link to a file") << u"c:\\to_plain"_s << 0;
    QTest::newRow("read-only file") << u"c:\\readonly.txt"_s << 1;
    // A leading U+FEFF is part of the name, not a mark to drop.
    QTest::newRow("file after a byte-order mark") << u"c:\\\ufeffbom"_s << 0;
    QTest::newRow("folder after a byte-order mark") << u"c:\\\ufeffbdir"_s << 16;
    QTest::newRow("hidden file") << u"c:\\.hidden"_s << 2;
    QTest::newRow("hidden folder") << u"c:\\.hdir"_s << 18;
    QTest::newRow("pipe") << u"c:\\pipe"_s << 4;
    QTest::newRow("link to a device") << u"c:\\to_null"_s << 4;
    QTest::newRow("dot") << u"c:\\sub\\."_s << 16;
    QTest::newRow("dot dot") << u"c:\\sub\\.."_s << 16;
    QTest::newRow("dangling link") << u"c:\\nowhere"_s << -1;
    QTest::newRow("missing") << u"c:\\missing"_s << -1;
    // The folder named "c\d" on disk is not the path c:\c\d.
    QTest::newRow("name with a backslash") << u"c:\\c\\d"_s << -1;
    QTest::newRow("no such drive") << u"q:\\sub"_s << -1;
}

void PosixFileSystemTest::attributes() {
    QFETCH(QString, path);
    QFETCH(int, bits);
    QCOMPARE(drives_.fs().attributes(path).value_or(-1), bits);
}

void PosixFileSystemTest::translate_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host"); // below the drive's folder; null: refused
    QTest::addColumn<bool>("refused");
    QTest::newRow("root") << u"c:"_s << u""_s << false;
    QTest::newRow("root with backslash") << u"c:\\"_s << u""_s << false;
    QTest::newRow("upper-case letter") << u"C:\\a"_s << u"/a"_s << false;
    QTest::newRow("two levels") << u"c:\\a\\b c"_s << u"/a/b c"_s << false;
    QTest::newRow("trailing backslash") << u"c:\\a\\"_s << u"/a"_s << false;
    QTest::newRow("dot") << u"c:\\a\\.\\b"_s << u"/a/b"_s << false;
    QTest::newRow("dot dot") << u"c:\\a\\b\\.."_s << u"/a"_s << false;
    QTest::newRow("dot dot stops at the drive") << u"c:\\..\\..\\etc"_s << u"/etc"_s << false;
    QTest::newRow("non-ASCII") << u"c:\\caf\u00e9"_s << u"/caf\u00e9"_s << false;
    QTest::newRow("byte-order mark first")
        << u"c:\\\ufeffa\\\ufeff"_s << u"/\ufeffa/\ufeff"_s << false;
    QTest::newRow("no such drive") << u"q:\\a"_s << u""_s << true;
    QTest::newRow("relative to the drive") << u"c:a"_s << u""_s << true;
    QTest::newRow("empty part") << u"c:\\a\\\\b"_s << u""_s << true;
    QTest::newRow("slash in a part") << u"c:\\a/../../etc"_s << u""_s << true;
    QTest::newRow("no colon") << u"c"_s << u""_s << true;
    QTest::newRow("empty") << u""_s << u""_s << true;
    QTest::newRow("lone surrogate") << (u"c:\\a"_s + QChar(0xd800)) << u""_s << true;
    QTest::newRow("nul") << (u"c:\\a"_s + QChar(0) + u"b"_s) << u""_s << true;
}

void PosixFileSystemTest::translate() {
    QFETCH(QString, path);
    QFETCH(QString, host);
    QFETCH(bool, refused);
    const std::optional<QByteArray> got = drives_.fs().translate(path);
    if (refused) {
        QVERIFY2(!got, got ? got->constData() : "");
        return;
    }
    QVERIFY(got);
    QCOMPARE(*got, root_ + host.toUtf8());
}

void PosixFileSystemTest::drives_from_mounts_data() {
    QTest::addColumn<QStringList>("mounts"); // "path type"; T is a temporary folder
    QTest::addColumn<QStringList>("drives"); // "letter path"
    QTest::newRow("root only") << QStringList{u"/ ext4"_s} << QStringList{u"c /"_s};
    QTest::newRow("no table") << QStringList{} << QStringList{u"c /"_s};
    QTest::newRow("pseudo and system mounts left out")
        << QStringList{u"/ overlay"_s,       u"/proc proc"_s,     u"/sys sysfs"_s,
                       u"/dev devtmpfs"_s,   u"/dev/shm tmpfs"_s, u"/run tmpfs"_s,
                       u"/run/lock tmpfs"_s, u"T/sysfs sysfs"_s,  u"T/cg cgroup2"_s,
                       u"T/tmp tmpfs"_s}
        << QStringList{u"c /"_s, u"d T/tmp"_s};
    QTest::newRow("letters in the order of the paths")
        << QStringList{u"/ ext4"_s, u"T/b ext4"_s, u"T/a vfat"_s, u"T/a/in ext4"_s}
        << QStringList{u"c /"_s, u"d T/a"_s, u"e T/a/in"_s, u"f T/b"_s};
    QTest::newRow("a mount over a file left out")
        << QStringList{u"/ ext4"_s, u"T/file ext4"_s, u"T/gone ext4"_s} << QStringList{u"c /"_s};
    QTest::newRow("the later mount over a path counts")
        << QStringList{u"/ ext4"_s, u"T/a ext4"_s, u"T/a proc"_s, u"T/b proc"_s, u"T/b ext4"_s}
        << QStringList{u"c /"_s, u"d T/b"_s};
    QStringList many{u"/ ext4"_s};
    for (int k = 0; k < 30; ++k)
        many << u"T/m%1 ext4"_s.arg(k, 2, 10, QLatin1Char('0'));
    QStringList lettered{u"c /"_s};
    for (int k = 0; k < 23; ++k)
        lettered << u"%1 T/m%2"_s.arg(QChar(u'd' + k)).arg(k, 2, 10, QLatin1Char('0'));
    QTest::newRow("letters end at z") << many << lettered;
}

void PosixFileSystemTest::drives_from_mounts() {
    QFETCH(QStringList, mounts);
    QFETCH(QStringList, drives);
    QTemporaryDir t;
    QList<files::Mount> table;
    for (QString m : mounts) {
        m.replace(QLatin1String("T/"), t.path() + QLatin1Char('/'));
        const QStringList parts = m.split(QLatin1Char(' '));
        table.append({QFile::encodeName(parts[0]), parts[1].toLatin1()});
        if (parts[0].startsWith(t.path()) && !parts[0].endsWith(QLatin1String("gone"))) {
            if (parts[0].endsWith(QLatin1String("file"))) {
                QFile f(parts[0]);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else {
                QVERIFY(QDir().mkpath(parts[0]));
            }
        }
    }
    QStringList got;
    for (const files::Drive& d : files::drives_from_mounts(table))
        got << QString(d.letter) + QLatin1Char(' ') +
                   QFile::decodeName(d.path).replace(t.path() + QLatin1Char('/'),
                                                     QLatin1String("T/"));
    QCOMPARE(got, drives);
}

// The machine's own drives: the root file system is c:, and the current drive is
// one of the listed ones.
void PosixFileSystemTest::machine_drives() {
    files::PosixFileSystem fs;
    const QStringList texts = fs.drives();
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.first(), QStringLiteral("c: [/]"));
    QVERIFY2(texts.contains(fs.current_drive()), qPrintable(fs.current_drive()));
    for (const QString& t : texts)
        QVERIFY2(t.size() > 2 && t.at(0).isLower() && t.at(1) == QLatin1Char(':'), qPrintable(t));
    QVERIFY(
        fs.list(QStringLiteral("c:"), listing::folders_and_files).contains(QStringLiteral("..")));
}

QTEST_GUILESS_MAIN(PosixFileSystemTest)
#include "tst_files_file_system.moc"
