#pragma once

#include "toolkit/form.h"

namespace login {

// The Change Password dialog for one row of the Login panel's List. Its outcome
// shows in the panel's lbl_AA; it closes after every OK.
class Changepwd : public tk::Form {
    Q_OBJECT
public:
    Changepwd();

    // The row of List the dialog works on, written by the Change Password and
    // Configuration buttons. It belongs to the object, not the window: 0 at
    // first, kept across unloads.
    int i = 0;

protected:
    void build(QWidget* window) override;
    void on_load() override;

private:
    void ok();
};

Changepwd& changepwd();

} // namespace login
