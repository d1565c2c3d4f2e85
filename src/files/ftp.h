#pragma once

#include "toolkit/form.h"

namespace files {

class Ftp : public tk::Form {
    Q_OBJECT
public:
    Ftp();

protected:
    void build(QWidget* window) override;
    void on_load() override;
};

Ftp& ftp();

} // namespace files
