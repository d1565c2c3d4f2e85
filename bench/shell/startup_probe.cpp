// A program that starts like dockel (or, built without PROBE_DOCKEL, like the
// least Qt Widgets program that shows the same toolbar: one frameless window
// with the four captioned buttons at the same places), prints "shown" when
// its window is first exposed, waits until it is idle, prints its resident
// memory and ends.

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifdef PROBE_DOCKEL
#include "shell/base.h"
#include "store/database.h"
#include "toolkit/events.h"
#endif

namespace {

long resident_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

class ExposeWatch : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Expose && !seen_) {
            seen_ = true;
            std::printf("shown\n");
            std::fflush(stdout);
            // Idle: let the first paints settle, then measure.
            QTimer::singleShot(1000, [] {
                std::printf("rss_kib %ld\n", resident_kib());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool seen_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ExposeWatch watch;
    app.installEventFilter(&watch);
#ifdef PROBE_DOCKEL
    // The database of the run is passed by the benchmark, not configured.
    if (argc > 1)
        store::settings().path = QString::fromLocal8Bit(argv[1]);
    tk::set_step_floor(tk::real_step_floor);
    shell::Base& toolbar = shell::base();
    toolbar.load();
    toolbar.set_visible(true);
#else
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(185, 17);
    // The toolbar's buttons, in pixels at 96 dpi (15 twips a pixel).
    const struct {
        const char* caption;
        int left, width;
    } buttons[] = {{"Login", 0, 41}, {"Adress Book", 40, 73}, {"FTP", 112, 33}, {"Exit", 144, 41}};
    for (const auto& b : buttons)
        (new QPushButton(QString::fromLatin1(b.caption), &window))
            ->setGeometry(b.left, 0, b.width, 17);
    window.show();
#endif
    return QApplication::exec();
}
