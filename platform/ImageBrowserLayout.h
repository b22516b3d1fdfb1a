#pragma once
// The arithmetic of the image browser grid, without widgets: the cell size
// for a zoom value, the columns that fit a width, each cell's frame with its
// image box and title, the rows a scrolled viewport shows, hit testing, the
// cells a rubber band touches, keyboard moves and the index a drop inserts at.
// Coordinates are the grid's content coordinates (y down, 0 at the top).
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <utility>

class ImageBrowserLayout {
public:
    static constexpr double kMinImageSide = 48;    // zoom 0
    static constexpr double kMaxImageSide = 320;   // zoom 1
    static constexpr double kTitleHeight = 20;     // below the image box when titled
    static constexpr double kCellPadding = 8;      // around the image box inside the cell
    static constexpr double kMinSpacing = 8;       // between cells, and at the edges

    // The side of the square image box for a zoom value (clamped to 0..1).
    static double imageSideForZoom(double zoom);

    ImageBrowserLayout() = default;
    ImageBrowserLayout(qsizetype count, double width, double zoom, bool titled);

    qsizetype count() const { return m_count; }
    int columns() const { return m_columns; }
    qsizetype rows() const { return m_columns > 0 ? (m_count + m_columns - 1) / m_columns : 0; }
    QSizeF cellSize() const { return m_cellSize; }
    double imageSide() const { return m_imageSide; }
    // The horizontal gap between cells (the width left over, spread evenly).
    double horizontalSpacing() const { return m_hSpacing; }
    double contentHeight() const;

    // Zero rectangles for an index outside the grid.
    QRectF cellFrame(qsizetype index) const;
    QRectF imageBoxFrame(qsizetype index) const;
    QRectF titleFrame(qsizetype index) const;
    // The picture's frame: a picture of the given size fitted into the image
    // box (enlarged or reduced, proportions kept), centred; the whole box when
    // the size is unknown (empty).
    QRectF imageFrame(qsizetype index, const QSizeF &imageSize) const;

    // The indexes of the rows that intersect [top, top + height), as [first, end).
    std::pair<qsizetype, qsizetype> visibleRange(double top, double height) const;
    // The cell under a point, none between cells or below the last.
    std::optional<qsizetype> indexAtPoint(const QPointF &point) const;
    // Every cell whose frame meets the rectangle, ascending.
    QList<qsizetype> indexesInRect(const QRectF &rect) const;

    enum class Move { Left, Right, Up, Down, Home, End, PageUp, PageDown };
    // The index a key moves to from index (none: the first for forward keys,
    // the last for backward ones); pageRows rows for the page keys. Stays
    // inside the grid; none when the grid is empty.
    std::optional<qsizetype> moveFrom(std::optional<qsizetype> index, Move move, int pageRows) const;
    // The insertion index of a drop at a point: before the cell under the
    // point when in its left half, after it in its right half; the end below
    // the last row.
    qsizetype dropIndexAtPoint(const QPointF &point) const;

private:
    qsizetype m_count = 0;
    int m_columns = 1;
    double m_imageSide = 0;
    QSizeF m_cellSize;
    double m_hSpacing = kMinSpacing;
    bool m_titled = true;
};
