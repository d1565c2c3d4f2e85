#include "toolkit/window_system.h"

namespace tk {

// Elsewhere a move reaches the window system when it is made.
void flush_window_system() {}

void keep_off_taskbar(QWidget*) {}

std::optional<quint32> input_clock_now() {
    return std::nullopt;
}

// Without xcb the platform plugin reports its own failures.
result check_graphical_session() {
    return result::done();
}

} // namespace tk
