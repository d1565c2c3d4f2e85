#pragma once

#include "toolkit/form.h"

namespace files {

// The rename dialog of the FTP panel: a new name and an "Ok" button that does
// nothing. It stands to the left of the window below it.
class Rename : public tk::Form {
    Q_OBJECT
public:
    Rename();

protected:
    void build(QWidget* window) override;
    void on_load() override;
};

// Not rename(): that name belongs to the C library.
Rename& rename_dialog();

} // namespace files
