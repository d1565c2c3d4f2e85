#pragma once

#include "toolkit/form.h"

class QPushButton;

namespace shell {

// The toolbar: a narrow borderless strip of four buttons, the first window of the
// program and the only one with a task-bar entry.
class Base : public tk::Form {
    Q_OBJECT
public:
    Base();

    // The panel buttons: one procedure, three parameter sets.
    void panel_button(const QString& compared_caption, tk::Form& panel);
    // "Exit": unload the toolbar and end the program at once.
    void quit();

protected:
    void build(QWidget* window) override;
    void on_load() override;
};

Base& base();

} // namespace shell
