/*
 * Moves and if need be shrinks top-level windows so their frame lies within a screen's available
 * area, centring them on an anchor's window when asked. centreOn and keepOnScreen both go through
 * place. place measures the frame margins and picks the frame's top-left, then lets
 * ScreenFit::fitInside fit the frame rectangle into the area. From the result it sets the client
 * size and the position.
 */
#include "ScreenPlacement.h"

#include "ScreenFit.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

// The window frame around the client area; empty before the window was
// first shown, when the system has not framed it yet.
QMargins frameMargins(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // Example: a frame 8 pixels wider on each side and 31 above gives margins (8, 31, 8, 8).
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void place(QWidget *window, const QWidget *anchor, bool centre)
{
    const QRect area = ScreenPlacement::screenAreaOf(anchor ? anchor : window);
    // No screen at all gives an empty area, and the window is left as it is.
    if (area.isEmpty())
        return;
    const QMargins margins = frameMargins(window);
    const QSize frameSize = window->size().grownBy(margins);
    QPoint topLeft = window->frameGeometry().topLeft();
    if (centre && anchor)
        topLeft = anchor->window()->frameGeometry().center() - QPoint(frameSize.width() / 2, frameSize.height() / 2);
    const QRect fitted = ScreenFit::fitInside(QRect(topLeft, frameSize), area);
    // The fitted frame is turned back into a client size by taking the margins off.
    const QSize inner = fitted.size().shrunkBy(margins);
    if (inner != window->size()) {
        // A window of fixed size keeps it fixed, only smaller.
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(inner);
        else
            window->resize(inner);
    }
    // For a top-level window, move places the frame, which matches the fitted rectangle.
    window->move(fitted.topLeft());
}

} // namespace

namespace ScreenPlacement {

QRect screenAreaOf(const QWidget *widget)
{
    // The widget's window decides the screen, so a child widget counts by where its window is.
    const QScreen *screen = widget ? widget->window()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void centreOn(QWidget *window, const QWidget *anchor)
{
    place(window, anchor, true);
}

void keepOnScreen(QWidget *window, const QWidget *anchor)
{
    place(window, anchor, false);
}

} // namespace ScreenPlacement
