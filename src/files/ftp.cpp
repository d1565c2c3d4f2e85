#include "files/ftp.h"

#include "shell/window_stack.h"

namespace files {

Ftp::Ftp() : tk::Form(QStringLiteral("ftp"), QStringLiteral("FTP"), 7455, 8295) {}

Ftp& ftp() {
    static auto* form = new Ftp;
    return *form;
}

void Ftp::build(QWidget*) {}

void Ftp::on_load() { shell::slide_in_panel(); }

} // namespace files
