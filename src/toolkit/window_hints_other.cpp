#include "toolkit/window_hints.h"

namespace tk {

void keep_off_taskbar(QWidget*) {}

} // namespace tk
