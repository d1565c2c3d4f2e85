#pragma once

#include "toolkit/form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace login {

// The Login panel: the logged-on accounts with the accounts they hold access
// rights to, log on, new user, unlog, delete, change password and the
// configuration toggle. Every outcome shows in lbl_LOA or lbl_AA.
class Logguer : public tk::Form {
    Q_OBJECT
public:
    Logguer();

    // Rebuilds List from tab_actif (logins) then tab_acces (named logins), all
    // 50 characters each; afterwards nothing is selected.
    void fill_account_list();

    // The controls the dialogs read and write; null while the panel is not loaded.
    QListWidget* account_list() const;
    QLineEdit* password_box() const;
    QLabel* account_label() const;

protected:
    void build(QWidget* window) override;
    void on_load() override;

private:
    void log();
    void new_user();
    // False when the login was stored meanwhile by someone else.
    bool insert_compte();
    void unlog();
    void delete_selected();
    void change_password();
    void configuration();

    // The controls of the loaded window; they go with it at unload.
    QPointer<QListWidget> list_;
    QPointer<QLabel> lbl_AA_;
    QPointer<QLabel> lbl_LOA_;
    QPointer<QLineEdit> txt_psd_;
    QPointer<QLineEdit> txt_pwd_;
    QPointer<QPushButton> btn_unlog_;
    QPointer<QPushButton> btn_supprimer_;
    QPointer<QPushButton> btn_chgpwd_;
    QPointer<QGroupBox> frm_LOA_;
};

Logguer& logguer();

} // namespace login
