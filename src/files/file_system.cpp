#include "files/file_system.h"

namespace files {
namespace {

FileSystem*& installed() {
    static FileSystem* fs = nullptr;
    return fs;
}

} // namespace

FileSystem& file_system() {
    return installed() ? *installed() : machine_file_system();
}

FileSystem* set_file_system(FileSystem* fs) {
    FileSystem* previous = installed();
    installed() = fs;
    return previous;
}

} // namespace files
