#include "toolkit/input.h"

#include "toolkit/window_system.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <utility>

namespace tk::input {
namespace {

bool is_user_input(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// The events a window's handlers run for; while one of them is handled, the
// window is on the call stack.
bool runs_handlers(QEvent::Type t) {
    return is_user_input(t) || t == QEvent::Close || t == QEvent::Drop;
}

struct state {
    int moving = 0;
    bool draining = false;
    int pumping = 0;
    // Input the window system stamped up to this time came before the last
    // movement ended (X11 only: elsewhere the drain at the end catches it).
    std::optional<quint32> barrier;
    // A key dropped: the shortcut it would trigger goes with it.
    bool key_dropped = false;
    // Windows handling an event right now, outermost first.
    QList<QWindow*> handling;
    // Input reached a widget directly, not through its window (tests send it so,
    // and popups): until control is back in an event loop, nothing is known
    // about what is on the call stack.
    bool direct = false;
    bool direct_clear_posted = false;
    QList<QPointer<QWidget>> waiting;
    bool flush_posted = false;
};

state& st() {
    static state s;
    return s;
}

bool stale(const QEvent* e) {
    state& s = st();
    if (s.moving > 0 || s.draining)
        return true;
    if (e->type() == QEvent::Shortcut)
        return s.key_dropped;
    if (s.barrier && e->isInputEvent()) {
        const auto stamp = static_cast<quint32>(static_cast<const QInputEvent*>(e)->timestamp());
        // Events that Qt makes itself carry no stamp; X time wraps at 32 bits.
        if (stamp != 0 && static_cast<qint32>(stamp - *s.barrier) <= 0)
            return true;
    }
    return false;
}

bool on_stack(const QWidget* w) {
    const QWindow* h = w->windowHandle();
    return st().direct || (h && st().handling.contains(h));
}

void destroy_ready(const QWindow* handling_now);

void post_flush() {
    if (std::exchange(st().flush_posted, true))
        return;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            st().flush_posted = false;
            destroy_ready(nullptr);
        },
        Qt::QueuedConnection);
}

void post_direct_clear() {
    if (std::exchange(st().direct_clear_posted, true))
        return;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            st().direct_clear_posted = false;
            // Inside a slide the handler that sent the input is still running.
            if (st().pumping > 0) {
                post_direct_clear();
                return;
            }
            st().direct = false;
            destroy_ready(nullptr);
        },
        Qt::QueuedConnection);
}

// Destroys the waiting widgets of which nothing is on the call stack. The window
// whose event filter is running is left to a posted flush: Qt still holds it.
void destroy_ready(const QWindow* handling_now) {
    QList<QPointer<QWidget>>& waiting = st().waiting;
    for (qsizetype i = 0; i < waiting.size();) {
        QWidget* w = waiting[i].data();
        if (!w) {
            waiting.removeAt(i);
            continue;
        }
        if (handling_now && w->windowHandle() == handling_now) {
            post_flush();
            ++i;
            continue;
        }
        if (on_stack(w)) {
            ++i;
            continue;
        }
        waiting.removeAt(i);
        delete w;
    }
}

// Sees every event of the application first: drops stale input.
class Gate : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (!is_user_input(t))
            return false;
        const bool drop = stale(e);
        if (t == QEvent::KeyPress || t == QEvent::ShortcutOverride)
            st().key_dropped = drop;
        if (drop)
            return true;
        if (t == QEvent::Shortcut)
            return run_shortcut(o, e);
        // A press reaches its window first, once, before any of its widgets.
        if (t == QEvent::MouseButtonPress && o->isWindowType())
            keyboard_to_pressed(static_cast<QWindow*>(o), static_cast<QInputEvent*>(e));
        if (o->isWidgetType() && st().handling.isEmpty()) {
            st().direct = true;
            post_direct_clear();
        }
        return false;
    }

private:
    // Qt activates a window on a press only where the window manager manages
    // it: a window that bypasses the manager would leave the keyboard with the
    // program that took it last, and what the person then types would go there.
    // Asked at every press, not only while Qt thinks another window active: Qt
    // hears of a lost keyboard only a moment after the X server tells it.
    static void keyboard_to_pressed(QWindow* pressed, const QInputEvent* e) {
        QWidget* top = QWidget::find(pressed->winId());
        if (bypasses_manager(top))
            give_keyboard(top, static_cast<quint32>(e->timestamp()));
    }

    // A shortcut runs its handler outside its window's event: it is tracked here.
    static bool run_shortcut(QObject* o, QEvent* e) {
        auto* parent = qobject_cast<QWidget*>(o->parent());
        QWindow* h = parent ? parent->window()->windowHandle() : nullptr;
        if (!h)
            return false;
        st().handling.append(h);
        static_cast<QObject*>(o)->event(e);
        st().handling.removeLast();
        destroy_ready(nullptr);
        return true;
    }
};

// Sits on each watched window: knows while the window handles an event.
class Watcher : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!runs_handlers(e->type()) || !o->isWindowType())
            return false;
        auto* h = static_cast<QWindow*>(o);
        st().handling.append(h);
        static_cast<QObject*>(o)->event(e);
        st().handling.removeLast();
        destroy_ready(h);
        return true;
    }
};

Watcher* watcher() {
    static Watcher* w = [] {
        auto* g = new Gate;
        g->setParent(qApp);
        qApp->installEventFilter(g);
        auto* wt = new Watcher;
        wt->setParent(qApp);
        return wt;
    }();
    return w;
}

void process(bool drain) {
    state& s = st();
    ++s.pumping;
    s.draining = drain;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    s.draining = false;
    --s.pumping;
}

} // namespace

void watch(QWidget* top_level) {
    Watcher* wt = watcher();
    QWindow* h = top_level->windowHandle();
    if (h && !h->property("dockel_watched").toBool()) {
        h->setProperty("dockel_watched", true);
        h->installEventFilter(wt);
    }
}

void begin_moving() {
    watcher();
    ++st().moving;
}

bool end_moving() {
    state& s = st();
    if (--s.moving > 0)
        return false;
    // Everything the person did until now came while the window moved. On X11 the
    // server's clock tells it apart from what comes later, however late it reaches
    // the program; the drain drops what is queued already.
    flush_window_system();
    if (const std::optional<quint32> now = input_clock_now())
        s.barrier = now;
    process(true);
    destroy_ready(nullptr);
    return true;
}

bool moving() {
    return st().moving > 0;
}

void run_pending() {
    process(false);
}

void destroy_unloaded(QWidget* top_level) {
    st().waiting.append(top_level);
    destroy_ready(nullptr);
}

void destroy_waiting() {
    const QList<QPointer<QWidget>> waiting = std::exchange(st().waiting, {});
    for (const QPointer<QWidget>& w : waiting)
        delete w.data();
}

} // namespace tk::input
