#pragma once
// A transparent view over an image view that holds one rectangle inside a
// trackable area. It draws the rectangle with a nine-slice frame, darkens
// what lies outside it, draws thirds lines inside it, shows a cursor per
// handle, and lets the user move it, resize it by its corners and edges, or
// draw a new one. A delegate may veto drags, replace the drag geometry, keep
// a parallel rectangle in its own units, and take the wheel and pinch.
//
// Crop mode turns resizing, darkening and thirds lines on; the viewer's
// navigator uses it move-only, relocating the rectangle on a press beside it.
//
// Coordinates are y-up from the view's bottom-left corner (see AreaTrackGeometry).
#include "kit/AreaTrackGeometry.h"
#include "kit/ZBNineSliceImageRep.h"
#include "platform/Event.h"

#include <QCursor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

class QNativeGestureEvent;
class ZBAreaTrackView;

// Every operation is optional: the defaults are what the tracker does when a
// delegate does not implement it.
class ZBAreaTrackViewDelegate {
public:
    virtual ~ZBAreaTrackViewDelegate() = default;
    // Whether a drag may start at the position under the pointer (0 outside).
    virtual bool areaTrackViewCanDrag(ZBAreaTrackView *, qint64 position) { return position != TrackPositionNone; }
    // actualTrackRectBeforeDrag (null at the step that begins a new rectangle)
    // may be filled with the same rectangle in the delegate's own units.
    virtual void areaTrackViewBeginDrag(ZBAreaTrackView *, const QRectF &, qint64, QRectF *) {}
    virtual void areaTrackViewDoDragging(ZBAreaTrackView *, const QRectF &, qint64, const QRectF &) {}
    virtual void areaTrackViewEndDrag(ZBAreaTrackView *, const QRectF &, qint64, const QRectF &) {}
    virtual std::optional<QCursor> areaTrackViewCursorByTrackPosition(ZBAreaTrackView *, qint64) { return {}; }
    // locationInView: the pointer in the tracker's coordinates. true: consumed.
    virtual bool areaTrackViewScrollWheel(ZBAreaTrackView *, const Event &, const QPointF &) { return false; }
    virtual bool areaTrackViewMagnify(ZBAreaTrackView *, const Event &) { return false; }
    virtual void areaTrackViewLocateTrackRect(ZBAreaTrackView *, const QRectF &) {}
    virtual bool canLocateTrackAtUnknownPositionForAreaTrackView(ZBAreaTrackView *) { return false; }
    // Replaces the built-in geometry when it answers; actualDraggingTrackRect
    // is null at the step that begins a new rectangle.
    virtual std::optional<QRectF> calcDraggingTrackRectForAreaTrackView(ZBAreaTrackView *, const QRectF &, qint64,
                                                                        const QSizeF &, bool, const QRectF &, QRectF *)
    {
        return {};
    }
    virtual std::optional<QPointF> calcActualTrackPointForAreaTrackView(ZBAreaTrackView *, const QPointF &)
    {
        return {};
    }
};

class ZBAreaTrackView : public QWidget {
    Q_OBJECT
public:
    explicit ZBAreaTrackView(QWidget *parent = nullptr);

    void setTrackImage(const ZBNineSliceImageRepPtr &rep, const QPointF &drawOffsetLeftTop,
                       const QPointF &drawOffsetRightBottom);
    void setReferenceHoriLineImage(const QImage &hori, const QImage &vert, const QList<double> &imageLineDivValues);
    void setWholeTrackableRect(const QRectF &rect);
    QRectF wholeTrackableRect() const { return m_wholeTrackableRect; }
    void setCropTrackRect(const QRectF &rect);
    QRectF cropTrackRect() const { return m_cropTrackRect; }

    QRectF rectbyTrackPosition(qint64 position) const;
    qint64 trackPositonByLocation(const QPointF &viewPoint) const;
    QCursor cursorByTrackPosition(qint64 position);
    QRectF calcDraggingTrackRectByDragDeltaSize(const QSizeF &delta, bool endDrag, QRectF *actualDraggingTrackRect);
    static QRectF calcDraggingTrackRect(const QRectF &rect, qint64 position, const QSizeF &delta,
                                        const QRectF &wholeTrackableRect)
    {
        return AreaTrackGeometry::dragRect(rect, position, delta, wholeTrackableRect);
    }
    void locateTrackAtPosition(const QPointF &viewPoint);

    ZBAreaTrackViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZBAreaTrackViewDelegate *delegate) { m_delegate = delegate; }
    bool trackResizeEnabled() const { return m_trackResizeEnabled; }
    void setTrackResizeEnabled(bool enabled) { m_trackResizeEnabled = enabled; }
    qint64 minTrackSidePixels() const { return m_minTrackSidePixels; }
    void setMinTrackSidePixels(qint64 pixels) { m_minTrackSidePixels = pixels; }
    bool trackingActiveInActiveApp() const { return m_trackingActiveInActiveApp; }
    void setTrackingActiveInActiveApp(bool active);
    bool darkOnTrackableRect() const { return m_darkOnTrackableRect; }
    void setDarkOnTrackableRect(bool dark) { m_darkOnTrackableRect = dark; }
    bool inDragSession() const { return m_inDragSession; }

    // The tracker's own coordinates (y up) for a widget position, and back.
    QPointF viewPointFromWidget(const QPointF &widgetPos) const { return QPointF(widgetPos.x(), height() - widgetPos.y()); }
    QRectF widgetRectFromView(const QRectF &viewRect) const;
    QRectF bounds() const { return QRectF(0, 0, width(), height()); }
    // How many times the stored rectangle changed and asked for a redraw.
    int redrawRequestCount() const { return m_redrawRequests; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AreaTrackGeometry::FrameMetrics frameMetrics() const;
    QPointF pointerInView(const QPointF &windowPos) const;
    void dragStep(const QPointF &windowPos);
    void endDragSession(const QPointF &windowPos);
    void updateCursorAt(const QPointF &viewPoint);

    ZBAreaTrackViewDelegate *m_delegate = nullptr;
    ZBNineSliceImageRepPtr m_trackImageRep;
    QPointF m_drawOffsetLeftTop, m_drawOffsetRightBottom;
    QImage m_imageHoriLine, m_imageVertLine;
    QList<double> m_imageLineDivValues;
    bool m_trackResizeEnabled = false;
    qint64 m_minTrackSidePixels = 1;
    bool m_trackingActiveInActiveApp = false;
    QRectF m_wholeTrackableRect;
    QRectF m_cropTrackRect;
    bool m_darkOnTrackableRect = false;
    bool m_inDragSession = false;
    qint64 m_dragStartTrackPositon = 0;
    QPointF m_dragStartLocationInWindow;
    QRectF m_dragStartCropTrackRect;
    QRectF m_actualTrackRectBeforeDrag;
    int m_redrawRequests = 0;
};
