#include "toolkit/form.h"

#include "toolkit/input.h"
#include "toolkit/screen.h"
#include "toolkit/window_system.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWindow>

#include <utility>

namespace tk {
namespace {

QList<Form*>& stack() {
    static QList<Form*> forms;
    return forms;
}

std::function<void(int)>& end_handler() {
    static std::function<void(int)> handler;
    return handler;
}

// No window of the program has a control box, so none takes the window
// system's close request (Alt+F4, a task bar's close): a hidden but loaded
// window would be left behind, or the program running with none to end it.
// Windows go only through their own buttons and "Exit".
class Window : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The newest shown window of the program other than `going`.
QWidget* newest_shown_besides(const QWidget* going) {
    for (qsizetype i = stack().size() - 1; i >= 0; --i) {
        QWidget* w = stack().at(i)->widget();
        if (w && w != going && w->isVisible())
            return w;
    }
    return nullptr;
}

// Every hide of a loaded window: the keyboard it holds stays with the program.
void hide_window(QWidget* w) {
    pass_keyboard(w, newest_shown_besides(w));
    w->hide();
}

} // namespace

Form::Form(QString name, QString caption, int width, int height, window_kind kind)
    : name_(std::move(name)), design_caption_(std::move(caption)), design_width_(width),
      design_height_(height), kind_(kind), caption_(design_caption_), width_(width),
      height_(height) {}

Form::~Form() {
    stack().removeAll(this);
    delete widget_.data();
}

void Form::load() {
    if (loaded())
        return;
    // A window comes back in its design state at every load.
    caption_ = design_caption_;
    width_ = design_width_;
    height_ = design_height_;
    left_ = top_ = 0;
    position_set_ = false;
    focus_given_ = false;
    first_control_ = nullptr;

    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    if (kind_ == window_kind::toolbar)
        flags |= Qt::Window;
    else if (tool_windows_bypass_manager())
        flags |= Qt::Tool | Qt::X11BypassWindowManagerHint;
    else
        flags |= Qt::Tool;
    auto* w = new Window(nullptr, flags);
    w->setObjectName(name_);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowTitle(caption_);
    widget_ = w;
    push_size();
    build(w);
    // The native window exists from the load on, so that the window layer sees
    // its events from the first.
    w->winId();
    input::watch(w);
    if (kind_ == window_kind::tool) {
        // Transient for the toolbar, not for a hidden window of Qt's own.
        Form* toolbar = forms_at(0);
        if (toolbar && toolbar->kind_ == window_kind::toolbar && toolbar->widget_)
            w->windowHandle()->setTransientParent(toolbar->widget_->windowHandle());
    }

    stack().append(this);
    on_load();
}

void Form::unload() {
    if (!loaded())
        return;
    stack().removeAll(this);
    QWidget* w = widget_.data();
    widget_ = nullptr;
    hide_window(w);
    // The widget goes at once, unless the unload comes from inside one of the
    // form's own handlers: then as soon as that handler has returned.
    input::destroy_unloaded(w);
    Q_EMIT unloaded();
}

QString Form::caption() {
    load();
    return caption_;
}

void Form::set_caption(const QString& caption) {
    load();
    caption_ = caption;
    widget_->setWindowTitle(caption);
}

int Form::left() {
    load();
    return left_;
}

int Form::top() {
    load();
    return top_;
}

int Form::width() {
    load();
    return width_;
}

int Form::height() {
    load();
    return height_;
}

void Form::set_left(int twips) {
    load();
    left_ = twips;
    position_set_ = true;
    push_position();
}

void Form::set_top(int twips) {
    load();
    top_ = twips;
    position_set_ = true;
    push_position();
}

void Form::set_width(int twips) {
    load();
    width_ = twips;
    push_size();
}

void Form::set_height(int twips) {
    load();
    height_ = twips;
    push_size();
}

bool Form::visible() {
    load();
    return widget_->isVisible();
}

void Form::set_visible(bool visible) {
    load();
    if (visible && !widget_->isVisible()) {
        // Qt writes the window's state when it maps it (a modal show adds to it),
        // so the hint goes both on the unmapped window and to the window manager.
        if (kind_ == window_kind::tool)
            keep_off_taskbar(widget_);
        input::watch(widget_);
        widget_->show();
        if (kind_ == window_kind::tool)
            keep_off_taskbar(widget_);
    } else if (!visible && widget_->isVisible())
        hide_window(widget_);
}

void Form::show_modal() {
    load();
    if (widget_->isVisible())
        hide_window(widget_);
    widget_->setWindowModality(Qt::ApplicationModal);
    set_visible(true);
    // Shown anew for the modality: the keyboard comes back to it.
    activate();
    QEventLoop wait;
    connect(this, &Form::unloaded, &wait, &QEventLoop::quit);
    if (loaded())
        wait.exec();
}

void Form::set_first_control(QWidget* control) {
    first_control_ = control;
}

void Form::activate() {
    if (!widget_ || !widget_->isVisible())
        return;
    // A window that bypasses the manager is raised by no one else.
    if (bypasses_manager(widget_))
        widget_->raise();
    give_keyboard(widget_);
    if (std::exchange(focus_given_, true))
        return;
    // The control where a person types first: the window's own choice, else the
    // first in the focus chain that takes the keyboard.
    QWidget* c = first_control_;
    for (QWidget* n = widget_->nextInFocusChain(); !c && n && n != widget_.data();
         n = n->nextInFocusChain()) {
        if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisibleTo(widget_))
            c = n;
    }
    if (c)
        c->setFocus(Qt::ActiveWindowFocusReason);
}

void activate_newest_form() {
    if (Form* f = forms_at(forms_count() - 1))
        f->activate();
}

void Form::push_position() {
    // Left and Top count from the corner of the toolbar's screen.
    if (position_set_)
        widget_->move(screen_origin() + QPoint(to_px(left_), to_px(top_)));
}

void Form::push_size() {
    widget_->setFixedSize(to_px(width_), to_px(height_));
}

int forms_count() {
    return static_cast<int>(stack().size());
}

Form* forms_at(int index) {
    return index >= 0 && index < stack().size() ? stack().at(index) : nullptr;
}

void end_program(int status) {
    if (end_handler()) {
        end_handler()(status);
        return;
    }
    // Every window goes at once; the event loop then returns the status.
    for (Form* f : stack())
        if (f->widget())
            f->widget()->hide();
    QCoreApplication::exit(status);
}

void set_end_program_handler(std::function<void(int)> handler) {
    end_handler() = std::move(handler);
}

void unload_all_forms() {
    while (!stack().isEmpty())
        stack().last()->unload();
    input::destroy_waiting();
}

} // namespace tk
