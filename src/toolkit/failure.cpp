/*
 * Keeps one process-wide handler in a function-local static, made at first use, and ends the
 * process once a failure is reported.
 */
#include "toolkit/failure.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace tk {
namespace {

failure_handler& current() {
    static failure_handler handler;
    return handler;
}

} // namespace

failure_handler set_failure_handler(failure_handler handler) {
    failure_handler old = std::move(current());
    current() = std::move(handler);
    return old;
}

void fail(const QString& message) {
    if (current()) {
        // A handler that throws leaves through here, skipping the exit below.
        current()(message);
    } else {
        std::fprintf(stderr, "dockel: %s\n", message.toLocal8Bit().constData());
    }
    std::exit(EXIT_FAILURE);
}

void report_file_size_limit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tk
