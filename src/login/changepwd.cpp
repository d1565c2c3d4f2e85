/*
 * Takes a password change through stages and reports the outcome as one message in the login
 * panel's label. The account is the text of row i of the panel's list, so i must be set before OK
 * is pressed. The three boxes are compared with each other first; only then is the name sought in
 * store::tab_actif and the change handed to store::change_pwd.
 */
#include "login/changepwd.h"

#include "login/logguer.h"
#include "shell/window_stack.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "toolkit/controls.h"

namespace login {

Changepwd::Changepwd()
    : tk::Form(QStringLiteral("changepwd"), QStringLiteral("Change Password"), 3615, 1215) {}

Changepwd& changepwd() {
    return tk::single_form<Changepwd>();
}

void Changepwd::build(QWidget* w) {
    tk::label(w, QStringLiteral("Label1"), QStringLiteral("Old :"), {120, 120, 615, 255});
    tk::text_box(w, QStringLiteral("txt_old"), QString(), {840, 120, 1815, 285}, true);
    tk::label(w, QStringLiteral("Label2"), QStringLiteral("New :"), {120, 480, 615, 255});
    tk::text_box(w, QStringLiteral("txt_new"), QString(), {840, 480, 1815, 285}, true);
    tk::label(w, QStringLiteral("Label3"), QStringLiteral("Confirm :"), {120, 840, 615, 255});
    tk::text_box(w, QStringLiteral("txt_conf"), QString(), {840, 840, 1815, 285}, true);
    auto* ok = tk::button(w, QStringLiteral("btn_ok"), QStringLiteral("OK"), {2760, 120, 735, 255});
    auto* cancel = tk::button(w, QStringLiteral("btn_cancel"), QStringLiteral("Cancel"),
                              {2760, 480, 735, 255});
    connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
    connect(cancel, &QPushButton::clicked, this, [] { shell::close_top_dialog(); });
}

void Changepwd::on_load() {
    shell::slide_in_dialog2();
}

void Changepwd::ok() {
    auto* txt_old = control<QLineEdit>(QStringLiteral("txt_old"));
    const QString fresh = control<QLineEdit>(QStringLiteral("txt_new"))->text();
    const QString confirm = control<QLineEdit>(QStringLiteral("txt_conf"))->text();
    const QListWidget* list = logguer().account_list();
    // A missing list or an i outside it gives an empty name instead of a bad read: with 3 rows, i
    // = 3 does.
    const QString row = list && i >= 0 && i < list->count() ? list->item(i)->text() : QString();

    QString message;
    // The order decides the message: with all three boxes empty, old equals new, so this test
    // answers before the one for an empty new password.
    if (txt_old->text() == fresh) {
        message = QStringLiteral("Unchanged Password");
    } else if (fresh.isEmpty()) {
        message = QStringLiteral("No new Password");
    } else if (fresh != confirm) {
        message = QStringLiteral("Wrong Confimation");
    } else {
        message = QStringLiteral("Unknow Account");
        // Done after the comparisons above, so they see the old password as typed, while
        // change_pwd gets the fixed form read back from the box.
        txt_old->setText(store::fixed(txt_old->text(), store::pwd_width));
        const QString old = txt_old->text();
        for (const store::compte_rec& active : store::tab_actif.rows()) {
            if (active.loggin != row)
                continue;
            // " Public" is logged on without a verifier: no old password matches
            // the pseudo-account and nothing is written for it.
            if (active.pwd.isEmpty()) {
                message = QStringLiteral("Wrong Password");
                // The search goes on, so a later row of the same name that has a pwd can still
                // replace this message.
                continue;
            }
            // The old password is checked against the account as it stands in the
            // database now, not as it was at log on: a change or a re-creation
            // made elsewhere since is not overwritten.
            switch (store::change_pwd(row, old, store::hash_password(confirm))) {
            case store::pwd_change::changed:
                message = QStringLiteral("Password Changed");
                break;
            case store::pwd_change::unknown_account:
                message = QStringLiteral("Unknow Account");
                break;
            case store::pwd_change::wrong_password:
                message = QStringLiteral("Wrong Password");
                break;
            }
            // Leaves the loop, which the breaks inside the switch do not, so one OK calls
            // change_pwd at most once.
            break;
        }
    }
    if (QLabel* lbl_AA = logguer().account_label())
        lbl_AA->setText(message);
    shell::close_top_dialog();
}

} // namespace login
