#pragma once

#include "files/file_system.h"

#include <QByteArray>
#include <QList>

namespace files {

// A drive: its lower-case letter and the host folder it stands for.
struct Drive {
    QChar letter;
    QByteArray path;
};

// One line of the mount table: where a file system is mounted and its type.
struct Mount {
    QByteArray path;
    QByteArray type;
};

// The drives a mount table gives. The root file system is c:; every other
// mounted file system that can hold the user's files follows, d: to z:, in the
// order of its mount path, so the same mounts always get the same letters.
// Pseudo file systems, mounts inside the system trees (/proc, /sys, /dev, /run
// except /run/media, /snap) and mounts over single files are left out; a
// later mount over the same path hides the earlier one.
QList<Drive> drives_from_mounts(const QList<Mount>& mounts);

// The file system of a POSIX machine seen through drive letters.
//
// Dot-names are hidden; devices, sockets and pipes are system entries; links
// are followed, and an entry whose link leads nowhere is left out of both
// listings. Names that a drive-letter path cannot carry faithfully (a
// backslash, bytes that are not valid UTF-8) are left out, so no name from
// disk can change which host path is read.
class PosixFileSystem final : public FileSystem {
public:
    // The machine's drives, from the mount table, read again at every drives().
    PosixFileSystem();
    // Exactly these drives, the one lettered `current` holding the process's
    // current folder. Tests map letters to temporary folders this way.
    PosixFileSystem(QList<Drive> drives, QChar current);

    // Names come sorted without regard to case, then by character code.
    QStringList list(const QString& folder, listing kind) override;
    folder_names scan(const QString& folder) override;
    std::optional<int> attributes(const QString& path) override;
    QStringList drives() override;
    QString current_drive() override;

    // The host path of a drive-letter path, or nothing when it names no drive or
    // holds a part that no listed name could be. "." and ".." are resolved by
    // name and never climb above the drive's folder.
    std::optional<QByteArray> translate(const QString& path) const;

private:
    const Drive* drive_of(QChar letter) const;
    static QString drive_text(const Drive& d);

    QList<Drive> drives_;
    bool from_mounts_;
    QChar current_;
};

} // namespace files
