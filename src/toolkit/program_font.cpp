#include "toolkit/program_font.h"

#include <QApplication>
#include <QFont>

namespace tk {

void use_program_font() {
    // The layouts were drawn for a small face of Arial's widths; Liberation Sans
    // has the same metrics and is a Debian package. At 7.5 points every caption
    // fits its design place ("Confirm :" in 615 twips, "First Name :" in 855).
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial")});
    f.setPointSizeF(7.5);
    QApplication::setFont(f);
}

} // namespace tk
