#include "book/carnet.h"

#include "shell/window_stack.h"

namespace book {

Carnet::Carnet() : tk::Form(QStringLiteral("carnet"), QStringLiteral("Address Book"), 4215, 8655) {}

Carnet& carnet() {
    static auto* form = new Carnet;
    return *form;
}

void Carnet::build(QWidget*) {}

void Carnet::on_load() { shell::slide_in_panel(); }

} // namespace book
