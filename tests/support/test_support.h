#pragma once

// Small fixtures shared by the tests: a screen of a chosen size, a recorder of
// the steps of a slide, and failures that throw instead of ending the program.

#include "toolkit/failure.h"
#include "toolkit/form.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

namespace test {

// Sets the screen's size in twips for the lifetime of the object, with no step
// floor and no end of the program; restores the real screen afterwards.
class TestScreen {
public:
    explicit TestScreen(int width_twips = 28800, int height_twips = 16200);
    ~TestScreen();
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    void resize(int width_twips, int height_twips);
    // Where the screen begins on the desktop, in pixels (0, 0 at first).
    void set_origin(QPoint px) { origin_ = px; }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // The status the program asked to end with, or -1.
    int end_status = -1;

private:
    QSize size_;
    QPoint origin_;
};

// One written step of a slide: the newest window (the one that moves) and its place.
struct step {
    QString form;
    int left;
    int top;
    bool visible;
    int count; // windows in the stack at that step
};

// Records every step of every slide while it lives; `on_step` may act between
// steps (change the screen, say).
class StepRecorder {
public:
    StepRecorder();
    ~StepRecorder();
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    QList<step> steps;
    std::function<void(int index)> on_step;
    // The steps that moved the given window.
    QList<step> of(const QString& form) const;
};

// Failures throw tk::failure while the object lives.
class ThrowingFailures {
public:
    ThrowingFailures();
    ~ThrowingFailures();
    ThrowingFailures(const ThrowingFailures&) = delete;
    ThrowingFailures& operator=(const ThrowingFailures&) = delete;

private:
    tk::failure_handler previous_;
};

// A window of a given size whose Load handler is a test's function (a slide
// routine, say); it counts its loads.
class StandIn : public tk::Form {
public:
    StandIn(const QString& name, int width, int height, std::function<void()> on_load = {},
            tk::window_kind kind = tk::window_kind::tool);
    int loads = 0;
    std::function<void()> load_handler;

protected:
    void build(QWidget*) override {}
    void on_load() override;
};

// A list of texts written as UTF-8 literals.
QStringList strings(std::initializer_list<const char*> items);

// The names of the loaded windows, oldest first.
QStringList stack_names();

// A close request as the window system sends it (Alt+F4, a task bar's close) to
// a shown window; true when the window took it and closed.
bool request_close(QWidget* window);

// Sends a modal dialog the window system's close request and checks that the
// dialog refused it: still loaded, shown and application-modal, and the loaded
// windows still `stack`. Like QVERIFY it reports a failure to the running test;
// the caller asks QTest::currentTestFailed() before going on.
void check_close_refused(const tk::Form& dialog, const QStringList& stack);

} // namespace test
