/*
 * Caps the frame's size to the area, then pulls the right and bottom edges in before the left and
 * top, so the top-left corner ends up inside.
 */
#include "ScreenFit.h"

namespace ScreenFit {

QRect fitInside(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

} // namespace ScreenFit
