// One copy of the program's Login panel doing New User on a shared database,
// for the test of simultaneous creations: it waits in the Confirm dialog until
// told to go, presses Ok, and prints what the panel said.
//
// new_user_racer DATABASE LOGIN PASSWORD FOLDER NAME: writes FOLDER/NAME.ready
// once the dialog waits, presses Ok once FOLDER/go exists.

#include "login/confirme.h"
#include "login/logguer.h"
#include "store/database.h"
#include "store/loads.h"
#include "test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: new_user_racer DATABASE LOGIN PASSWORD FOLDER NAME\n");
        return 2;
    }
    // The engine of the test that starts it: its PostgreSQL run names the server.
    store::settings().provider = qEnvironmentVariableIsEmpty("DOCKEL_TEST_PG_DIR")
                                     ? store::sqlite_provider
                                     : store::postgres_provider;
    store::settings().path = args.at(1);
    const QDir folder(args.at(4));

    test::TestScreen screen;
    test::StandIn toolbar(QStringLiteral("base"), 2775, 255);
    store::start_up();
    toolbar.load();
    login::Logguer& panel = login::logguer();
    panel.load();
    panel.control<QLineEdit>(QStringLiteral("txt_psd"))->setText(args.at(2));
    panel.control<QLineEdit>(QStringLiteral("txt_pwd"))->setText(args.at(3));

    bool waited = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        login::Confirme& d = login::confirme();
        QWidget* w = d.widget();
        if (!w || !w->isVisible() || w->windowModality() != Qt::ApplicationModal)
            return;
        poll.stop();
        waited = true;
        QFile ready(folder.filePath(args.at(5) + QStringLiteral(".ready")));
        ready.open(QIODevice::WriteOnly);
        ready.close();
        const QDeadlineTimer limit(30000);
        while (!QFile::exists(folder.filePath(QStringLiteral("go"))) && !limit.hasExpired())
            QThread::msleep(2);
        d.control<QLineEdit>(QStringLiteral("Text1"))->setText(args.at(3));
        d.control<QPushButton>(QStringLiteral("Command1"))->click();
    });
    poll.start();
    panel.control<QPushButton>(QStringLiteral("btn_NU"))->click();
    std::printf("%s%s\n", waited ? "" : "(no confirmation) ",
                panel.control<QLabel>(QStringLiteral("lbl_LOA"))->text().toUtf8().constData());
    tk::unload_all_forms();
    return 0;
}
