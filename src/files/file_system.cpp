#include "files/file_system.h"

namespace files {
namespace {

FileSystem*& installed() {
    static FileSystem* fs = nullptr;
    return fs;
}

} // namespace

folder_names FileSystem::scan(const QString& folder) {
    folder_names out;
    const QString prefix = folder + u'\\';
    for (const QString& name : list(folder, listing::folders_and_files)) {
        // Every name of this pass is queried, "." and ".." too. An entry whose
        // attributes cannot be read is not taken for a folder.
        const std::optional<int> bits = attributes(prefix + name);
        if (bits && (*bits & attr_directory) && name != QStringLiteral(".") &&
            name != QStringLiteral(".."))
            out.folders.append(name);
    }
    out.files = list(folder, listing::files_only);
    return out;
}

FileSystem& file_system() {
    return installed() ? *installed() : machine_file_system();
}

FileSystem* set_file_system(FileSystem* fs) {
    FileSystem* previous = installed();
    installed() = fs;
    return previous;
}

} // namespace files
