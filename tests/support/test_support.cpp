/*
 * Puts each fixture between a constructor that installs a handler in the toolkit and a destructor
 * that takes it out again, so the toolkit's global hooks follow the object's lifetime. The rest
 * are helpers that read or close the toolkit's stack of windows, counted from 0 for the oldest.
 */
#include "test_support.h"

#include "toolkit/events.h"
#include "toolkit/form.h"
#include "toolkit/screen.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace test {

TestScreen::TestScreen(int width_twips, int height_twips) : size_(width_twips, height_twips) {
    // The callbacks keep `this` and read the members at each call, so a later resize() or
    // set_origin() takes effect at once.
    tk::set_screen_source([this] { return size_; });
    tk::set_screen_origin_source([this] { return origin_; });
    tk::set_step_floor(std::chrono::microseconds{0});
    tk::set_end_program_handler([this](int status) { end_status = status; });
}

TestScreen::~TestScreen() {
    tk::set_screen_source({});
    tk::set_screen_origin_source({});
    tk::set_end_program_handler({});
}

void TestScreen::resize(int width_twips, int height_twips) {
    size_ = {width_twips, height_twips};
}

StepRecorder::StepRecorder() {
    tk::set_step_observer([this] {
        tk::Form* f = tk::forms_at(tk::forms_count() - 1);
        steps.append({f ? f->name() : QString(), f ? f->left() : 0, f ? f->top() : 0,
                      f ? f->visible() : false, tk::forms_count()});
        // The step is appended first, so the index given to on_step is that of the step just
        // recorded: 0 for the first.
        if (on_step)
            on_step(static_cast<int>(steps.size()) - 1);
    });
}

StepRecorder::~StepRecorder() {
    tk::set_step_observer({});
}

QList<step> StepRecorder::of(const QString& form) const {
    QList<step> out;
    for (const step& s : steps)
        if (s.form == form)
            out.append(s);
    return out;
}

ThrowingFailures::ThrowingFailures()
    : previous_(tk::set_failure_handler([](const QString& m) { throw tk::failure{m}; })) {}

ThrowingFailures::~ThrowingFailures() {
    // Handlers must come back in reverse order of their setting, which nested scopes give.
    tk::set_failure_handler(previous_);
}

StandIn::StandIn(const QString& name, int width, int height, std::function<void()> on_load,
                 tk::window_kind kind)
    : tk::Form(name, name, width, height, kind), load_handler(std::move(on_load)) {}

void StandIn::on_load() {
    // Counted before the handler runs, so a handler that throws is still a load.
    ++loads;
    if (load_handler)
        load_handler();
}

QStringList strings(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

bool request_close(QWidget* window) {
    // QWindow::close() goes through the platform window, which delivers the
    // close event the way a window manager's request arrives.
    return window && window->windowHandle() && window->windowHandle()->close();
}

void check_close_refused(const tk::Form& dialog, const QStringList& stack) {
    QVERIFY(!request_close(dialog.widget()));
    // Lets events still queued by the request run, so that a late close would show in the checks
    // below.
    QCoreApplication::processEvents();
    QVERIFY(dialog.loaded() && dialog.widget()->isVisible());
    QCOMPARE(dialog.widget()->windowModality(), Qt::ApplicationModal);
    QCOMPARE(stack_names(), stack);
}

QStringList stack_names() {
    QStringList names;
    for (int k = 0; k < tk::forms_count(); ++k)
        names << tk::forms_at(k)->name();
    return names;
}

} // namespace test
