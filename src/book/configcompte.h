#pragma once

#include "toolkit/form.h"

namespace book {

// The configuration dialog, opened and closed by the Login panel's
// "Configuration" button: it lists every account of the account directory and
// shows frames for access rights, FTP sites and address-book entries. Only
// "Add / Configure" acts: it opens the site dialog above it. It changes no data.
class Configcompte : public tk::Form {
    Q_OBJECT
public:
    Configcompte();

    // Lists every login of tab_compte in lst_cmpt among the rows it holds.
    void list_accounts();

protected:
    void build(QWidget* window) override;
    // Reloads the account directory, lists every login, slides up beside the
    // window below.
    void on_load() override;

private:
    void Command1_Click();
};

Configcompte& configcompte();

} // namespace book
