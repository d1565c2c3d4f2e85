#pragma once

#include "toolkit/form.h"

namespace login {

class Logguer : public tk::Form {
    Q_OBJECT
public:
    Logguer();

protected:
    void build(QWidget* window) override;
    void on_load() override;
};

Logguer& logguer();

} // namespace login
