/*
 * Converts between twips and pixels and reports the size and origin of the toolbar's screen,
 * falling back to the primary one. Each reading first consults a replaceable static and asks Qt
 * only when that is unset. Nothing is cached, so a new screen, dpi or override takes effect at the
 * next call.
 */
#include "toolkit/screen.h"

#include "toolkit/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace tk {
namespace {

std::function<QSize()>& screen_source() {
    static std::function<QSize()> source;
    return source;
}

std::function<QPoint()>& origin_source() {
    static std::function<QPoint()> source;
    return source;
}

double& dpi_override() {
    static double value = 0;
    return value;
}

QScreen* toolbar_screen() {
    // The toolbar is the first window of the stack; before it shows, or without
    // it, the primary screen.
    if (Form* toolbar = forms_at(0))
        if (QWidget* w = toolbar->widget(); w && w->isVisible() && w->screen())
            return w->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

double dpi() {
    if (dpi_override() > 0)
        return dpi_override();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInch() : 96.0;
}

int to_px(int twips) {
    return static_cast<int>(std::lround(twips * dpi() / 1440.0));
}

int to_twips(int px) {
    // Rounding makes the round trip inexact: at 96 dpi, 100 twips become 7 pixels, and those come
    // back as 105 twips.
    return static_cast<int>(std::lround(px * 1440.0 / dpi()));
}

static QSize real_screen_twips() {
    QScreen* s = toolbar_screen();
    // With no screen at all the size is zero, while dpi() falls back to 96 and the origin to (0,
    // 0).
    if (!s)
        return {0, 0};
    const QSize px = s->geometry().size();
    return {to_twips(px.width()), to_twips(px.height())};
}

int screen_width() {
    return screen_source() ? screen_source()().width() : real_screen_twips().width();
}

int screen_height() {
    return screen_source() ? screen_source()().height() : real_screen_twips().height();
}

void set_screen_source(std::function<QSize()> twips_size) {
    screen_source() = std::move(twips_size);
}

QPoint screen_origin() {
    if (origin_source())
        return origin_source()();
    QScreen* s = toolbar_screen();
    return s ? s->geometry().topLeft() : QPoint();
}

void set_dpi_override(double value) {
    dpi_override() = value;
}

void set_screen_origin_source(std::function<QPoint()> origin_px) {
    origin_source() = std::move(origin_px);
}

} // namespace tk
