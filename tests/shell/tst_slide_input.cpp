#include "shell/window_stack.h"
#include "test_support.h"
#include "toolkit/form.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>

using test::StandIn;

namespace {

// A stand-in window covered by one button that counts its clicks and may run a
// handler of the test's.
class WithButton : public StandIn {
public:
    using StandIn::StandIn;
    // Kept in the form and not in the button, so the count can still be read after the form is
    // unloaded and its button is gone.
    int clicks = 0;
    std::function<void()> on_click;
    QPushButton* button() const { return control<QPushButton>(QStringLiteral("button")); }

protected:
    void build(QWidget* w) override {
        auto* b = new QPushButton(QStringLiteral("button"), w);
        b->setObjectName(QStringLiteral("button"));
        b->setGeometry(0, 0, 100, 15);
        // Lets the button take the keyboard focus, without which the key from post_space() would
        // not reach it.
        b->setFocusPolicy(Qt::StrongFocus);
        // The click is counted before the handler runs, so it counts even when the handler closes
        // this very window.
        QObject::connect(b, &QPushButton::clicked, b, [this] {
            ++clicks;
            if (on_click)
                on_click();
        });
    }
};

// Input as the window system queues it: posted to the window, which hands it
// to the control under the pointer or with the focus.
void post_click(tk::Form& f) {
    // The form must be loaded and shown first, since the window handle belongs to the native
    // window.
    QWindow* w = f.widget()->windowHandle();
    // Inside the button, which covers 100 by 15 pixels from the corner.
    const QPointF at(20, 7);
    // A click needs both events. The release reports no button as still held, as a real one would.
    // The event queue takes ownership of what is posted, so nothing is deleted here.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            w, new QMouseEvent(t, at, w->mapToGlobal(at), Qt::LeftButton,
                               t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                               Qt::NoModifier));
}

// A push button clicks when the space bar is released, so the pair of events makes one click.
void post_space(tk::Form& f) {
    QWindow* w = f.widget()->windowHandle();
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(
            w, new QKeyEvent(t, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
}

void run_events() {
    // One pass may queue events for the next, so a single pass could leave a click undelivered.
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

} // namespace

// What reaches the program's windows while one of them moves.
class SlideInputTest : public QObject {
    Q_OBJECT

    test::TestScreen screen_{28800, 16200};

private Q_SLOTS:
    void cleanup() { tk::unload_all_forms(); }

    void input_while_moving_is_dropped_data();
    void input_while_moving_is_dropped();
    void paints_run_during_a_slide_in();
    void panel_closed_from_the_toolbar_goes_at_once();
    void dialog_closed_by_its_own_button_goes_when_the_handler_returns();
};

void SlideInputTest::input_while_moving_is_dropped_data() {
    // slide: the window that moves; during: posted during a step, else after the slide
    QTest::addColumn<QString>("slide");
    QTest::addColumn<bool>("during");
    QTest::addColumn<bool>("key");
    // Three rows for each of the four slides, plus the key row after the loop, make 13.
    for (const char* slide : {"panel in", "panel out", "dialog in", "dialog down"}) {
        QTest::addRow("click during %s", slide) << QString::fromLatin1(slide) << true << false;
        QTest::addRow("key during %s", slide) << QString::fromLatin1(slide) << true << true;
        QTest::addRow("click after %s", slide) << QString::fromLatin1(slide) << false << false;
    }
    QTest::addRow("key after panel in") << QStringLiteral("panel in") << false << true;
}

void SlideInputTest::input_while_moving_is_dropped() {
    QFETCH(QString, slide);
    QFETCH(bool, during);
    QFETCH(bool, key);
    WithButton toolbar(QStringLiteral("base"), 2775, 255, {}, tk::window_kind::toolbar);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    StandIn dialog(QStringLiteral("dialog"), 3975, 495, shell::slide_in_dialog);
    toolbar.load();
    toolbar.set_visible(true);
    // Keys go to the control with the focus, so the space bar must find it here.
    toolbar.button()->setFocus();
    // The window under test must be absent for a slide in and present for a slide out; a dialog
    // needs the panel below it in both directions.
    if (slide != QStringLiteral("panel in"))
        panel.load();
    if (slide == QStringLiteral("dialog down"))
        dialog.load();
    run_events();

    test::StepRecorder rec;
    // Runs from within the slide, once per step. Step 3 comes after the movement has begun, so the
    // input arrives while the window is between its two places.
    rec.on_step = [&](int k) {
        if (during && k == 3)
            key ? post_space(toolbar) : post_click(toolbar);
    };
    if (slide == QStringLiteral("panel in"))
        panel.load();
    else if (slide == QStringLiteral("panel out"))
        shell::slide_out_panel();
    else if (slide == QStringLiteral("dialog in"))
        dialog.load();
    else
        shell::close_top_dialog();
    // At least four steps, 0 to 3, or the input meant for step 3 would never have been posted and
    // the test would prove nothing.
    QVERIFY(rec.steps.size() > 3);
    // Nothing ran inside the slide.
    QCOMPARE(toolbar.clicks, 0);
    if (!during)
        key ? post_space(toolbar) : post_click(toolbar);
    run_events();
    // Input posted during the slide must be gone, not merely late: the events just run would have
    // delivered it. The same input posted after the slide has to give one click, which shows that
    // the toolbar listens again.
    QCOMPARE(toolbar.clicks, during ? 0 : 1);
}

void SlideInputTest::paints_run_during_a_slide_in() {
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    toolbar.load();
    struct counter : QObject {
        int paints = 0;
        // Returning false lets the paint go through; the filter only counts.
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } seen;
    test::StepRecorder rec;
    int paints_at_last_step = 0;
    rec.on_step = [&](int k) {
        // The panel has no widget until it is loaded, so the filter can be installed at the first
        // step at the earliest.
        if (k == 0)
            panel.widget()->installEventFilter(&seen);
        // Overwritten at each step, so a paint that comes only after the last step does not count.
        paints_at_last_step = seen.paints;
    };
    panel.load();
    QVERIFY2(paints_at_last_step > 0, "the sliding panel was never painted while it moved");
}

void SlideInputTest::panel_closed_from_the_toolbar_goes_at_once() {
    WithButton toolbar(QStringLiteral("base"), 2775, 255, {}, tk::window_kind::toolbar);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    toolbar.load();
    toolbar.set_visible(true);
    panel.load();
    QPointer<QWidget> was = panel.widget();
    bool gone_in_handler = false;
    toolbar.on_click = [&] {
        shell::slide_out_panel();
        // The running handler belongs to the toolbar's button and not to the panel, so the panel's
        // widget can be destroyed before slide_out_panel() returns.
        gone_in_handler = was.isNull();
    };
    post_click(toolbar);
    run_events();
    QCOMPARE(toolbar.clicks, 1);
    QVERIFY2(gone_in_handler, "the panel's widget outlived its unload in the toolbar's handler");
}

void SlideInputTest::dialog_closed_by_its_own_button_goes_when_the_handler_returns() {
    StandIn toolbar(QStringLiteral("base"), 2775, 255, {}, tk::window_kind::toolbar);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    WithButton dialog(QStringLiteral("dialog"), 3975, 495, shell::slide_in_dialog);
    StandIn next(QStringLiteral("next"), 3975, 495, shell::slide_in_dialog);
    toolbar.load();
    panel.load();
    dialog.load();
    run_events();
    QPointer<QWidget> was = dialog.widget();
    bool alive_in_handler = false;
    dialog.on_click = [&] {
        shell::close_top_dialog();
        // The opposite of the toolbar case: the button whose handler is running is a child of this
        // widget, so destroying it here would pull the button away under its own click.
        alive_in_handler = !was.isNull();
    };
    // Inside the program's event loop, as when a person clicks.
    QEventLoop loop;
    bool gone_after_next_slide = false;
    // The click is queued at once and the second timer is due 20 ms later, so the next dialog is
    // opened by a separate handler and not by the one that closed the first.
    QTimer::singleShot(0, &loop, [&] { post_click(dialog); });
    QTimer::singleShot(20, &loop, [&] {
        // It goes with the next pass of events, not with the next return to the
        // event loop: the steps of another slide, from another handler, are enough.
        next.load();
        // Read before the loop is told to quit, so only the events run by the slide of the next
        // dialog can have removed the widget.
        gone_after_next_slide = was.isNull();
        loop.quit();
    });
    loop.exec();
    QCOMPARE(dialog.clicks, 1);
    QVERIFY(!dialog.loaded());
    // Its own handler was still running: the widget stayed until it returned.
    QVERIFY(alive_in_handler);
    QVERIFY2(gone_after_next_slide, "the dialog's widget still waits for the event loop");
}

QTEST_MAIN(SlideInputTest)
#include "tst_slide_input.moc"
