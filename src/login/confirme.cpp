/*
 * Compares the retyped password with the one in the login panel's password box and leaves the
 * answer in store::confirm_ok, which outlives the window. It then closes the dialogs whether or
 * not the two match.
 */
#include "login/confirme.h"

#include "login/logguer.h"
#include "shell/window_stack.h"
#include "store/tables.h"
#include "toolkit/controls.h"

namespace login {

Confirme::Confirme() : tk::Form(QStringLiteral("Confirme"), QStringLiteral("Confirm"), 3975, 495) {}

Confirme& confirme() {
    return tk::single_form<Confirme>();
}

void Confirme::build(QWidget* w) {
    tk::label(w, QStringLiteral("Label1"), QStringLiteral("Confirm Password :"),
              {120, 120, 1455, 255});
    tk::text_box(w, QStringLiteral("Text1"), QString(), {1560, 120, 1695, 285}, true);
    auto* ok =
        tk::button(w, QStringLiteral("Command1"), QStringLiteral("Ok"), {3360, 120, 495, 255});
    connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
}

void Confirme::on_load() {
    shell::slide_in_dialog();
}

void Confirme::ok() {
    // Cleared first, so a mismatch or a missing password box leaves false rather than a true from
    // an earlier confirmation.
    store::confirm_ok = false;
    // Both texts exactly as typed: an extra space is another password.
    const QLineEdit* pwd = logguer().password_box();
    if (pwd && control<QLineEdit>(QStringLiteral("Text1"))->text() == pwd->text())
        store::confirm_ok = true;
    shell::close_dialogs();
}

} // namespace login
