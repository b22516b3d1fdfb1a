/*
 * Turns mouse, wheel and pinch events into changes of one stored rectangle and paints that
 * rectangle with its surroundings. A press records the grabbed position, the pointer and the
 * rectangle; moves and the release then work from that record, not from the step before. The
 * stored rectangle is changed only through setCropTrackRect(), which clips it and asks for a
 * repaint. The delegate is asked before the built-in drag geometry and told about the start, steps
 * and end of a drag. Widget positions are flipped to y-up before any geometry is done and flipped
 * back for painting.
 */
#include "kit/ZBAreaTrackView.h"

#include "kit/ZBMultiSliceImageView.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

using namespace AreaTrackGeometry;

ZBAreaTrackView::ZBAreaTrackView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // The handle cursors follow the pointer whether or not a button is down.
    setMouseTracking(true);
}

// The offsets and the image's slice sizes also feed frameMetrics(), so a new frame changes where
// the handles are hit as well as how it looks.
void ZBAreaTrackView::setTrackImage(const ZBNineSliceImageRepPtr &rep, const QPointF &drawOffsetLeftTop,
                                    const QPointF &drawOffsetRightBottom)
{
    m_trackImageRep = rep;
    m_drawOffsetLeftTop = drawOffsetLeftTop;
    m_drawOffsetRightBottom = drawOffsetRightBottom;
}

void ZBAreaTrackView::setReferenceHoriLineImage(const QImage &hori, const QImage &vert,
                                                const QList<double> &imageLineDivValues)
{
    m_imageHoriLine = hori;
    m_imageVertLine = vert;
    m_imageLineDivValues = imageLineDivValues;
}

void ZBAreaTrackView::setTrackingActiveInActiveApp(bool active)
{
    m_trackingActiveInActiveApp = active;
}

void ZBAreaTrackView::setWholeTrackableRect(const QRectF &rect)
{
    const QRectF area = intersect(rect, bounds());
    if (area == m_wholeTrackableRect)
        return;
    // Stored before the rectangle is clipped again, because setCropTrackRect() takes its limit
    // from this member.
    m_wholeTrackableRect = area;
    const QRectF clipped = intersect(m_cropTrackRect, area);
    if (m_darkOnTrackableRect || clipped != m_cropTrackRect)
        setCropTrackRect(clipped);
}

// An unchanged rectangle returns early without a repaint, but an empty one is stored and repainted
// each time.
void ZBAreaTrackView::setCropTrackRect(const QRectF &rect)
{
    const QRectF r = intersect(rect, storeLimit(bounds(), m_darkOnTrackableRect, m_wholeTrackableRect));
    if (r == m_cropTrackRect && !isEmptyRect(r))
        return;
    m_cropTrackRect = r;
    ++m_redrawRequests;
    update();
}

FrameMetrics ZBAreaTrackView::frameMetrics() const
{
    FrameMetrics m;
    m.drawOffsetLeftTop = m_drawOffsetLeftTop;
    m.drawOffsetRightBottom = m_drawOffsetRightBottom;
    if (m_trackImageRep) {
        m.capLeftTop = m_trackImageRep->nineSliceSizeLeftTop();
        m.capRightBottom = m_trackImageRep->nineSliceSizeRightBottom();
    }
    return m;
}

// Takes the same inputs as trackPositonByLocation(), so the cell of a handle and the hit test for
// it stay in step; change the two together.
QRectF ZBAreaTrackView::rectbyTrackPosition(qint64 position) const
{
    return cellForPosition(position, m_cropTrackRect, m_trackResizeEnabled, frameMetrics(), bounds());
}

qint64 ZBAreaTrackView::trackPositonByLocation(const QPointF &viewPoint) const
{
    return positionAtPoint(viewPoint, m_cropTrackRect, m_trackResizeEnabled, frameMetrics(), bounds());
}

QCursor ZBAreaTrackView::cursorByTrackPosition(qint64 position)
{
    if (m_delegate) {
        if (std::optional<QCursor> c = m_delegate->areaTrackViewCursorByTrackPosition(this, position))
            return *c;
    }
    return QCursor(Qt::ArrowCursor);
}

// A y-up rectangle starts at its bottom edge and a widget rectangle at its top edge, so the height
// is subtracted too. In a view 100 high, y 10 with height 20 becomes y 70. The same formula
// converts back.
QRectF ZBAreaTrackView::widgetRectFromView(const QRectF &r) const
{
    return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height());
}

// Maps from window coordinates at the time of the call. The press point is kept in window
// coordinates and mapped again at each step, so both ends of a drag are measured against the
// view's current place.
QPointF ZBAreaTrackView::pointerInView(const QPointF &windowPos) const
{
    const QWidget *w = window();
    const QPointF local = w == this ? windowPos : QPointF(mapFrom(w, windowPos));
    return viewPointFromWidget(local);
}

// An answer from the delegate is returned as it is, without the minimum side being applied here.
// The built-in path is not a pure calculation: it may also store a normalised rectangle.
QRectF ZBAreaTrackView::calcDraggingTrackRectByDragDeltaSize(const QSizeF &delta, bool endDrag,
                                                             QRectF *actualDraggingTrackRect)
{
    if (m_delegate) {
        if (std::optional<QRectF> r = m_delegate->calcDraggingTrackRectForAreaTrackView(
                this, m_dragStartCropTrackRect, m_dragStartTrackPositon, delta, endDrag, m_actualTrackRectBeforeDrag,
                actualDraggingTrackRect))
            return *r;
    }
    if (!isEmptyRect(m_cropTrackRect))
        setCropTrackRect(normalise(m_cropTrackRect, m_minTrackSidePixels, m_wholeTrackableRect));
    QRectF r = calcDraggingTrackRect(m_dragStartCropTrackRect, m_dragStartTrackPositon, delta, m_wholeTrackableRect);
    // Only the last step normalises the result against the minimum side; earlier steps return the
    // dragged rectangle as it comes.
    if (endDrag)
        r = normalise(r, m_minTrackSidePixels, m_wholeTrackableRect);
    return r;
}

// Keeps the size and moves the rectangle to the point. The delegate is given the rectangle as
// stored, after clipping.
void ZBAreaTrackView::locateTrackAtPosition(const QPointF &viewPoint)
{
    setCropTrackRect(locate(viewPoint, m_cropTrackRect.size(), m_wholeTrackableRect));
    if (m_delegate)
        m_delegate->areaTrackViewLocateTrackRect(this, m_cropTrackRect);
}

void ZBAreaTrackView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is never tracked; it goes on to the views behind.
    event->ignore();
}

// Four cases follow from the hit position and the permission. A hit that is allowed starts a move
// or resize, and a hit that is refused passes the event on. A miss that is refused moves the
// rectangle here if the delegate agrees, and otherwise passes the event on. A miss that is
// allowed, which takes a delegate, opens a session without a position, which dragStep() may turn
// into a new rectangle.
void ZBAreaTrackView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF p0 = viewPointFromWidget(event->position());
    qint64 p = trackPositonByLocation(p0);
    const bool allowed = m_delegate ? m_delegate->areaTrackViewCanDrag(this, p) : p != TrackPositionNone;
    if (p != TrackPositionNone && !allowed) {
        event->ignore();
        return;
    }
    if (p == TrackPositionNone && !allowed) {
        if (!m_delegate || !m_delegate->canLocateTrackAtUnknownPositionForAreaTrackView(this)) {
            event->ignore();
            return;
        }
        locateTrackAtPosition(p0);
        // The press then continues as an ordinary move of the relocated rectangle.
        p = TrackPositionInside;
    }
    m_dragStartTrackPositon = p;
    m_dragStartLocationInWindow = event->scenePosition();
    // Cleared so that a session without a position doesn't carry over the rectangles of the
    // previous drag.
    m_dragStartCropTrackRect = QRectF();
    m_actualTrackRectBeforeDrag = QRectF();
    m_inDragSession = true;
    if (p != TrackPositionNone) {
        m_dragStartCropTrackRect = m_cropTrackRect;
        if (m_delegate)
            m_delegate->areaTrackViewBeginDrag(this, m_dragStartCropTrackRect, p, &m_actualTrackRectBeforeDrag);
    }
    event->accept();
}

void ZBAreaTrackView::dragStep(const QPointF &windowPos)
{
    const QPointF start = pointerInView(m_dragStartLocationInWindow);
    const QPointF now = pointerInView(windowPos);
    // Measured from the press, not from the last move: a press at (10, 10) and a pointer at (25,
    // 40) give (15, 30), however many moves came between. Steps therefore don't add up rounding or
    // clipping.
    const QSizeF delta(now.x() - start.x(), now.y() - start.y());
    if (m_dragStartTrackPositon != TrackPositionNone) {
        QRectF actual;
        const QRectF r = calcDraggingTrackRectByDragDeltaSize(delta, false, &actual);
        setCropTrackRect(r);
        if (m_delegate)
            m_delegate->areaTrackViewDoDragging(this, m_cropTrackRect, m_dragStartTrackPositon, actual);
        return;
    }
    // Until the box from the press to the pointer is large enough nothing changes, so a plain
    // click beside the rectangle leaves it alone.
    if (!passesNewRectThreshold(newRectBox(start, now, m_wholeTrackableRect)))
        return;
    // From here the new rectangle is a resize by this corner of an empty rectangle at the press
    // point, and later moves take the branch above.
    m_dragStartTrackPositon = TrackPositionBottomRight;
    m_dragStartCropTrackRect = QRectF(start.x(), start.y(), 0, 0);
    m_actualTrackRectBeforeDrag = QRectF();
    if (m_delegate) {
        // Gives the delegate's parallel rectangle the same empty start, in its own units.
        if (std::optional<QPointF> a = m_delegate->calcActualTrackPointForAreaTrackView(this, start))
            m_actualTrackRectBeforeDrag = QRectF(*a, QSizeF(0, 0));
    }
    setCropTrackRect(calcDraggingTrackRectByDragDeltaSize(delta, false, nullptr));
    // Comes after the first rectangle is stored, so the delegate is told of a rectangle that
    // already has its first size. The null says that the starting rectangle in its units was
    // settled above.
    if (m_delegate)
        m_delegate->areaTrackViewBeginDrag(this, m_cropTrackRect, TrackPositionBottomRight, nullptr);
}

void ZBAreaTrackView::mouseMoveEvent(QMouseEvent *event)
{
    // Without a session the move only updates the cursor and goes on to the views behind.
    if (!m_inDragSession) {
        updateCursorAt(viewPointFromWidget(event->position()));
        event->ignore();
        return;
    }
    if (event->buttons() & Qt::LeftButton)
        dragStep(event->scenePosition());
    event->accept();
}

void ZBAreaTrackView::endDragSession(const QPointF &windowPos)
{
    // Cleared before the delegate is called, so inDragSession() is already false in
    // areaTrackViewEndDrag().
    m_inDragSession = false;
    // The pointer never passed the threshold for a new rectangle. The delegate was told of no
    // beginning, so it is told of no end.
    if (m_dragStartTrackPositon == TrackPositionNone)
        return;
    const QPointF start = pointerInView(m_dragStartLocationInWindow);
    const QPointF now = pointerInView(windowPos);
    QRectF actual;
    const QRectF r = calcDraggingTrackRectByDragDeltaSize(QSizeF(now.x() - start.x(), now.y() - start.y()), true,
                                                          &actual);
    setCropTrackRect(r);
    // Passes the rectangle as calculated, whereas the dragging steps pass the stored one, which
    // has been clipped.
    if (m_delegate)
        m_delegate->areaTrackViewEndDrag(this, r, m_dragStartTrackPositon, actual);
}

void ZBAreaTrackView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_inDragSession || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    endDragSession(event->scenePosition());
    // The cursor isn't updated during a drag, so it has to catch up with what is under the pointer
    // now.
    updateCursorAt(viewPointFromWidget(event->position()));
    event->accept();
}

void ZBAreaTrackView::updateCursorAt(const QPointF &viewPoint)
{
    const qint64 p = trackPositonByLocation(viewPoint);
    if (p == TrackPositionNone)
        unsetCursor();
    else
        setCursor(cursorByTrackPosition(p));
}

void ZBAreaTrackView::wheelEvent(QWheelEvent *event)
{
    QWindow *handle = window() ? window()->windowHandle() : nullptr;
    Event e = Event::fromQtEvent(event, handle);
    if (m_delegate && m_delegate->areaTrackViewScrollWheel(this, e, viewPointFromWidget(event->position()))) {
        event->accept();
        return;
    }
    event->ignore();
}

// QWidget has no handler of its own for native gestures, so the pinch is picked out here. One that
// the delegate doesn't take is left unaccepted for the views behind.
bool ZBAreaTrackView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture
        && static_cast<QNativeGestureEvent *>(event)->gestureType() == Qt::ZoomNativeGesture) {
        QWindow *handle = window() ? window()->windowHandle() : nullptr;
        const Event e = Event::fromQtEvent(event, handle);
        if (m_delegate && m_delegate->areaTrackViewMagnify(this, e)) {
            event->accept();
            return true;
        }
        event->ignore();
        return false;
    }
    return QWidget::event(event);
}

// The order matters: thirds lines first, then the darkening, and the frame last so that its parts
// outside the rectangle are not darkened.
void ZBAreaTrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Whole coordinates, shared by the lines, the darkening and the frame so that their edges
    // meet.
    const QRectF C = integral(m_cropTrackRect);

    if (!m_imageHoriLine.isNull() && !m_imageVertLine.isNull()) {
        // The line images set the thickness: the height of one for horizontal lines, the width of
        // the other for vertical lines.
        const ThirdsLines lines = thirdsLines(C, ZBNineSliceImageRep::pointSize(m_imageHoriLine).height(),
                                              ZBNineSliceImageRep::pointSize(m_imageVertLine).width());
        for (const QRectF &r : lines.horizontal)
            ZBMultiSliceImageView::drawMultiSliceImageImage(&painter, m_imageHoriLine, widgetRectFromView(r), {},
                                                            m_imageLineDivValues);
        for (const QRectF &r : lines.vertical)
            ZBMultiSliceImageView::drawMultiSliceImageImage(&painter, m_imageVertLine, widgetRectFromView(r),
                                                            m_imageLineDivValues, {});
    }

    const QRectF A = storeLimit(bounds(), m_darkOnTrackableRect, m_wholeTrackableRect);
    const QColor dark(0, 0, 0, 128);
    for (const QRectF &strip : darkStrips(A, isEmptyRect(m_cropTrackRect) ? QRectF() : C))
        painter.fillRect(widgetRectFromView(strip), dark);

    if (m_trackImageRep && !m_trackImageRep->nineSliceImage().isNull() && !isEmptyRect(m_cropTrackRect)) {
        const QImage preferred =
            ZBMultiSliceImageView::preferredImageByImage(m_trackImageRep->nineSliceImage(), devicePixelRatioF());
        // Built anew at each paint, because the image is picked for the current device pixel ratio
        // while the slice sizes stay the same.
        const ZBNineSliceImageRep rep(preferred, m_trackImageRep->nineSliceSizeLeftTop(),
                                      m_trackImageRep->nineSliceSizeRightBottom());
        ZBMultiSliceImageView::drawMultiSliceImageImage(&painter, rep, widgetRectFromView(grownByOffsets(C, frameMetrics())));
    }
}
