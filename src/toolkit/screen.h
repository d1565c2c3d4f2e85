#pragma once

#include <QPoint>
#include <QSize>

#include <functional>

namespace tk {

// The logical dots per inch used to turn twips into pixels: the screen's own
// unless a test has set one.
double dpi();

// Twips to pixels and back, px = round(twips x dpi / 1440).
int to_px(int twips);
int to_twips(int px);

// The screen that holds the toolbar, in twips. Read through one seam so that
// tests can set it and change it between the steps of a slide.
int screen_width();
int screen_height();

// Where that screen begins on the desktop, in pixels: windows are placed in the
// screen's own coordinates, so on a desktop of several monitors they land on the
// toolbar's one.
QPoint screen_origin();

// Tests: replace the screen's size (called at every read) and the dpi.
// An empty function restores the real screen; a dpi of 0 restores the real one.
void set_screen_source(std::function<QSize()> twips_size);
void set_dpi_override(double dpi);
// Tests: replace the screen's origin in pixels; an empty function restores it.
void set_screen_origin_source(std::function<QPoint()> origin_px);

} // namespace tk
