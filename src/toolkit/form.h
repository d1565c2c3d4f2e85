#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tk {

// Which kind of top-level window a form is: the toolbar has a task-bar entry,
// every panel and dialog is a tool window without one. All are frameless.
enum class window_kind { toolbar, tool };

// One window of the program. The object lives for the whole run; its Qt widget
// exists only while the form is loaded. Position and size are held in twips,
// exactly as set, and pushed to the widget in pixels.
class Form : public QObject {
    Q_OBJECT

public:
    Form(QString name, QString caption, int width, int height,
         window_kind kind = window_kind::tool);
    ~Form() override;

    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const QString& name() const { return name_; }

    // Builds the widget and its controls (hidden, in their design state),
    // appends the form to the window stack, then runs its Load handler.
    // Loading a loaded form does nothing.
    void load();
    // Removes the form from the window stack and destroys its widget. The form's
    // public fields survive.
    void unload();
    bool loaded() const { return widget_ != nullptr; }

    // The built-in properties. Touching one of them loads the form when it is
    // not loaded, as the first access to a window does.
    QString caption();
    void set_caption(const QString& caption);
    int left();
    int top();
    int width();
    int height();
    void set_left(int twips);
    void set_top(int twips);
    void set_width(int twips);
    void set_height(int twips);
    bool visible();
    void set_visible(bool visible);

    // Makes the form visible, blocks input to every other window and waits until
    // the form is unloaded.
    void show_modal();

    // The widget while loaded, else null.
    QWidget* widget() const { return widget_; }

    // A control of the loaded form by its name, else null.
    template <class T> T* control(const QString& name) const {
        return widget_ ? widget_->findChild<T*>(name) : nullptr;
    }

Q_SIGNALS:
    void unloaded();

protected:
    // Creates the controls on the hidden window.
    virtual void build(QWidget* window) = 0;
    // The Load handler; runs with the form already newest in the window stack.
    virtual void on_load() {}

private:
    void push_position();
    void push_size();

    QString name_;
    QString design_caption_;
    int design_width_;
    int design_height_;
    window_kind kind_;

    QString caption_;
    int left_ = 0;
    int top_ = 0;
    int width_;
    int height_;
    bool position_set_ = false;
    QPointer<QWidget> widget_;
};

// The one object of a window class, made at its first use. Every window of the
// program is one object for the whole run: its public fields (Change Password's
// `i`) outlive its unloads, and it is never destroyed, so nothing of it is torn
// down after the application object is gone at exit.
template <class F> F& single_form() {
    static F* const form = new F;
    return *form;
}

// The list of loaded forms, oldest first: index 0 is the toolbar.
int forms_count();
Form* forms_at(int index);

// Ends the program at once with a status: every window disappears, nothing slides.
void end_program(int status);
// Tests: observe the end instead of leaving the event loop. Empty restores it.
void set_end_program_handler(std::function<void(int)> handler);
// Tests: unloads every loaded form, newest first, without sliding.
void unload_all_forms();

} // namespace tk
