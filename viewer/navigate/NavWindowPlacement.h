#pragma once
// Where a floating window (the properties window) goes when it is placed at
// a stored origin: pulled back inside the visible frame of its screen.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace NavWindowPlacement {

// x stays p.x unless the window would pass the right edge (then it ends at
// it) or start left of the left edge (then it starts there); y the same with
// the top and bottom edges. A zero visible frame (no screen) clamps to it too.
QPointF clampedOrigin(const QRectF &visibleFrame, const QSizeF &windowSize, const QPointF &origin);

} // namespace NavWindowPlacement
