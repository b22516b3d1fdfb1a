/*
 * Computes where the cells of an image grid lie and maps points, rectangles and key moves back to
 * indexes. The constructor derives the cell size, column count and horizontal gap once, and the
 * other methods work from those values, so a new width or zoom needs a new layout. cellFrame is
 * the base for the image, picture and title frames, and it has the last word in hit testing.
 * visibleRange inverts the same row arithmetic and narrows the rubber-band search.
 */
#include "platform/ImageBrowserLayout.h"

#include <algorithm>
#include <cmath>

double ImageBrowserLayout::imageSideForZoom(double zoom)
{
    // NaN has to go before the clamp, which would let it through. Zoom 0.5 gives 48 + 0.5 * 272 =
    // 184.
    if (!std::isfinite(zoom))
        zoom = 0;
    zoom = std::clamp(zoom, 0.0, 1.0);
    return std::round(kMinImageSide + zoom * (kMaxImageSide - kMinImageSide));
}

ImageBrowserLayout::ImageBrowserLayout(qsizetype count, double width, double zoom, bool titled)
    : m_count(std::max<qsizetype>(0, count)), m_titled(titled)
{
    m_imageSide = imageSideForZoom(zoom);
    m_cellSize = QSizeF(m_imageSide + 2 * kCellPadding,
                        m_imageSide + 2 * kCellPadding + (titled ? kTitleHeight : 0));
    if (!std::isfinite(width) || width < 0)
        width = 0;
    // n columns need n + 1 gaps, so one gap is taken off first and each column then counts with
    // one gap. With width 800 and an image side of 184, cells are 200 wide: 792 / 208 gives 3
    // columns, and the 200 left over makes four gaps of 50. A width too small for one cell still
    // gets one column, which then reaches past the width.
    const double usable = width - kMinSpacing;
    m_columns = std::max(1, int(std::floor(usable / (m_cellSize.width() + kMinSpacing))));
    const double left = width - m_columns * m_cellSize.width();
    m_hSpacing = std::max(kMinSpacing, left / (m_columns + 1));
}

double ImageBrowserLayout::contentHeight() const
{
    const qsizetype r = rows();
    return r == 0 ? 0 : kMinSpacing + r * (m_cellSize.height() + kMinSpacing);
}

QRectF ImageBrowserLayout::cellFrame(qsizetype index) const
{
    // The null rectangle returned here is what the other frame methods test for; a real cell is at
    // least 64 wide, so the two can't be confused.
    if (index < 0 || index >= m_count)
        return QRectF();
    const qsizetype row = index / m_columns;
    const qsizetype column = index % m_columns;
    const double x = m_hSpacing + column * (m_cellSize.width() + m_hSpacing);
    const double y = kMinSpacing + row * (m_cellSize.height() + kMinSpacing);
    return QRectF(QPointF(x, y), m_cellSize);
}

QRectF ImageBrowserLayout::imageBoxFrame(qsizetype index) const
{
    const QRectF cell = cellFrame(index);
    if (cell.isNull())
        return QRectF();
    return QRectF(cell.x() + kCellPadding, cell.y() + kCellPadding, m_imageSide, m_imageSide);
}

QRectF ImageBrowserLayout::titleFrame(qsizetype index) const
{
    const QRectF cell = cellFrame(index);
    if (cell.isNull() || !m_titled)
        return QRectF();
    // Half the padding stays below the title and the other half separates it from the image box.
    return QRectF(cell.x(), cell.bottom() - kCellPadding / 2 - kTitleHeight, cell.width(), kTitleHeight);
}

QRectF ImageBrowserLayout::imageFrame(qsizetype index, const QSizeF &imageSize) const
{
    const QRectF box = imageBoxFrame(index);
    // Written as a negated comparison so that NaN sizes also get the whole box.
    if (box.isNull() || !(imageSize.width() > 0) || !(imageSize.height() > 0))
        return box;
    const double scale = std::min(box.width() / imageSize.width(), box.height() / imageSize.height());
    // A very long, thin picture would round to a side of 0; it keeps at least one pixel.
    const double w = std::max(1.0, std::round(imageSize.width() * scale));
    const double h = std::max(1.0, std::round(imageSize.height() * scale));
    // Centred horizontally, resting on the bottom of the box so titles line up.
    return QRectF(std::round(box.center().x() - w / 2), box.bottom() - h, w, h);
}

std::pair<qsizetype, qsizetype> ImageBrowserLayout::visibleRange(double top, double height) const
{
    if (m_count == 0 || !(height > 0))
        return {0, 0};
    const double rowHeight = m_cellSize.height() + kMinSpacing;
    const double bottom = top + height;
    // Row r spans [kMinSpacing + r * rowHeight, kMinSpacing + r * rowHeight + cellHeight).
    qsizetype firstRow = qsizetype(std::floor((top - kMinSpacing - m_cellSize.height()) / rowHeight)) + 1;
    // With cells 220 high the row height is 228 and row 0 spans 8 to 228. A top of 228 gives first
    // row 1, as row 0 has just left the view; a bottom of 236 gives end row 1, as row 1 only
    // starts there.
    qsizetype endRow = qsizetype(std::ceil((bottom - kMinSpacing) / rowHeight));
    firstRow = std::clamp<qsizetype>(firstRow, 0, rows());
    endRow = std::clamp<qsizetype>(endRow, firstRow, rows());
    // The last row may be partly filled, so both ends are cut to the count.
    return {std::min(m_count, firstRow * m_columns), std::min(m_count, endRow * m_columns)};
}

std::optional<qsizetype> ImageBrowserLayout::indexAtPoint(const QPointF &p) const
{
    if (m_count == 0 || p.x() < 0 || p.y() < 0)
        return std::nullopt;
    const double colWidth = m_cellSize.width() + m_hSpacing;
    const double rowHeight = m_cellSize.height() + kMinSpacing;
    const qsizetype column = qsizetype(std::floor((p.x() - m_hSpacing) / colWidth));
    const qsizetype row = qsizetype(std::floor((p.y() - kMinSpacing) / rowHeight));
    // A column past the last must be refused here, or the index would wrap to a cell in the next
    // row. A row past the last shows up as an index beyond the count.
    if (column < 0 || column >= m_columns || row < 0)
        return std::nullopt;
    const qsizetype index = row * m_columns + column;
    // The division assigns the gap after a cell to that cell; the frame test rejects points in it.
    if (index >= m_count || !cellFrame(index).contains(p))
        return std::nullopt;
    return index;
}

QList<qsizetype> ImageBrowserLayout::indexesInRect(const QRectF &rect) const
{
    QList<qsizetype> out;
    const QRectF r = rect.normalized();
    if (m_count == 0 || r.isEmpty())
        return out;
    // Only whole rows are narrowed down here; the intersection test then drops cells to the left
    // or right of the band.
    const auto [first, end] = visibleRange(r.top(), r.height());
    for (qsizetype i = first; i < end; ++i) {
        if (cellFrame(i).intersects(r))
            out.append(i);
    }
    return out;
}

std::optional<qsizetype> ImageBrowserLayout::moveFrom(std::optional<qsizetype> index, Move move, int pageRows) const
{
    if (m_count == 0)
        return std::nullopt;
    const qsizetype last = m_count - 1;
    const qsizetype page = qsizetype(std::max(1, pageRows)) * m_columns;
    if (!index || *index < 0 || *index > last) {
        switch (move) {
        case Move::Left: case Move::Up: case Move::End: case Move::PageUp:
            return last;
        default:
            return 0;
        }
    }
    const qsizetype i = *index;
    switch (move) {
    case Move::Left: return std::max<qsizetype>(0, i - 1);
    case Move::Right: return std::min(last, i + 1);
    case Move::Up: return i - m_columns >= 0 ? i - m_columns : i;
    // With 3 columns and 8 cells, Down from 5 would reach 8, so it goes to the last cell, 7. From
    // 7, already in the last row, it stays.
    case Move::Down: return i + m_columns <= last ? i + m_columns : (i / m_columns < rows() - 1 ? last : i);
    case Move::Home: return 0;
    case Move::End: return last;
    // The remainder is the same column in the top row, so paging up never changes column.
    case Move::PageUp: return std::max<qsizetype>(i % m_columns, i - page);
    case Move::PageDown: {
        const qsizetype to = i + page;
        if (to <= last)
            return to;
        return i / m_columns < rows() - 1 ? last : i;
    }
    }
    return i;
}

qsizetype ImageBrowserLayout::dropIndexAtPoint(const QPointF &p) const
{
    if (m_count == 0 || p.y() < 0)
        return 0;
    const double colWidth = m_cellSize.width() + m_hSpacing;
    const double rowHeight = m_cellSize.height() + kMinSpacing;
    // Moving the origin by half a gap splits the space between two rows evenly between them.
    // Points above that line give row -1, raised to 0 at the end.
    const qsizetype row = qsizetype(std::floor((p.y() - kMinSpacing / 2) / rowHeight));
    if (row >= rows())
        return m_count;
    const double x = p.x() - m_hSpacing / 2;
    qsizetype column = std::clamp<qsizetype>(qsizetype(std::floor(x / colWidth)), 0, m_columns - 1);
    const double within = x - column * colWidth;
    // Each slot is centred on its cell, so the middle of the slot is the middle of the cell. With
    // 3 columns and gaps of 50, x = 460 lies 185 into slot 1 of width 250, so the drop goes before
    // index 2. Past the last column this is the first index of the next row.
    if (within > colWidth / 2)
        ++column;
    return std::min(m_count, std::max<qsizetype>(0, row) * m_columns + column);
}
