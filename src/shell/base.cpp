/*
 * Builds the toolbar's four buttons and makes each panel button a toggle. panel_button() notes the
 * newest window's caption, slides out whatever is open, and loads the requested panel only if it
 * was not that newest window.
 */
#include "shell/base.h"

#include "book/carnet.h"
#include "files/ftp.h"
#include "login/logguer.h"
#include "shell/window_stack.h"
#include "store/loads.h"
#include "toolkit/controls.h"

namespace shell {

Base::Base()
    : tk::Form(QStringLiteral("base"), QStringLiteral("Base"), 2775, 255,
               tk::window_kind::toolbar) {}

Base& base() {
    return tk::single_form<Base>();
}

void Base::build(QWidget* w) {
    using tk::button_style;
    // Neighbouring buttons overlap by 15 units: this one ends at 615 and the next starts at 600.
    // The last ends at 2160 + 615 = 2775, the form's width.
    auto* login =
        tk::button(w, QStringLiteral("btn_logger"), QStringLiteral("Login"), {0, 0, 615, 255});
    auto* book = tk::button(w, QStringLiteral("btn_carnet"), QStringLiteral("Adress Book"),
                            {600, 0, 1095, 255}, button_style::graphical);
    auto* ftp = tk::button(w, QStringLiteral("btn_ftp"), QStringLiteral("FTP"), {1680, 0, 495, 255},
                           button_style::graphical);
    auto* quit = tk::button(w, QStringLiteral("btn_quitter"), QStringLiteral("Exit"),
                            {2160, 0, 615, 255}, button_style::graphical);
    tk::set_default_button(w, login);

    // The string is matched against a window caption, so it must stay equal to the one Logguer
    // gives its form; otherwise a second press would reopen the panel.
    connect(login, &QPushButton::clicked, this,
            [this] { panel_button(QStringLiteral("Login"), login::logguer()); });
    connect(book, &QPushButton::clicked, this,
            [this] { panel_button(QStringLiteral("Address Book"), book::carnet()); });
    connect(ftp, &QPushButton::clicked, this,
            [this] { panel_button(QStringLiteral("FTP"), files::ftp()); });
    connect(quit, &QPushButton::clicked, this, [this] { this->quit(); });
}

void Base::on_load() {
    store::start_up();
}

void Base::panel_button(const QString& compared_caption, tk::Form& panel) {
    // The caption is read before anything closes: the decision rests on the window
    // that was newest when the button was pressed.
    const QString newest = tk::forms_at(tk::forms_count() - 1)->caption();
    slide_out_panel();
    // With a dialog open above Login, the newest caption is the dialog's, so pressing Login closes
    // both and loads the panel afresh.
    if (newest != compared_caption)
        panel.load();
}

void Base::quit() {
    unload();
    tk::end_program(0);
}

} // namespace shell
