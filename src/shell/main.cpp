/*
 * Checks the display, sets up Qt, then loads and shows the toolbar and runs the event loop. The
 * failure handler is installed before the toolbar loads, because loading it starts the store.
 */
#include "shell/base.h"
#include "toolkit/events.h"
#include "toolkit/failure.h"
#include "toolkit/program_font.h"
#include "toolkit/window_system.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[]) {
    tk::report_file_size_limit();
    // Without a display QApplication would abort with Qt's own words.
    tk::result session = tk::use_x11_under_wayland();
    if (session.ok)
        session = tk::check_graphical_session();
    if (!session.ok) {
        std::fprintf(stderr, "dockel: %s\n", session.error.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dockel"));
    // Panels come and go while the program runs, so closing a window must not end it; Exit does
    // that through tk::end_program().
    QApplication::setQuitOnLastWindowClosed(false);

    tk::use_program_font();
    tk::set_step_floor(tk::real_step_floor);
    // A failure of the platform shows its message and ends the program.
    tk::set_failure_handler([](const QString& message) {
        // Written before the message box, which waits for the user.
        std::fprintf(stderr, "dockel: %s\n", message.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, QStringLiteral("dockel"), message);
    });

    shell::Base& toolbar = shell::base();
    toolbar.load();
    toolbar.set_visible(true);
    return QApplication::exec();
}
