// The folder caption: "Files->" and the whole path up to 35 units, else "..."
// and the path's end, 32 units or 31 when the cut would split a pair.

#include "files/ftp.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QStringLiteral("c:") + fuzz::utf16(data, size);
    const QString caption = files::folder_caption(path);
    const QString head = QStringLiteral("Files->");
    fuzz::check(caption.startsWith(head), "prefix");
    if (path.size() <= 35) {
        fuzz::check(caption == head + path, "a short path is shown whole");
        return 0;
    }
    fuzz::check(caption.startsWith(head + QStringLiteral("...")), "ellipsis");
    const QString tail = caption.mid(head.size() + 3);
    fuzz::check(path.endsWith(tail), "the path's end");
    const qsizetype from = path.size() - 32;
    const bool inside = path.at(from).isLowSurrogate() && path.at(from - 1).isHighSurrogate();
    fuzz::check(tail.size() == (inside ? 31 : 32), "32 units, or 31 before a split pair");
    fuzz::check(
        !(tail.at(0).isLowSurrogate() && path.at(path.size() - tail.size() - 1).isHighSurrogate()),
        "no split pair");
    return 0;
}
