#include "toolkit/text_order.h"

#include <algorithm>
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
    qsizetype at;     // where the folded form starts in the shared buffer
    qsizetype length; // -1: no folded form, compare the texts themselves
    qsizetype index;  // the text's place in the input
};

} // namespace

void sort_texts(QStringList& texts) {
    const qsizetype n = texts.size();
    if (n < 2)
        return;
    std::vector<char16_t> folded;
    std::vector<keyed> keys(static_cast<size_t>(n));
    for (qsizetype k = 0; k < n; ++k) {
        const size_t start = folded.size();
        const bool ok = fold_into(texts.at(k), folded);
        if (!ok)
            folded.resize(start);
        keys[static_cast<size_t>(k)] = {static_cast<qsizetype>(start),
                                        ok ? static_cast<qsizetype>(folded.size() - start) : -1, k};
    }
    const char16_t* base = folded.data();
    std::sort(keys.begin(), keys.end(), [&](const keyed& x, const keyed& y) {
        const QString& a = texts.at(x.index);
        const QString& b = texts.at(y.index);
        if (x.length < 0 || y.length < 0)
            return text_less(a, b);
        // Folded units compared by code, a shorter text first: what the
        // case-insensitive comparison does for texts without surrogates.
        const int c =
            QStringView(base + x.at, x.length).compare(QStringView(base + y.at, y.length));
        return c != 0 ? c < 0 : a < b;
    });
    QStringList out;
    out.reserve(n);
    for (const keyed& k : keys)
        out.append(std::move(texts[k.index]));
    texts = std::move(out);
}

} // namespace tk
