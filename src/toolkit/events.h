#pragma once

#include <chrono>
#include <functional>

namespace tk {

// One step of a slide has been written: the move reaches the window system now,
// the step is held to the floor, and a test's observer sees it.
void end_step();

// A window of the program moves while one of these lives (each slide, in or out).
// Input that reaches any window of the program meanwhile (clicks, keys, wheel),
// and input queued until the movement ends, is dropped, not replayed afterwards:
// the program answers what the person sees, a double-click on a panel button
// counts once, and no backlog of presses can build up.
class moving_window {
public:
    moving_window();
    ~moving_window();
    moving_window(const moving_window&) = delete;
    moving_window& operator=(const moving_window&) = delete;
};

// Lets pending window events run, as the slide-ins do after every step. Paints and
// window-system events run; user input is dropped (see moving_window), so no
// handler ever runs nested inside a slide.
void pump_events();

// The least time one step of a slide lasts, so that a slide stays visible on a
// fast machine. The program sets it at start; the library's default is none.
inline constexpr std::chrono::microseconds real_step_floor{1200};
void set_step_floor(std::chrono::microseconds floor);

// Tests: called at the end of every step, after its writes.
void set_step_observer(std::function<void()> observer);

} // namespace tk
