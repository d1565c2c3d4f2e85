/*
 * Paces the steps of a slide and drops input while a window moves. Each step is flushed, observed,
 * then held until the floor has passed since the previous step ended.
 */
#include "toolkit/events.h"

#include "toolkit/input.h"
#include "toolkit/window_system.h"

#include <QThread>

namespace tk {
namespace {

std::chrono::microseconds step_floor{0};
std::function<void()> observer;
std::chrono::steady_clock::time_point last_step{};

} // namespace

void end_step() {
    // Each move reaches the window system at once, also in the closing slides,
    // which let no events run.
    flush_window_system();
    if (observer)
        observer();
    if (step_floor.count() > 0) {
        // With a floor of 1200 µs and 500 already spent, observer included, the wait is 700.
        const auto due = last_step + step_floor;
        const auto now = std::chrono::steady_clock::now();
        if (now < due)
            QThread::usleep(static_cast<unsigned long>(
                std::chrono::duration_cast<std::chrono::microseconds>(due - now).count()));
    }
    // Taken after the wait, so a late step doesn't shorten the next.
    last_step = std::chrono::steady_clock::now();
}

moving_window::moving_window() {
    input::begin_moving();
}

moving_window::~moving_window() {
    input::end_moving();
}

void pump_events() {
    input::run_pending();
}

void set_step_floor(std::chrono::microseconds floor) {
    step_floor = floor;
}

void set_step_observer(std::function<void()> f) {
    observer = std::move(f);
}

} // namespace tk
