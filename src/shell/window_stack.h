#pragma once

// The six routines that place every window of the program except the toolbar.
// None of them is handed a window: each addresses the window stack from its
// newest end (index count - 1), taken once when the routine starts.
//
// A panel stands against the right edge of the screen, its bottom edge 400 twips
// above the bottom of the screen, and slides in from the right and out to the
// right. A dialog stands to the left of the window (or two windows) below it and
// slides up from the bottom edge and back down. Closing always slides, then unloads.

namespace shell {

inline constexpr int bottom_margin = 400;
inline constexpr int slide_in_step = 40;
inline constexpr int slide_out_step = 10;
inline constexpr int gap_one = 10;
inline constexpr int gap_two = 20;

// Slide the newest window in from the right edge; pending events run between steps.
void slide_in_panel();
// Slide the newest window up beside the window below it (needs count >= 2).
void slide_in_dialog();
// Slide the newest window up beside the two windows below it (needs count >= 3).
void slide_in_dialog2();
// Slide the newest window down and unload it (needs a dialog above the panel).
void close_top_dialog();
// Close every window above the panel, newest first.
void close_dialogs();
// Close the dialogs above the panel, then slide the panel out and unload it.
// With only the toolbar open it does nothing.
void slide_out_panel();

} // namespace shell
