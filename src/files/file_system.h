#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace files {

// Attribute bits of an entry, as the folder browser reads them.
inline constexpr int attr_read_only = 1;
inline constexpr int attr_hidden = 2;
inline constexpr int attr_system = 4;
inline constexpr int attr_directory = 16;

// The two kinds of folder listing the browser asks for. Neither returns hidden
// or system entries.
enum class listing {
    // Folders in addition to ordinary files, "." and ".." included (the pattern
    // "folder\" with the folder attribute).
    folders_and_files,
    // Ordinary files only (the pattern "folder\*" with no attribute).
    files_only,
};

// A folder as the browser reads it: its subfolders, then its ordinary files,
// each group in the file system's order.
struct folder_names {
    QStringList folders;
    QStringList files;
};

// What the browser needs of the machine's file system. Paths are drive-letter
// paths: "c:" for a root, "c:\a\b" below it. Nothing here writes to disk or
// changes the process's current folder.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The names of a folder's entries of one kind, in the file system's order.
    // A name is never empty and never holds a backslash, so appending it to a
    // path adds exactly one part. A folder that cannot be listed has no names.
    virtual QStringList list(const QString& folder, listing kind) = 0;
    // The attribute bits of an entry, or nothing when they cannot be read.
    virtual std::optional<int> attributes(const QString& path) = 0;
    // The browser's reading of a folder: the names of the folders-and-files
    // listing whose attributes say folder, "." and ".." left out, then the
    // files-only listing. This does exactly that through list() and
    // attributes(); a file system that can tell both from one listing pass
    // answers it that way.
    virtual folder_names scan(const QString& folder);
    // The machine's drives as the drive list shows them; each text begins with
    // the drive letter and a colon, "c: [/]".
    virtual QStringList drives() = 0;
    // The text of the drive that holds the process's current folder.
    virtual QString current_drive() = 0;
};

// The file system the panel reads: the machine's own unless a test installed one.
FileSystem& file_system();
// Tests: installs a file system and returns the one it replaces; null restores
// the machine's own.
FileSystem* set_file_system(FileSystem* fs);

// The machine's own file system; each platform's implementation provides it.
FileSystem& machine_file_system();

} // namespace files
