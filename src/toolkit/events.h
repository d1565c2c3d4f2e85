#pragma once

#include <chrono>
#include <functional>

namespace tk {

// One step of a slide has been written: the move reaches the window system now,
// the step is held to the floor, and a test's observer sees it.
void end_step();

// Lets pending window events run, as the slide-ins do after every step. Paints and
// window-system events run; user input (clicks, keys) is held back and delivered
// when the slide has ended, so no handler ever runs nested inside a slide.
void pump_events();

// The least time one step of a slide lasts, so that a slide stays visible on a
// fast machine. The program sets it at start; the library's default is none.
inline constexpr std::chrono::microseconds real_step_floor{1200};
void set_step_floor(std::chrono::microseconds floor);

// Tests: called at the end of every step, after its writes.
void set_step_observer(std::function<void()> observer);

} // namespace tk
