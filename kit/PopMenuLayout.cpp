#include "kit/PopMenuLayout.h"

#include "kit/FlippedGeometry.h"

#include <algorithm>
#include <cmath>

namespace PopMenuLayout {

Result layout(const QList<Row> &rows, const QPointF &marginLeftTop, const QPointF &marginRightBottom,
              double minWidth)
{
    const double L = marginLeftTop.x(), T = marginLeftTop.y();
    const double R = marginRightBottom.x(), B = marginRightBottom.y();
    double widest = 0;
    double total = 0;
    for (const Row &row : rows) {
        widest = std::max(widest, row.widthToFit);
        total += row.height;
    }
    Result r;
    r.contentWidth = widest + L + R < minWidth ? minWidth - (L + R) : widest;
    r.width = 2 * std::floor(std::max(minWidth, widest + L + R) / 2 + 0.5);
    r.height = T + B + total;
    r.totalRowHeight = total;
    // Measured upwards the container sits at (L, B); from the top that is T.
    r.container = FlippedGeometry::flipRect(QRectF(L, B, r.contentWidth, total), r.height);
    double above = 0;
    for (const Row &row : rows) {
        // Row i measured upwards: y = total - (heights of rows 0 to i).
        const QRectF up(0, total - (above + row.height), r.contentWidth, row.height);
        r.rows.append(FlippedGeometry::flipRect(up, total));
        above += row.height;
    }
    return r;
}

double itemWidthToFit(double titleWidth, double iconWidth)
{
    return FlippedGeometry::roundHalfAway(titleWidth + 10) + iconWidth + 10;
}

}  // namespace PopMenuLayout
