#pragma once

#include "toolkit/form.h"

namespace book {

class Carnet : public tk::Form {
    Q_OBJECT
public:
    Carnet();

protected:
    void build(QWidget* window) override;
    void on_load() override;
};

Carnet& carnet();

} // namespace book
