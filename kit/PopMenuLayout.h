#pragma once
// The arithmetic of a pop-up menu's frame and rows, in Qt coordinates (y down).
//
// Rows are as wide as the widest row (or as the least width allows) and
// stacked from the top inside a row container placed at the margins. The menu
// width is the nearest even number to max(minWidth, widest + left + right)
// (halves up); its height is top + bottom + the rows' heights.
#include <QList>
#include <QPointF>
#include <QRectF>

namespace PopMenuLayout {

struct Row {
    double height;       // the row view's own height
    double widthToFit;   // the row's itemWidthToFit
};

struct Result {
    double width = 0;              // menu width W
    double height = 0;             // menu height H
    double contentWidth = 0;       // row width cw
    double totalRowHeight = 0;
    QRectF container;              // the row container in the menu
    QList<QRectF> rows;            // each row in the container
};

// marginLeftTop = (left, top), marginRightBottom = (right, bottom).
Result layout(const QList<Row> &rows, const QPointF &marginLeftTop, const QPointF &marginRightBottom,
              double minWidth);

// A row's width: round(title width + 10) + icon width + 10 (halves away from zero).
double itemWidthToFit(double titleWidth, double iconWidth);

}  // namespace PopMenuLayout
