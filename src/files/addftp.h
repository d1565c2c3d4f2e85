#pragma once

#include "toolkit/form.h"

namespace files {

// The site dialog: the fields of an FTP site and its buttons, none of which does
// anything. It opens from the FTP panel and from the configuration dialog and
// stands to the left of the two windows below it.
class Addftp : public tk::Form {
    Q_OBJECT
public:
    Addftp();

protected:
    void build(QWidget* window) override;
    void on_load() override;
};

Addftp& addftp();

} // namespace files
