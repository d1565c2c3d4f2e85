#pragma once

// What the harnesses share: texts made from the fuzzer's bytes, and a check
// that stops the run with the broken property's name.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

// Every two bytes one UTF-16 unit, unpaired surrogate halves included.
inline QString utf16(const uint8_t* data, size_t size) {
    QString s(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(s.data(), data, (size / 2) * 2);
    return s;
}

inline void check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace fuzz
