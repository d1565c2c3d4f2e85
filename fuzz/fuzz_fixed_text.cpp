// The fixed-width cut: exactly `width` units, a prefix of the value, filled
// with spaces, never ending on half of a pair the value holds whole.

#include "fuzz_support.h"
#include "store/fixed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int width = data[0] % 72 - 4; // a few widths below 1 too
    const QString value = fuzz::utf16(data + 1, size - 1);
    const QString out = store::fixed(value, width);
    if (width <= 0) {
        fuzz::check(out.isEmpty(), "no field has room below width 1");
        return 0;
    }
    fuzz::check(out.size() == width, "width");
    qsizetype kept = std::min<qsizetype>(value.size(), width);
    if (kept == width && kept < value.size() && value.at(kept - 1).isHighSurrogate() &&
        value.at(kept).isLowSurrogate())
        --kept; // the pair stays whole outside the field
    fuzz::check(out.left(kept) == value.left(kept), "prefix");
    for (qsizetype k = kept; k < out.size(); ++k)
        fuzz::check(out.at(k) == u' ', "padding");
    fuzz::check(!(kept < value.size() && kept > 0 && out.at(kept - 1).isHighSurrogate() &&
                  value.at(kept).isLowSurrogate()),
                "no split pair");
    fuzz::check(store::fixed(out, width) == out, "a fixed value is kept as it is");
    return 0;
}
