#include "login/logguer.h"

#include "shell/window_stack.h"

namespace login {

Logguer::Logguer() : tk::Form(QStringLiteral("logguer"), QStringLiteral("Login"), 2775, 7695) {}

Logguer& logguer() {
    static auto* form = new Logguer;
    return *form;
}

void Logguer::build(QWidget*) {}

void Logguer::on_load() { shell::slide_in_panel(); }

} // namespace login
