/*
 * Moves windows by setting their position step by step. The slide-ins run pending events between
 * steps, so they fetch the window again by its index each time; the slide-outs do not, and keep
 * one pointer until they unload it.
 */
#include "shell/window_stack.h"

#include "toolkit/events.h"
#include "toolkit/form.h"
#include "toolkit/screen.h"

namespace shell {
namespace {

tk::Form* window(int index) {
    return tk::forms_at(index);
}

// The vertical slide-in shared by both dialog routines: Left is already set.
void slide_up(int n) {
    const tk::moving_window moving;
    const int height = window(n)->height();
    for (int i = 0; i <= height; i += slide_in_step) {
        const int sh = tk::screen_height();
        // A handler that ran between steps may have unloaded the window; the
        // slide then has nothing left to move.
        tk::Form* w = window(n);
        if (!w)
            return;
        w->set_top(sh - i - bottom_margin);
        w->set_visible(true);
        tk::end_step();
        tk::pump_events();
    }
}

void slide_down_and_unload(int n) {
    const tk::moving_window moving;
    tk::Form* w = window(n);
    const int height = w->height();
    for (int i = height; i >= 0; i -= slide_out_step) {
        const int sh = tk::screen_height();
        w->set_top(sh - i - bottom_margin);
        w->set_visible(true);
        tk::end_step();
    }
    w->unload();
}

} // namespace

void slide_in_panel() {
    const tk::moving_window moving;
    const int n = tk::forms_count() - 1;
    tk::Form* w = window(n);
    w->set_top(tk::screen_height() - w->height() - bottom_margin);
    const int width = w->width();
    // For the 2775-wide Login panel, i runs 0, 40 and so on to 2760, which makes 70 steps. The
    // index n stays fixed, so a dialog opened by a handler meanwhile is not the window that moves.
    for (int i = 0; i <= width; i += slide_in_step) {
        const int sw = tk::screen_width();
        w = window(n);
        if (!w)
            return;
        w->set_left(sw - i);
        w->set_visible(true);
        tk::end_step();
        tk::pump_events();
    }
}

void slide_in_dialog() {
    const int n = tk::forms_count() - 1;
    const int sw = tk::screen_width();
    // With a screen 28800 wide, a panel of 2775 and a dialog of 4000, Left is 28800 - 2775 - 4000
    // - 10 = 22015.
    window(n)->set_left(sw - window(n - 1)->width() - window(n)->width() - gap_one);
    slide_up(n);
}

void slide_in_dialog2() {
    const int n = tk::forms_count() - 1;
    const int sw = tk::screen_width();
    window(n)->set_left(sw - window(n - 1)->width() - window(n - 2)->width() - window(n)->width() -
                        gap_two);
    slide_up(n);
}

void close_top_dialog() {
    slide_down_and_unload(tk::forms_count() - 1);
}

void close_dialogs() {
    const tk::moving_window moving;
    // The count is read again on each pass because every unload shortens the stack. The loop stops
    // at two windows, the toolbar at index 0 and the panel at index 1.
    while (tk::forms_count() - 1 > 1)
        slide_down_and_unload(tk::forms_count() - 1);
}

void slide_out_panel() {
    int n = tk::forms_count() - 1;
    if (n <= 0)
        return;
    const tk::moving_window moving;
    if (n > 1) {
        close_dialogs();
        // The index taken at the start pointed at a dialog that is now gone; the panel is left at
        // 1.
        n = 1;
    }
    tk::Form* w = window(n);
    const int width = w->width();
    for (int i = width; i >= 0; i -= slide_out_step) {
        const int sw = tk::screen_width();
        w->set_left(sw - i);
        w->set_visible(true);
        tk::end_step();
    }
    w->unload();
}

} // namespace shell
