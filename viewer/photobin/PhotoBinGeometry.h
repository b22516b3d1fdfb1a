#pragma once
// The arithmetic of the photo bin strip, without widgets: where the strip
// lies so that an item is centred in the clip area, which indexes are
// visible for a strip frame, how many whole pitches a page holds, which item
// lies under a point, free scrolling with its stops at both ends, and the
// item a swipe settles on.
//
// The strip is one row of items: item i lies at x = 4 + i * P inside it
// (P = item width + 4), vertically centred. Frames are in the clip area's
// coordinates, points inside the strip in the strip's own; the vertical
// placement is symmetric, so Qt's y-down coordinates need no flipping.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <optional>

struct PhotoBinRange {
    quint64 location = 0;
    quint64 length = 0;
    bool contains(quint64 index) const { return index >= location && index - location < length; }
    quint64 end() const { return location + length; }
    bool operator==(const PhotoBinRange &other) const = default;
};

class PhotoBinGeometry {
public:
    static constexpr double kMargin = 4;   // before the first item and between items

    PhotoBinGeometry() = default;
    explicit PhotoBinGeometry(const QSizeF &itemSize) : m_itemSize(itemSize) {}

    // The strip's inputs: the item count, the clip area's bounds (none while
    // the strip has no superview) and the strip's current frame.
    void setItemCount(quint64 count) { m_itemCount = count; }
    void setSuperBounds(const std::optional<QRectF> &bounds) { m_superBounds = bounds; }
    void setStripFrame(const QRectF &frame) { m_stripFrame = frame; }
    quint64 itemCount() const { return m_itemCount; }
    const QSizeF &itemSize() const { return m_itemSize; }
    const QRectF &stripFrame() const { return m_stripFrame; }
    const std::optional<QRectF> &superBounds() const { return m_superBounds; }

    // P, the pitch; Pi, the pitch rounded down (visible range and counts only).
    double pitch() const { return m_itemSize.width() + kMargin; }
    double pitchFloor() const;

    // The strip frame that centres item i on the clip area's centre line
    // (the zero rectangle without a superview).
    QRectF frameRectByIndex(quint64 index) const;
    // The indexes that get item views for a strip frame.
    PhotoBinRange visibleItemRangeByFrame(const QRectF &frame) const;
    // Whole pitches of the page with item curIndex centred (not capped by the count).
    quint64 wholeVisibleItemCountOfCurPage(quint64 curIndex) const;
    // The item under a point of the strip (strip height given), none in the
    // gaps, outside the items' band and beyond the last item.
    std::optional<quint64> itemIndexByPosition(const QPointF &point) const;
    // An item view's origin inside the strip for a strip of that height.
    QPointF itemOrigin(quint64 index, double stripHeight) const;

    // The current frame moved by delta, stopped where the centre line meets
    // either end of the strip (*reach then true).
    QRectF frameRectByDelta(double delta, bool *reach) const;
    // The item a swipe that ended with the last delta settles on; none means
    // "scroll back to the current item".
    std::optional<quint64> settleTargetForDelta(double delta) const;

private:
    double centerX() const;

    QSizeF m_itemSize;
    quint64 m_itemCount = 0;
    std::optional<QRectF> m_superBounds;
    QRectF m_stripFrame;
};

namespace PhotoBinCapacity {
// The most items the bin can show, which the viewer's cache keeps loaded:
// whole pitches of the bin's clip width (of the widest screen while the bin
// has no width) plus 2 for the parts of items at both edges; 40 while the
// pitch is unknown.
quint64 maxVisibleItemCount(double pitch, double binWidth, double widestScreenWidth);
} // namespace PhotoBinCapacity
