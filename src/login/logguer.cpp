/*
 * Builds the Login panel and carries out its log-on and new-user buttons. build() creates and
 * wires the controls, then on_load() fills the list and slides the panel in. log() and new_user()
 * both read txt_psd_ and txt_pwd_, bring the login to its fixed-width form before looking it up,
 * report through lbl_LOA_ and empty both boxes at the end. The list mirrors store::tab_actif and
 * store::tab_acces, so a change to either shows only after fill_account_list().
 */
#include "login/logguer.h"

#include "login/confirme.h"
#include "shell/window_stack.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "toolkit/controls.h"

#include <QStringList>

#include <utility>

namespace login {

// The size closes around the two frames of build(): 120 + 2535 + 120 gives the width 2775, and the
// lower frame's top 5880 + its height 1695 + 120 gives the height 7695. Resizing a frame means
// changing these too.
Logguer::Logguer() : tk::Form(QStringLiteral("logguer"), QStringLiteral("Login"), 2775, 7695) {}

Logguer& logguer() {
    return tk::single_form<Logguer>();
}

QListWidget* Logguer::account_list() const {
    return loaded() ? list_.data() : nullptr;
}
QLineEdit* Logguer::password_box() const {
    return loaded() ? txt_pwd_.data() : nullptr;
}
QLabel* Logguer::account_label() const {
    return loaded() ? lbl_AA_.data() : nullptr;
}

void Logguer::build(QWidget* w) {
    const QString comic = QStringLiteral("Comic Sans MS");
    const QString ready = QStringLiteral("Ready !!!");

    auto* top = tk::frame(w, QStringLiteral("Frame1"), QStringLiteral("Active Account"),
                          {120, 120, 2535, 5655});
    // Sorting means a row's position here is not its index in tab_actif or tab_acces, so unlog()
    // and delete_selected() look rows up by their text.
    list_ = tk::list(top, QStringLiteral("List"), {120, 240, 2295, 3765},
                     {.sorted = true, .extended_selection = true});
    lbl_AA_ = tk::label(top, QStringLiteral("lbl_AA"), ready, {120, 4080, 2295, 375});
    tk::set_label_font(lbl_AA_, comic, 9.75, true);
    btn_unlog_ = tk::button(top, QStringLiteral("btn_unlog"), QStringLiteral("Unlog"),
                            {120, 4560, 1095, 255});
    btn_supprimer_ = tk::button(top, QStringLiteral("btn_supprimer"), QStringLiteral("Delete"),
                                {1320, 4560, 1095, 255});
    btn_chgpwd_ = tk::button(top, QStringLiteral("btn_chgpwd"), QStringLiteral("Change Password"),
                             {120, 4920, 2295, 255});
    // No member is kept for this button because configuration() leaves it enabled: a second press
    // brings the panel back. The Log and New User buttons need none either, since disabling
    // frm_LOA_ disables its children.
    auto* cfg = tk::button(top, QStringLiteral("btn_cfg"), QStringLiteral("Configuration"),
                           {120, 5280, 2295, 255});

    frm_LOA_ = tk::frame(w, QStringLiteral("frm_LOA"), QStringLiteral("Log On Account"),
                         {120, 5880, 2535, 1695});
    tk::label(frm_LOA_, QStringLiteral("Label1"), QStringLiteral("Login :"), {120, 240, 495, 255});
    txt_psd_ = tk::text_box(frm_LOA_, QStringLiteral("txt_psd"), QString(), {960, 240, 1455, 285});
    tk::label(frm_LOA_, QStringLiteral("Label2"), QStringLiteral("Password :"),
              {120, 600, 855, 255});
    txt_pwd_ =
        tk::text_box(frm_LOA_, QStringLiteral("txt_pwd"), QString(), {960, 600, 1455, 285}, true);
    auto* log = tk::button(frm_LOA_, QStringLiteral("btn_logguer"), QStringLiteral("Log"),
                           {120, 960, 1095, 255});
    auto* nu = tk::button(frm_LOA_, QStringLiteral("btn_NU"), QStringLiteral("New User"),
                          {1320, 960, 1095, 255});
    lbl_LOA_ = tk::label(frm_LOA_, QStringLiteral("lbl_LOA"), ready, {120, 1320, 2295, 375});
    tk::set_label_font(lbl_LOA_, comic, 9.75, true);
    // A person opens the panel to log on: the login box takes the keyboard.
    set_first_control(txt_psd_);

    // The local button log hides the method of the same name, so the call needs this->.
    connect(log, &QPushButton::clicked, this, [this] { this->log(); });
    connect(nu, &QPushButton::clicked, this, [this] { new_user(); });
    connect(btn_unlog_, &QPushButton::clicked, this, [this] { unlog(); });
    connect(btn_supprimer_, &QPushButton::clicked, this, [this] { delete_selected(); });
    connect(btn_chgpwd_, &QPushButton::clicked, this, [this] { change_password(); });
    connect(cfg, &QPushButton::clicked, this, [this] { configuration(); });
}

void Logguer::on_load() {
    // The list is filled before the slide, which runs pending events between its steps: a handler
    // may use the list, or unload the panel, before slide_in_panel() returns.
    fill_account_list();
    shell::slide_in_panel();
}

void Logguer::fill_account_list() {
    QStringList rows;
    rows.reserve(store::nb_actif() + store::nb_acces());
    for (const store::compte_rec& r : store::tab_actif.rows())
        rows << r.loggin;
    for (const store::acces_rec& r : store::tab_acces.rows())
        rows << r.psd;
    tk::set_rows(list_, std::move(rows));
}

void Logguer::log() {
    txt_psd_->setText(store::fixed_login(txt_psd_->text()));
    txt_pwd_->setText(store::fixed(txt_pwd_->text(), store::pwd_width));
    const QString login = txt_psd_->text();

    // Testing the active table first turns away a login that is already on without a query, and
    // keeps it from getting a second row.
    if (store::find_by_login(store::tab_actif, login) != store::none) {
        lbl_LOA_->setText(QStringLiteral("Already Loggued !!"));
    } else {
        // Only the rows of this login are read; the directory reloads itself
        // when something next reads it.
        const std::optional<store::compte_rec> found = store::find_compte(login, txt_pwd_->text());
        if (found) {
            lbl_LOA_->setText(QStringLiteral("Loggued As ") + login);
            // The active row keeps the directory's verifier, never the typed password.
            store::tab_actif.append({login, found->pwd});
            // The refill reads tab_actif and tab_acces, so it follows both the append and the
            // reload.
            store::load_actif_data();
            fill_account_list();
        } else {
            lbl_LOA_->setText(QStringLiteral("Wrong Informations"));
        }
    }
    txt_psd_->clear();
    txt_pwd_->clear();
}

void Logguer::new_user() {
    // Both tests look at the text as typed. They must precede fixed_login(), which brings the
    // login to 50 characters: after it an empty box would no longer read as empty.
    if (txt_psd_->text().size() > store::login_width ||
        txt_pwd_->text().size() > store::pwd_width) {
        lbl_LOA_->setText(QStringLiteral("Too Many Character"));
    } else if (txt_psd_->text().isEmpty() || txt_pwd_->text().isEmpty()) {
        lbl_LOA_->setText(QStringLiteral("No Login Or Password"));
    } else {
        txt_psd_->setText(store::fixed_login(txt_psd_->text()));
        store::load_comptes();
        if (store::find_by_login(store::tab_compte, txt_psd_->text()) != store::none) {
            lbl_LOA_->setText(QStringLiteral("Login Already Used"));
        } else {
            // Only the dialog's own Ok sets the flag: however else the wait ends,
            // nothing is stored.
            store::confirm_ok = false;
            // The boxes keep their text while the dialog waits, because insert_compte() reads them
            // afterwards.
            Confirme& dialog = confirme();
            dialog.load();
            dialog.set_visible(false);
            dialog.show_modal();
            if (!loaded())
                return; // the panel went while the dialog waited
            if (!store::confirm_ok)
                lbl_LOA_->setText(QStringLiteral("Wrong Confirmation"));
            else if (insert_compte())
                lbl_LOA_->setText(QStringLiteral("New User Added"));
            else
                lbl_LOA_->setText(QStringLiteral("Login Already Used"));
        }
    }
    txt_psd_->clear();
    txt_pwd_->clear();
}

bool Logguer::insert_compte() {
    // One verifier for the database row and the directory row, so both hold the
    // same string; the password itself is never stored. Another program may have
    // stored the login since the directory was read: the unique index says so.
    const QString verifier = store::hash_password(txt_pwd_->text());
    // The database row comes first, so a login refused as a duplicate adds nothing to tab_compte.
    if (!store::insert_compte(txt_psd_->text(), verifier))
        return false;
    store::tab_compte.append({txt_psd_->text(), verifier});
    return true;
}

} // namespace login
