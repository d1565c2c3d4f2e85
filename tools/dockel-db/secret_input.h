#pragma once

#include <QString>

namespace dockel_db {

// Reads a secret: on a terminal, typed twice without echo and required equal;
// otherwise one line of standard input. When `ok` is false, `error` says why.
struct secret {
    QString text;
    bool ok = false;
    QString error;
};
secret read_secret(const char* prompt);

// Overwrites a secret in memory once it is no longer needed.
void wipe(QString& text);

} // namespace dockel_db
