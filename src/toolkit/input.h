#pragma once

class QWidget;

namespace tk::input {

// The gate every event of the program passes. While a window of the program
// moves, and for whatever the person did before it came to rest, user input
// (presses, releases, wheel, keys) is dropped rather than held back and replayed:
// the program answers what the person sees, a double-click on a panel button
// counts once, and no backlog of presses can build up. Paints and window-system
// events still run. The gate also knows which windows are handling an event, so
// that an unloaded window's widget can go as soon as nothing of it is on the
// call stack.

// Installs the gate on the application (once) and watches a top-level window of
// the program, so that its events are seen coming and going.
void watch(QWidget* top_level);

// A window moves: input is dropped until the movement ends.
void begin_moving();
// The last movement has ended: input that was queued until now is dropped as well.
void end_moving();
bool moving();

// Pending events run (paints, window-system events); input among them is dropped.
void run_pending();

// Destroys the widget of an unloaded window now, or, while one of its handlers
// is still running, as soon as that handler has returned.
void destroy_unloaded(QWidget* top_level);
// Destroys at once every unloaded widget still waiting (tests, between cases).
void destroy_waiting();

} // namespace tk::input
