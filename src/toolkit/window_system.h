#pragma once

#include "toolkit/failure.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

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

// The time now on the clock that stamps the window system's input events, where
// there is one (the X server's time); input stamped up to it happened before now.
std::optional<quint32> input_clock_now();

// Whether the program can show its windows here, else why not: on X11 (the
// platform unless QT_QPA_PLATFORM names another) an X display must answer.
// Asked before the application object exists, which would abort without one.
result check_graphical_session();

} // namespace tk
