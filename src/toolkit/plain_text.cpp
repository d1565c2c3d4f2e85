#include "toolkit/plain_text.h"

namespace tk {
namespace {

// Characters that are not controls but change how the text around them is
// drawn, or that cannot be seen at all.
bool is_hidden_mark(char16_t c) {
    return c == 0x061c                     // Arabic letter mark
           || c == 0x200b                  // zero width space
           || c == 0x200e || c == 0x200f   // left-to-right and right-to-left marks
           || c == 0x2028 || c == 0x2029   // line and paragraph separators
           || (c >= 0x202a && c <= 0x202e) // embeddings and overrides
           || c == 0x2060                  // word joiner
           || (c >= 0x2066 && c <= 0x2069) // isolates
           || c == 0xfeff;                 // zero width no-break space
}

// Whether the unit at k is half of a surrogate pair without its other half.
bool unpaired_at(QStringView t, qsizetype k) {
    const QChar c = t.at(k);
    if (c.isHighSurrogate())
        return k + 1 >= t.size() || !t.at(k + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return k == 0 || !t.at(k - 1).isHighSurrogate();
    return false;
}

QString hex(char16_t c, int digits) {
    return QString::number(c, 16).rightJustified(digits, u'0');
}

} // namespace

bool is_control(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool holds_control_characters(QStringView text) {
    for (qsizetype k = 0; k < text.size(); ++k)
        if (is_control(text.at(k).unicode()) || unpaired_at(text, k))
            return true;
    return false;
}

QString without_control_characters(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k)
        if (!is_control(text.at(k).unicode()) && !unpaired_at(text, k))
            out.append(text.at(k));
    return out;
}

QString visible_text(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        if (c < 0x20)
            out.append(QChar(char16_t(0x2400 + c)));
        else if (c == 0x7f)
            out.append(QChar(char16_t(0x2421)));
        else if (is_control(c) || is_hidden_mark(c) || unpaired_at(text, k))
            out += QStringLiteral("\u27e8U+%1\u27e9").arg(hex(c, 4).toUpper());
        else
            out.append(text.at(k));
    }
    return out;
}

QString escaped_text(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        switch (c) {
        case u'\\':
            out += QStringLiteral("\\\\");
            continue;
        case u'\t':
            out += QStringLiteral("\\t");
            continue;
        case u'\n':
            out += QStringLiteral("\\n");
            continue;
        case u'\r':
            out += QStringLiteral("\\r");
            continue;
        case 0:
            out += QStringLiteral("\\0");
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7f)
            out += QStringLiteral("\\x") + hex(c, 2);
        else if (is_control(c) || is_hidden_mark(c) || unpaired_at(text, k))
            out += QStringLiteral("\\u") + hex(c, 4);
        else
            out.append(text.at(k));
    }
    return out;
}

} // namespace tk
