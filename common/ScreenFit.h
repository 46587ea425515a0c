#pragma once

#include <QRect>

namespace ScreenFit {

// `frame` moved, and shrunk where it is larger, to lie inside `area`; an
// empty area (no screen known) leaves it as it is.
QRect fitInside(const QRect &frame, const QRect &area);

} // namespace ScreenFit
