#pragma once

class QWidget;

namespace tk {

// Asks the window system to keep a top-level window out of the task bar. Qt has
// no setting for it; on X11 the window's _NET_WM_STATE carries it. Elsewhere the
// window kind (a tool window) is enough.
void keep_off_taskbar(QWidget* window);

} // namespace tk
