/*
 * Lays out the site dialog from a small table, one labelled text box per row, with a check box and
 * three buttons beneath. Loading it only slides it in, and no value is read or stored here.
 */
#include "files/addftp.h"

#include "shell/window_stack.h"
#include "toolkit/controls.h"

namespace files {

// Both sizes leave a 120 margin: 960 + 2175 + 120 = 3255 across, 2520 + 255 + 120 = 2895 down.
Addftp::Addftp() : tk::Form(QStringLiteral("addftp"), QStringLiteral("Add New FTP"), 3255, 2895) {}

Addftp& addftp() {
    return tk::single_form<Addftp>();
}

void Addftp::build(QWidget* w) {
    struct field {
        const char* label;
        const char* caption;
        const char* box;
        const char* text;
        int top;
        bool password;
    };
    // Tops step by 480, and the button row at 2520 continues that step, so an added field means
    // moving the buttons and enlarging the form.
    static const field fields[] = {
        {"Label1", "Login :", "Text1", "Text1", 120, false},
        {"Label2", "Password :", "Text2", "Text2", 600, true},
        {"Label3", "Adress :", "Text3", "Text3", 1080, false},
        {"Label4", "Port :", "Text4", "Text4", 1560, false},
        {"Label5", "Name :", "Text5", "Text5", 2040, false},
    };
    for (const field& f : fields) {
        tk::label(w, QLatin1String(f.label), QLatin1String(f.caption), {120, f.top, 855, 255});
        tk::text_box(w, QLatin1String(f.box), QLatin1String(f.text), {960, f.top, 2175, 285},
                     f.password);
    }
    tk::check_box(w, QStringLiteral("Check1"), QStringLiteral("Private"), {120, 2520, 855, 255});
    tk::button(w, QStringLiteral("btn_rplc"), QStringLiteral("Replace"), {960, 2520, 735, 255});
    tk::button(w, QStringLiteral("Command1"), QStringLiteral("Add"), {1800, 2520, 495, 255});
    tk::button(w, QStringLiteral("btn_cancel"), QStringLiteral("Cancel"), {2400, 2520, 735, 255});
}

void Addftp::on_load() {
    shell::slide_in_dialog2();
}

} // namespace files
