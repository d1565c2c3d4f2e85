#include "store/fixed_text.h"

namespace store {

QString fixed(const QString& value, int width) {
    if (width <= 0)
        return QString();
    if (value.size() == width)
        return value; // already in its fixed form: shared, not copied
    if (value.size() < width)
        return value.leftJustified(width, u' ');
    qsizetype cut = width;
    // Half a surrogate pair cannot be stored: stop before the pair.
    if (value.at(cut - 1).isHighSurrogate() && value.at(cut).isLowSurrogate())
        --cut;
    QString out = value.left(cut);
    out.resize(width, u' ');
    return out;
}

QString fixed_login(const QString& login) {
    return fixed(login, login_width);
}

} // namespace store
