#include "toolkit/window_system.h"

#include <QWidget>

namespace tk {

// Elsewhere a move reaches the window system when it is made.
void flush_window_system() {}

void keep_off_taskbar(QWidget*) {}

bool tool_windows_bypass_manager() {
    return false;
}

void give_keyboard(QWidget* window, quint32) {
    window->activateWindow();
}

// Elsewhere the window manager knows every window and picks the next itself.
void pass_keyboard(QWidget*, QWidget*) {}

std::optional<quint32> input_clock_now() {
    return std::nullopt;
}

result use_x11_under_wayland() {
    return result::done();
}

// Without xcb the platform plugin reports its own failures.
result check_graphical_session() {
    return result::done();
}

} // namespace tk
