#include "toolkit/text_order.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace tk {

bool text_less(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

namespace {

// A text's folded form, unit by unit, as the case-insensitive comparison folds
// it; nothing when the text holds a surrogate, whose pair folds as one code
// point and is left to that comparison.
bool fold_into(const QString& text, std::vector<char16_t>& out) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.push_back(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        } else if (c.isSurrogate()) {
            return false;
        } else {
            out.push_back(static_cast<char16_t>(QChar::toCaseFolded(char32_t(u))));
        }
    }
    return true;
}

struct keyed {
    // The first eight folded units after the prefix that every text shares,
    // packed so that comparing the numbers compares the units: most
    // comparisons end here, without reaching into the buffer.
    quint64 head[2];
    qsizetype at;     // where the folded form starts in the shared buffer
    qsizetype length; // -1: no folded form, compare the texts themselves
    qsizetype index;  // the text's place in the input
};

quint64 pack(const char16_t* units, qsizetype n) {
    quint64 v = 0;
    for (qsizetype k = 0; k < 4; ++k)
        v = (v << 16) | (k < n ? units[k] : 0u);
    return v;
}

} // namespace

void sort_texts(QStringList& texts) {
    const qsizetype n = texts.size();
    if (n < 2)
        return;
    // Room for every folded form at once: grown as it fills, the buffer
    // would be copied and its new pages touched again at every doubling.
    qsizetype units = 0;
    for (const QString& t : texts)
        units += t.size();
    std::vector<char16_t> folded;
    folded.reserve(static_cast<size_t>(units));
    std::vector<keyed> keys(static_cast<size_t>(n));
    for (qsizetype k = 0; k < n; ++k) {
        const size_t start = folded.size();
        const bool ok = fold_into(texts.at(k), folded);
        if (!ok)
            folded.resize(start);
        keys[static_cast<size_t>(k)] = {{0, 0},
                                        static_cast<qsizetype>(start),
                                        ok ? static_cast<qsizetype>(folded.size() - start) : -1,
                                        k};
    }
    const char16_t* base = folded.data();
    // Texts without a folded form are compared as they are; they are few.
    const auto full = [&](const keyed& x, const keyed& y) {
        if (x.length < 0 || y.length < 0)
            return text_less(texts.at(x.index), texts.at(y.index));
        // Folded units compared by code, a shorter text first: what the
        // case-insensitive comparison does for texts without surrogates.
        const int c =
            QStringView(base + x.at, x.length).compare(QStringView(base + y.at, y.length));
        return c != 0 ? c < 0 : texts.at(x.index) < texts.at(y.index);
    };
    const auto plain = std::stable_partition(keys.begin(), keys.end(),
                                             [](const keyed& k) { return k.length >= 0; });
    // Texts with a folded form are sorted eight units at a time: by the eight
    // units from `offset`, packed in the keys, then each run of keys alike in
    // those units by the next eight, so that most comparisons never reach
    // into the buffer. Packing puts 0 after a text's end, which keeps a
    // shorter text first; a run that goes on alike is left to the whole
    // comparison.
    const std::function<void(std::vector<keyed>::iterator, std::vector<keyed>::iterator, qsizetype)>
        by_units = [&](auto from, auto to, qsizetype offset) {
            if (to - from < 2)
                return;
            if (to - from < 16 || offset >= 64) {
                std::sort(from, to, full);
                return;
            }
            for (auto k = from; k != to; ++k) {
                const qsizetype left = k->length - offset;
                const char16_t* u = base + k->at + offset;
                k->head[0] = left > 0 ? pack(u, left) : 0;
                k->head[1] = left > 4 ? pack(u + 4, left - 4) : 0;
            }
            std::sort(from, to, [](const keyed& x, const keyed& y) {
                return x.head[0] != y.head[0] ? x.head[0] < y.head[0] : x.head[1] < y.head[1];
            });
            for (auto run = from; run != to;) {
                auto end = run + 1;
                while (end != to && end->head[0] == run->head[0] && end->head[1] == run->head[1])
                    ++end;
                by_units(run, end, offset + 8);
                run = end;
            }
        };
    by_units(keys.begin(), plain, 0);
    // The others find their places among them by the whole comparison.
    std::sort(plain, keys.end(), full);
    std::inplace_merge(keys.begin(), plain, keys.end(), full);
    QStringList out;
    out.reserve(n);
    for (const keyed& k : keys)
        out.append(std::move(texts[k.index]));
    texts = std::move(out);
}

} // namespace tk
