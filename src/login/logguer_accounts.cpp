// The Login panel's buttons that act on the rows selected in List: Unlog,
// Delete, Change Password and the Configuration toggle.

#include "book/configcompte.h"
#include "login/changepwd.h"
#include "login/logguer.h"
#include "shell/window_stack.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/tables.h"
#include "toolkit/form.h"

namespace login {
namespace {

int selected_count(const QListWidget* l) {
    int n = 0;
    for (int r = 0; r < l->count(); ++r)
        if (l->item(r)->isSelected())
            ++n;
    return n;
}

// The index of the last selected row, as both Change Password and Configuration
// store it in the dialog's shared `i`; with nothing selected, `i` is kept.
void take_last_selected(const QListWidget* l, int& i) {
    for (int r = 0; r < l->count(); ++r)
        if (l->item(r)->isSelected())
            i = r;
}

} // namespace

void Logguer::unlog() {
    int n = selected_count(list_);
    if (n == 0)
        return;
    // The list keeps its rows and selection until the refill at the end, so both
    // passes read the selection of the moment of the click.
    for (int r = 0; r < list_->count(); ++r) {
        if (!list_->item(r)->isSelected())
            continue;
        const int k = store::find_by_login(store::tab_actif, list_->item(r)->text());
        if (k != store::none) {
            store::tab_actif.remove(k);
            --n;
        }
    }
    store::load_actif_data();
    if (n > 0) {
        for (int r = 0; r < list_->count(); ++r) {
            if (!list_->item(r)->isSelected())
                continue;
            const int k = store::find_by_psd(store::tab_acces, list_->item(r)->text());
            if (k != store::none)
                store::tab_acces.remove(k);
        }
    }
    fill_account_list();
}

void Logguer::delete_selected() {
    int n = selected_count(list_);
    if (n == 0)
        return;
    const QString public_row = store::fixed_login(QStringLiteral(" Public"));
    // Every account of one press goes in one transaction, with the rights it held.
    QStringList doomed;
    for (int r = 0; n > 0 && r < list_->count(); ++r) {
        const QListWidgetItem* row = list_->item(r);
        if (!row->isSelected() || row->text() == public_row)
            continue;
        const int k = store::find_by_login(store::tab_actif, row->text());
        if (k != store::none) {
            doomed << store::tab_actif.row(k).loggin;
            store::tab_actif.remove(k);
            --n;
        }
    }
    const int deleted = doomed.isEmpty() ? 0 : store::delete_comptes(doomed);
    store::load_actif_data();
    fill_account_list();
    // Only a press that deleted an account says so.
    if (deleted > 0)
        lbl_AA_->setText(QStringLiteral("Account Deleted"));
}

void Logguer::change_password() {
    if (list_->count() == 0)
        return;
    Changepwd& dialog = changepwd();
    take_last_selected(list_, dialog.i);
    // Nothing selected and the list shorter than when i was stored: there is no
    // row to work on, so nothing opens, as with an empty list.
    if (dialog.i >= list_->count())
        return;
    lbl_AA_->setText(list_->item(dialog.i)->text());
    dialog.load();
    dialog.set_visible(false);
    dialog.show_modal();
}

void Logguer::configuration() {
    // The window count decides: the toolbar and this panel alone means the
    // dialog is closed.
    if (tk::forms_count() == 2) {
        Changepwd& shared = changepwd();
        take_last_selected(list_, shared.i);
        // With nothing selected and the list shorter than when i was stored there
        // is no row to show: the label is emptied rather than keep a stale text.
        lbl_AA_->setText(shared.i < list_->count() ? list_->item(shared.i)->text() : QString());
        list_->setEnabled(false);
        btn_chgpwd_->setEnabled(false);
        btn_supprimer_->setEnabled(false);
        btn_unlog_->setEnabled(false);
        frm_LOA_->setEnabled(false);
        lbl_LOA_->setText(QStringLiteral("Disable"));
        book::configcompte().load();
    } else {
        shell::close_dialogs();
        frm_LOA_->setEnabled(true);
        list_->setEnabled(true);
        btn_chgpwd_->setEnabled(true);
        btn_supprimer_->setEnabled(true);
        btn_unlog_->setEnabled(true);
        lbl_LOA_->setText(QStringLiteral("Ready !!!"));
    }
}

} // namespace login
