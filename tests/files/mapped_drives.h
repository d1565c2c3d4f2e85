#pragma once

// Temporary folder trees mapped to drive letters, installed as the file system
// the FTP panel reads for the lifetime of the object.

#include "files/file_system.h"
#include "files/posix_file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cstdio>
#include <ftw.h>

namespace test {

class MappedDrives {
public:
    // One empty folder per letter; `current` is the process's drive.
    explicit MappedDrives(const QString& letters = QStringLiteral("cd"), QChar current = u'c') {
        QList<files::Drive> drives;
        for (QChar l : letters) {
            QDir(tmp_.path()).mkdir(l);
            drives.append({l, QFile::encodeName(tmp_.path() + u'/' + l)});
        }
        fs_ = std::make_unique<files::PosixFileSystem>(drives, current);
        previous_ = files::set_file_system(fs_.get());
    }
    ~MappedDrives() {
        files::set_file_system(previous_);
        // Names that are not valid UTF-8 cannot be removed by QDir; remove the
        // tree by its bytes.
        ::nftw(
            QFile::encodeName(tmp_.path()).constData(),
            [](const char* p, const struct stat*, int, FTW*) { return std::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    MappedDrives(const MappedDrives&) = delete;
    MappedDrives& operator=(const MappedDrives&) = delete;

    files::PosixFileSystem& fs() { return *fs_; }

    // The host path of a place on a drive: host("c", "a/b").
    QString host(const QString& where) const { return tmp_.path() + u'/' + where; }
    // Creates the folders and files of a tree given as paths from the top, one
    // per item; a path ending with "/" is a folder: {"c/a/", "c/a/x.txt"}.
    void make(const QStringList& items) const {
        for (const QString& item : items) {
            if (item.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(host(item)));
            } else {
                QFile f(host(item));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
    }

private:
    QTemporaryDir tmp_;
    std::unique_ptr<files::PosixFileSystem> fs_;
    files::FileSystem* previous_ = nullptr;
};

} // namespace test
