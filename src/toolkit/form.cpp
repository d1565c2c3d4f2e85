#include "toolkit/form.h"

#include "toolkit/input.h"
#include "toolkit/screen.h"
#include "toolkit/window_system.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>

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

    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    flags |= kind_ == window_kind::toolbar ? Qt::Window : Qt::Tool;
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

    stack().append(this);
    on_load();
}

void Form::unload() {
    if (!loaded())
        return;
    stack().removeAll(this);
    QWidget* w = widget_.data();
    widget_ = nullptr;
    w->hide();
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
        widget_->hide();
}

void Form::show_modal() {
    load();
    if (widget_->isVisible())
        widget_->hide();
    widget_->setWindowModality(Qt::ApplicationModal);
    set_visible(true);
    QEventLoop wait;
    connect(this, &Form::unloaded, &wait, &QEventLoop::quit);
    if (loaded())
        wait.exec();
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
