#include "toolkit/program_font.h"

#include <QApplication>
#include <QFont>

namespace tk {

void use_program_font() {
    // The layouts were measured in an 8-point face of Arial's widths; Liberation
    // Sans has the same metrics and is a Debian package.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial")});
    f.setPointSizeF(8);
    QApplication::setFont(f);
}

} // namespace tk
