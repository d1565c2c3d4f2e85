// Drive-letter paths to host paths and back: a translated path never leaves its
// drive's folder, holds no "." or ".." part, and the same path written back in
// drive form translates to the same host path.

#include "files/posix_file_system.h"
#include "fuzz_support.h"

#include <QByteArrayList>
#include <QStringDecoder>

namespace {

files::PosixFileSystem& drives() {
    // translate() never touches the disk: folders need not exist.
    static files::PosixFileSystem fs({{u'c', QByteArrayLiteral("/fuzz/c")},
                                      {u'd', QByteArrayLiteral("/fuzz/d/")},
                                      {u'e', QByteArrayLiteral("/")}},
                                     u'c');
    return fs;
}

QByteArray base_of(QChar letter) {
    switch (letter.toLower().unicode()) {
    case u'c':
        return QByteArrayLiteral("/fuzz/c");
    case u'd':
        return QByteArrayLiteral("/fuzz/d");
    case u'e':
        return QByteArray();
    default:
        return QByteArrayLiteral("?");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses how the rest reads: UTF-8 for realistic paths,
    // raw UTF-16 for unpaired halves.
    const QString path = data[0] & 1 ? fuzz::utf16(data + 1, size - 1)
                                     : QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                                         static_cast<qsizetype>(size - 1));
    const std::optional<QByteArray> host = drives().translate(path);
    if (!host)
        return 0;
    fuzz::check(path.size() >= 2 && path.at(1) == u':', "only drive-letter paths translate");
    const QByteArray base = base_of(path.at(0));
    fuzz::check(base != "?", "only listed drives translate");
    fuzz::check(*host == (base.isEmpty() ? QByteArrayLiteral("/") : base) ||
                    host->startsWith(base + '/'),
                "containment");
    fuzz::check(!host->contains('\0'), "no NUL");
    const QByteArray rest = host->mid(base.size());
    QString back = path.left(1) + u':';
    if (rest != "/" && !rest.isEmpty()) {
        const QByteArrayList parts = rest.mid(1).split('/');
        for (const QByteArray& part : parts) {
            fuzz::check(!part.isEmpty() && part != "." && part != "..", "no empty, . or .. part");
            // Each part back as text, a leading U+FEFF kept.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            const QString text = utf8.decode(part);
            fuzz::check(!utf8.hasError(), "parts are valid UTF-8");
            back += u'\\' + text;
        }
    }
    fuzz::check(drives().translate(back) == host, "round trip");
    return 0;
}
