#pragma once

#include "commands.h"

#include <QStringList>

namespace dockel_db {

// The command line as text. An argument that is not valid UTF-8 is bad_input.
QStringList arguments_of(int argc, char* argv[]);

struct parsed {
    request req;
    bool help = false;
};
// Reads a command line (argv[0] first). Global options (--db, --provider,
// --help) go anywhere, a command's own options after it; anything else is
// bad_input. --db sets store::settings().path, --provider its provider.
parsed parse(const QStringList& argv);

} // namespace dockel_db
