#pragma once

#include "toolkit/failure.h"

#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <optional>

namespace tk {

// What the window layer needs of the window system beyond Qt.

// Sends the requests made so far (moves above all) to the window system now,
// without delivering any of its events: a slide's closing steps let no events
// run, and input must stay held back during the others.
void flush_window_system();

// Asks the window system to keep a top-level window out of the task bar. Qt has
// no setting for it; on X11 the window's _NET_WM_STATE carries it. Elsewhere the
// window kind (a tool window) is enough.
void keep_off_taskbar(QWidget* window);

// Whether panels and dialogs bypass the window manager (override-redirect
// windows): on X11 they do. GNOME's and KDE's managers keep managed windows on
// screen, so a slide in from beyond the edge would not be seen and a panel's
// last pixel beyond it would be pulled back; a dock window slides there, but
// KDE's manager gives a dock no keyboard. Bypassing windows stand exactly where
// the program puts them under every manager, have no frame and no task-bar
// entry, and are mapped above the managed windows.
bool tool_windows_bypass_manager();

// Whether this window is one of them (none is, where tool windows are managed).
inline bool bypasses_manager(const QWidget* window) {
    return window && (window->windowFlags() & Qt::X11BypassWindowManagerHint);
}

// Gives a shown window the keyboard. A window that bypasses the manager takes
// it from the X server directly: as of `time`, the window system's stamp of the
// press that asks for it, so that a later change of focus elsewhere still wins;
// without one (0), at once, whatever time Qt last heard of.
void give_keyboard(QWidget* window, quint32 time = 0);

// Before a window that bypasses the manager is hidden: when it has the keyboard,
// the keyboard goes to `next`, another such window (else nothing is done). A
// window hidden with the keyboard leaves it to the desktop, and the window
// manager then hands it, in its own time, to the window it activated last (maybe
// another program's), even after the program has given it to its next window.
void pass_keyboard(QWidget* going, QWidget* next);

// The time now on the clock that stamps the window system's input events, where
// there is one (the X server's time); input stamped up to it happened before now.
std::optional<quint32> input_clock_now();

// Wayland does not let a program place its windows: on a Wayland session with an
// X display (XWayland) the program runs itself on X11, Qt's xcb platform, even
// where Qt's Wayland plugin is installed. With Wayland alone, it says why it
// cannot run. Asked before the application object exists.
result use_x11_under_wayland();

// Whether the program can show its windows here, else why not: on X11 (the
// platform unless QT_QPA_PLATFORM names another) an X display must answer.
// Asked before the application object exists, which would abort without one.
result check_graphical_session();

} // namespace tk
