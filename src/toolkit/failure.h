#pragma once

#include <QString>

#include <functional>

namespace tk {

// One handler for failures of the platform (database, file system). The program
// shows the platform's message and ends; nothing is retried. Tests install a
// handler that throws so that every failure path can be observed.
using failure_handler = std::function<void(const QString& message)>;

// Installs a handler and returns the one it replaces. An empty handler restores
// the default, which writes the message to standard error and exits with status 1.
failure_handler set_failure_handler(failure_handler handler);

// Reports a failure. Does not return: when the handler returns normally the
// program ends with status 1 all the same.
[[noreturn]] void fail(const QString& message);

// Under a file-size limit the system ends a process that writes beyond it
// (SIGXFSZ) without a word. Ignoring the signal makes such a write fail with an
// error instead, which then reaches the failure handler like a full disk.
void report_file_size_limit();

// What tests' handlers throw.
struct failure {
    QString message;
};

// What an operation that may fail without ending the program returns: done, or
// why it could not be done. Success is never told by an empty text.
struct [[nodiscard]] result {
    bool ok = true;
    QString error; // why, when not ok

    static result done() { return {}; }
    static result failed(QString why) { return {false, std::move(why)}; }
};

} // namespace tk
