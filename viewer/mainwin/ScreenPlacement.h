#pragma once

#include <QRect>

class QWidget;

// Where the viewer puts the windows it opens: wholly on the screen that
// holds the main window, never larger than that screen's free area.
namespace ScreenPlacement {

// The free area (without panels) of the screen that holds `widget`'s
// window, or of the primary screen.
QRect screenAreaOf(const QWidget *widget);

// Centres the top-level `window` on `anchor`'s window, then fits it on
// the screen that holds `anchor`.
void centreOn(QWidget *window, const QWidget *anchor);

// Leaves `window` where it is unless part of it would lie off the screen
// that holds `anchor`; then moves (and if need be shrinks) it onto it.
void keepOnScreen(QWidget *window, const QWidget *anchor);

} // namespace ScreenPlacement
