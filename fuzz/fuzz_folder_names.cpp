// A folder's names through the listing and the attribute query: a name the
// listing gives is exactly the bytes on disk, the attribute query finds it again
// with the right kind, and every name a drive-letter path can carry is listed.

#include "files/posix_file_system.h"
#include "fuzz_support.h"

#include <QStringDecoder>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Folder {
    QByteArray path;
    std::unique_ptr<files::PosixFileSystem> fs;
    Folder() {
        char templ[] = "/tmp/dockel-fuzz-XXXXXX";
        fuzz::check(::mkdtemp(templ) != nullptr, "a scratch folder");
        path = templ;
        fs = std::make_unique<files::PosixFileSystem>(QList<files::Drive>{{u'c', path}}, u'c');
        std::atexit([] { ::rmdir(folder().path.constData()); });
    }
    static Folder& folder() {
        static Folder f;
        return f;
    }
};

bool valid_utf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decoding happens on conversion
    (void)text;
    return !utf8.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 201)
        return 0;
    const bool is_folder = data[0] & 1;
    const QByteArray name(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    if (name.contains('/') || name.contains('\0') || name == "." || name == "..")
        return 0;
    Folder& f = Folder::folder();
    const QByteArray at = f.path + '/' + name;
    const int made = is_folder ? ::mkdir(at.constData(), 0700)
                               : ::close(::open(at.constData(), O_CREAT | O_WRONLY, 0600));
    if (made != 0)
        return 0; // a name the file system refuses (too long, say)

    const QStringList both = f.fs->list(QStringLiteral("c:"), files::listing::folders_and_files);
    const QStringList only = f.fs->list(QStringLiteral("c:"), files::listing::files_only);
    QStringList found;
    for (const QString& n : both)
        if (n != QStringLiteral(".") && n != QStringLiteral(".."))
            found << n;
    const bool carried = !name.startsWith('.') && !name.contains('\\') && valid_utf8(name);
    fuzz::check(found.size() == (carried ? 1 : 0), "listed exactly when a path can carry it");
    fuzz::check(only.size() == (carried && !is_folder ? 1 : 0), "files only lists files");
    if (carried) {
        fuzz::check(found.first().toUtf8() == name, "the listed name is the name on disk");
        const std::optional<int> bits = f.fs->attributes(QStringLiteral("c:\\") + found.first());
        fuzz::check(bits.has_value(), "the attribute query finds the listed name");
        fuzz::check(((*bits & files::attr_directory) != 0) == is_folder, "the right kind");
    }
    fuzz::check((is_folder ? ::rmdir(at.constData()) : ::unlink(at.constData())) == 0, "clean up");
    return 0;
}
