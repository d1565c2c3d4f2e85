#include "files/posix_file_system.h"

#include "toolkit/text_order.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <mntent.h>
#include <sys/stat.h>

namespace files {
namespace {

// File systems that hold the kernel's or the system's objects, never the user's
// files. Memory file systems (tmpfs, ramfs) are kept: /tmp holds files.
bool pseudo_type(const QByteArray& type) {
    static const char* const types[] = {
        "proc",        "sysfs",      "cgroup",          "cgroup2",    "devpts",
        "devtmpfs",    "securityfs", "debugfs",         "tracefs",    "pstore",
        "bpf",         "mqueue",     "hugetlbfs",       "configfs",   "fusectl",
        "binfmt_misc", "autofs",     "efivarfs",        "rpc_pipefs", "nsfs",
        "selinuxfs",   "nfsd",       "fuse.gvfsd-fuse", "fuse.portal"};
    return std::any_of(std::begin(types), std::end(types),
                       [&](const char* t) { return type == t; });
}

bool under(const QByteArray& path, const char* tree) {
    const qsizetype n = static_cast<qsizetype>(std::strlen(tree));
    return path.startsWith(tree) && (path.size() == n || path.at(n) == '/');
}

// Mounts inside these trees belong to the system. Removable media mounted by
// the desktop under /run/media are the user's.
bool system_tree(const QByteArray& path) {
    if (under(path, "/run"))
        return !under(path, "/run/media");
    return under(path, "/proc") || under(path, "/sys") || under(path, "/dev") ||
           under(path, "/snap");
}

QList<Mount> read_mount_table() {
    QList<Mount> mounts;
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (!table)
        return mounts;
    while (const mntent* m = getmntent(table))
        mounts.append({QByteArray(m->mnt_dir), QByteArray(m->mnt_type)});
    endmntent(table);
    return mounts;
}

// A name from disk as text, or nothing when the text would not give back the
// same bytes (invalid UTF-8, an encoded surrogate).
std::optional<QString> decode(const char* name, size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    if (std::all_of(bytes, bytes + length, [](unsigned char c) { return c < 0x80; }))
        return QString::fromLatin1(name, static_cast<qsizetype>(length));
    const QByteArrayView raw(name, static_cast<qsizetype>(length));
    // A leading byte-order mark is part of the name, not a mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(raw);
    if (utf8.hasError() || text.toUtf8() != raw)
        return std::nullopt;
    return text;
}

// Appends one part of a drive-letter path as host bytes; false when no listed
// name could be this part.
bool append_part(QByteArray& out, QStringView part) {
    out.append('/');
    bool ascii = true;
    for (qsizetype k = 0; k < part.size(); ++k) {
        const QChar c = part.at(k);
        const char16_t u = c.unicode();
        if (u == u'/' || u == 0)
            return false;
        // An unpaired surrogate has no UTF-8 form. Checked here rather than by
        // decoding the bytes again, which would drop a leading U+FEFF.
        if (c.isHighSurrogate() && (k + 1 == part.size() || !part.at(k + 1).isLowSurrogate()))
            return false;
        if (c.isLowSurrogate() && (k == 0 || !part.at(k - 1).isHighSurrogate()))
            return false;
        ascii = ascii && u < 0x80;
    }
    if (ascii) {
        for (QChar c : part)
            out.append(static_cast<char>(c.unicode()));
        return true;
    }
    out.append(part.toUtf8());
    return true;
}

} // namespace

QList<Drive> drives_from_mounts(const QList<Mount>& mounts) {
    QList<Mount> kept;
    for (const Mount& m : mounts) {
        kept.removeIf([&](const Mount& k) { return k.path == m.path; });
        kept.append(m);
    }
    QList<QByteArray> others;
    for (const Mount& m : kept) {
        if (m.path == "/" || pseudo_type(m.type) || system_tree(m.path))
            continue;
        struct stat st;
        if (::stat(m.path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue; // a file bind-mounted over a file, or gone since
        others.append(m.path);
    }
    std::sort(others.begin(), others.end());
    QList<Drive> drives{{u'c', QByteArrayLiteral("/")}};
    char16_t letter = u'd';
    for (const QByteArray& path : others) {
        if (letter > u'z')
            break;
        drives.append({QChar(letter++), path});
    }
    return drives;
}

PosixFileSystem::PosixFileSystem()
    : drives_(drives_from_mounts(read_mount_table())), from_mounts_(true) {}

PosixFileSystem::PosixFileSystem(QList<Drive> drives, QChar current)
    : drives_(std::move(drives)), from_mounts_(false), current_(current.toLower()) {
    for (Drive& d : drives_)
        d.letter = d.letter.toLower();
}

const Drive* PosixFileSystem::drive_of(QChar letter) const {
    const QChar l = letter.toLower();
    for (const Drive& d : drives_)
        if (d.letter == l)
            return &d;
    return nullptr;
}

QString PosixFileSystem::drive_text(const Drive& d) {
    return d.letter + QStringLiteral(": [") + QFile::decodeName(d.path) + u']';
}

std::optional<QByteArray> PosixFileSystem::translate(const QString& path) const {
    if (path.size() < 2 || path.at(1) != u':')
        return std::nullopt;
    const Drive* d = drive_of(path.at(0));
    if (!d)
        return std::nullopt;
    QByteArray out = d->path;
    while (out.endsWith('/'))
        out.chop(1);
    const qsizetype base = out.size(); // ".." stops here
    const QStringView rest = QStringView(path).mid(2);
    if (!rest.isEmpty()) {
        if (rest.front() != u'\\')
            return std::nullopt; // "c:a" would mean the drive's own current folder
        qsizetype at = 1;
        while (at < rest.size()) {
            qsizetype end = rest.indexOf(u'\\', at);
            if (end < 0)
                end = rest.size();
            const QStringView part = rest.mid(at, end - at);
            if (part.isEmpty())
                return std::nullopt;
            if (part == QStringLiteral("..")) {
                const qsizetype slash = out.lastIndexOf('/');
                out.truncate(slash < base ? base : slash);
            } else if (part != QStringLiteral(".") && !append_part(out, part)) {
                return std::nullopt;
            }
            at = end + 1;
        }
    }
    if (out.isEmpty())
        out = QByteArrayLiteral("/");
    return out;
}

namespace {

// One listing pass over a folder: its "." and "..", subfolders and ordinary
// files, each kind told by the listing's own type and, only for a link or an
// unknown type, by a stat relative to the open folder; nothing when the path
// names no folder of a drive (no host path) or the folder cannot be read.
// Names come sorted as the file system's order: without regard to case, then
// by character code, so folders read in a stable, human order.
struct folder_pass {
    QStringList dots, folders, files;
};

std::optional<folder_pass> read_folder(const std::optional<QByteArray>& host) {
    if (!host)
        return std::nullopt;
    DIR* dir = ::opendir(host->constData());
    if (!dir)
        return std::nullopt;
    const int fd = ::dirfd(dir);
    folder_pass out;
    // A folder that can be read but not searched lists its names, but no
    // attribute query inside it succeeds, so none of them is taken for a folder.
    bool searched = false, searchable = true;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        const size_t length = std::strlen(n);
        if (n[0] == '.') {
            if (length == 1 || (length == 2 && n[1] == '.'))
                out.dots.append(QString::fromLatin1(n, static_cast<qsizetype>(length)));
            continue; // every other dot-name is hidden
        }
        if (std::memchr(n, '\\', length))
            continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, n, &st, 0) != 0)
                continue; // a link that leads nowhere, or gone since
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type != DT_DIR && type != DT_REG)
            continue; // devices, sockets and pipes are system entries
        if (type == DT_DIR && !searched) {
            struct stat st;
            searched = true;
            searchable = ::fstatat(fd, n, &st, 0) == 0 || errno != EACCES;
        }
        if (type == DT_DIR && !searchable)
            continue;
        if (std::optional<QString> name = decode(n, length))
            (type == DT_DIR ? out.folders : out.files).append(std::move(*name));
    }
    ::closedir(dir);
    tk::sort_texts(out.dots);
    tk::sort_texts(out.folders);
    tk::sort_texts(out.files);
    return out;
}

} // namespace

QStringList PosixFileSystem::list(const QString& folder, listing kind) {
    std::optional<folder_pass> pass = read_folder(translate(folder));
    if (!pass)
        return {};
    if (kind == listing::files_only)
        return std::move(pass->files);
    QStringList names = std::move(pass->dots);
    names.append(std::move(pass->folders));
    names.append(std::move(pass->files));
    tk::sort_texts(names);
    return names;
}

folder_names PosixFileSystem::scan(const QString& folder) {
    // The one listing pass already tells folders from files: the attribute
    // query of each name would only stat what the listing gave.
    std::optional<folder_pass> pass = read_folder(translate(folder));
    if (!pass)
        return {};
    return {std::move(pass->folders), std::move(pass->files)};
}

std::optional<int> PosixFileSystem::attributes(const QString& path) {
    const std::optional<QByteArray> host = translate(path);
    if (!host)
        return std::nullopt;
    struct stat st;
    if (::stat(host->constData(), &st) != 0)
        return std::nullopt;
    int bits = 0;
    if (S_ISDIR(st.st_mode))
        bits |= attr_directory;
    else if (!S_ISREG(st.st_mode))
        bits |= attr_system;
    if ((st.st_mode & 0222) == 0)
        bits |= attr_read_only;
    const QStringView name = QStringView(path).mid(path.lastIndexOf(u'\\') + 1);
    if (name.startsWith(u'.') && name != QStringLiteral(".") && name != QStringLiteral(".."))
        bits |= attr_hidden;
    return bits;
}

QStringList PosixFileSystem::drives() {
    if (from_mounts_)
        drives_ = drives_from_mounts(read_mount_table());
    QStringList texts;
    for (const Drive& d : drives_)
        texts.append(drive_text(d));
    return texts;
}

QString PosixFileSystem::current_drive() {
    if (!from_mounts_) {
        const Drive* d = drive_of(current_);
        return d ? drive_text(*d) : QString();
    }
    // The drive whose folder holds the current folder most closely; the root
    // file system holds every folder.
    const QByteArray cwd = QFile::encodeName(QDir::currentPath());
    const Drive* best = &drives_.front();
    for (const Drive& d : drives_) {
        const bool holds =
            cwd.startsWith(d.path) && (cwd.size() == d.path.size() || cwd.at(d.path.size()) == '/');
        if (holds && d.path.size() > best->path.size())
            best = &d;
    }
    return drive_text(*best);
}

FileSystem& machine_file_system() {
    static PosixFileSystem fs;
    return fs;
}

} // namespace files
