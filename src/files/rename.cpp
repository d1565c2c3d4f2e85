/*
 * Lays out a label, a text box and a button without a click handler, then has the window stack
 * slide the window in on load, which the FTP panel's Rename button starts.
 */
#include "files/rename.h"

#include "shell/window_stack.h"
#include "toolkit/controls.h"

namespace files {

Rename::Rename() : tk::Form(QStringLiteral("rename"), QStringLiteral("Rename"), 3270, 495) {}

Rename& rename_dialog() {
    return tk::single_form<Rename>();
}

void Rename::build(QWidget* w) {
    tk::label(w, QStringLiteral("Label1"), QStringLiteral("New Name :"), {120, 120, 975, 255});
    tk::text_box(w, QStringLiteral("Text1"), QStringLiteral("Text1"), {1080, 120, 1455, 285});
    tk::button(w, QStringLiteral("Command1"), QStringLiteral("Ok"), {2640, 120, 495, 255});
}

void Rename::on_load() {
    shell::slide_in_dialog();
}

} // namespace files
