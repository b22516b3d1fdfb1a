/*
 * Computes strip positions, visible ranges and hit tests from the item size, item count, clip
 * bounds and strip frame, which the caller must set beforehand and keep current. Placing and hit
 * testing use the exact pitch, while the visible range and the counts use the pitch rounded down.
 * A swipe's end combines two of the methods: the frame is moved and stopped at the ends, then the
 * item under the centre line is looked up. Nothing here changes the stored state.
 */
#include "viewer/photobin/PhotoBinGeometry.h"

#include <algorithm>
#include <cmath>

double PhotoBinGeometry::pitchFloor() const { return std::floor(pitch()); }

double PhotoBinGeometry::centerX() const
{
    return m_superBounds ? m_superBounds->x() + m_superBounds->width() / 2 : 0;
}

QRectF PhotoBinGeometry::frameRectByIndex(quint64 index) const
{
    if (!m_superBounds)
        return {};
    const double w = m_itemSize.width();
    // With items 60 wide (pitch 64) and a clip area 800 wide from 0, item 2 gives 400 - (4 + 128 +
    // 30) = 238; the item then spans 370 to 430, centred on 400.
    const double x = centerX() - (kMargin + double(index) * pitch() + w / 2);
    return QRectF(x, m_stripFrame.y(), double(m_itemCount) * pitch() + kMargin, m_stripFrame.height());
}

PhotoBinRange PhotoBinGeometry::visibleItemRangeByFrame(const QRectF &frame) const
{
    const double pi = pitchFloor();
    if (!m_superBounds || pi < 1)
        return {};
    const QRectF &s = *m_superBounds;
    const quint64 first = quint64(std::trunc(std::max(0.0, -frame.x()) / pi));
    // Adding pi - 1 rounds up, so an item cut by the right edge counts. For pitch 64, clip width
    // 800 and frame x -100, first is 1 and raw is trunc(899 / 64) = 14.
    const double raw = std::trunc((s.x() + s.width() - (frame.x() + double(first) * pi) + pi - 1) / pi);
    quint64 length = raw > 0 ? quint64(raw) : 0;
    // The counts are unsigned, so a first index past the end must give 0 here instead of wrapping
    // round.
    const quint64 left = m_itemCount > first ? m_itemCount - first : 0;
    length = std::min(length, left);
    return {first, length};
}

quint64 PhotoBinGeometry::wholeVisibleItemCountOfCurPage(quint64 curIndex) const
{
    const double pi = pitchFloor();
    if (!m_superBounds || pi < 1)
        return 0;
    const QRectF &s = *m_superBounds;
    const QRectF r = frameRectByIndex(curIndex);
    double count;
    if (r.x() >= 0) {
        count = std::trunc(s.width() / pi);
    } else {
        // k is the number of pitches cut or hidden at the left, rounded up. For r.x -146 and pitch
        // 64 it is 3, and the remaining 754 of an 800 wide clip hold 11 whole pitches.
        const double k = std::trunc((pi - 1 - r.x()) / pi);
        count = std::trunc((s.x() + s.width() - (r.x() + k * pi)) / pi);
    }
    return count > 0 ? quint64(count) : 0;
}

std::optional<quint64> PhotoBinGeometry::itemIndexByPosition(const QPointF &p) const
{
    if (!(p.x() >= kMargin))   // also refuses NaN
        return std::nullopt;
    const double h = m_itemSize.height();
    const double top = (m_stripFrame.height() - h) / 2;
    if (p.y() < top || p.y() >= top + h)
        return std::nullopt;
    const double x = p.x() - kMargin;
    const double i = std::trunc(x / pitch());
    // What is left past the item's start decides between item and gap: with items 60 wide, x 130
    // gives i 1 and rem 62, which lies in the gap.
    const double rem = std::trunc(x - i * pitch());
    if (rem < 0 || rem >= m_itemSize.width())
        return std::nullopt;
    // Compared as doubles before the cast, so a point far to the right cannot overflow the index.
    if (i >= double(m_itemCount))
        return std::nullopt;
    return quint64(i);
}

QPointF PhotoBinGeometry::itemOrigin(quint64 index, double stripHeight) const
{
    return QPointF(double(index) * pitch() + kMargin, (stripHeight - m_itemSize.height()) / 2);
}

QRectF PhotoBinGeometry::frameRectByDelta(double delta, bool *reach) const
{
    QRectF f = m_stripFrame;
    f.moveLeft(f.x() + delta);
    const double cx = centerX();
    bool r = false;
    // The strip's right end may not pass left of the centre line: with the centre at 400 and a
    // strip 644 wide, a move to x -300 is stopped at -244.
    if (cx >= f.x() + f.width()) {
        f.moveLeft(cx - f.width());
        r = true;
    } else if (f.x() >= cx) {
        f.moveLeft(cx);
        r = true;
    }
    if (reach)
        *reach = r;
    return f;
}

std::optional<quint64> PhotoBinGeometry::settleTargetForDelta(double d) const
{
    if (!m_superBounds)
        return std::nullopt;
    bool reach = false;
    const QRectF moved = frameRectByDelta(d, &reach);
    if (reach) {
        if (d > 0)
            return quint64(0);
        if (m_itemCount == 0)
            return std::nullopt;
        return m_itemCount - 1;
    }
    const QRectF &s = *m_superBounds;
    // The clip area's centre in strip coordinates, as it will lie after moving by d.
    const QPointF c(s.x() + s.width() / 2 - m_stripFrame.x(), s.y() + s.height() / 2 - m_stripFrame.y());
    const double x = c.x() + (m_stripFrame.x() - moved.x());
    std::optional<quint64> target = itemIndexByPosition(QPointF(x, c.y()));
    // The centre line may fall in a gap. Looking half an item further back along the swipe's path
    // finds the item that has just passed for a rightward move, or the one coming next for a
    // leftward move.
    if (!target) {
        const double half = m_itemSize.width() / 2;
        target = itemIndexByPosition(QPointF(d > 0 ? x - half : x + half, c.y()));
    }
    // A swipe goes one item beyond the one under the centre, held within the strip. Moving left by
    // 10 from a centred item 2 still finds item 2 there, and so settles on 3.
    if (d != 0 && target) {
        if (d > 0)
            target = *target > 0 ? *target - 1 : 0;
        else if (*target + 1 < m_itemCount)
            target = *target + 1;
    }
    return target;
}

quint64 PhotoBinCapacity::maxVisibleItemCount(double pitch, double binWidth, double widestScreenWidth)
{
    const double pi = std::floor(pitch);
    // Written as a negated test so that NaN also takes the fallback.
    if (!(pi >= 1))
        return 40;
    const double width = binWidth > 0 ? binWidth : widestScreenWidth;
    if (!(width > 0))
        return 40;
    return quint64(std::floor(width / pi)) + 2;
}
