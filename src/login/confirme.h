#pragma once

#include "toolkit/form.h"

namespace login {

// The Confirm dialog of New User: the password typed a second time. Its Ok sets
// confirm_ok and closes it; New User waits for it modally.
class Confirme : public tk::Form {
    Q_OBJECT
public:
    Confirme();

protected:
    void build(QWidget* window) override;
    void on_load() override;

private:
    void ok();
};

Confirme& confirme();

} // namespace login
