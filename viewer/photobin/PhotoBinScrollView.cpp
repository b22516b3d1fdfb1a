/*
 * Turns wheel and trackpad events into moves of the strip it clips. wheelEvent maps Qt's scroll
 * phases to phase bits, and scrollWheel uses them to step one item, to scroll freely or to decide
 * when a gesture is over. A restartable 0.05 s timer stands for the tail of a gesture: while it
 * runs, momentum may still move the strip, and when it fires endGestureScroll settles on an item
 * using the last horizontal delta.
 */
#include "viewer/photobin/PhotoBinScrollView.h"

#include "foundation/ZBBlockTimer.h"
#include "viewer/photobin/PhotoBinView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
constexpr int kPhaseBegan = 1;
constexpr int kPhaseEnded = 8;
constexpr int kPhaseCancelled = 16;
constexpr int kPhaseChanged = 4;
} // namespace

PhotoBinScrollView::PhotoBinScrollView(QWidget *parent) : ZBNineSliceImageView(parent) {}

PhotoBinScrollView::~PhotoBinScrollView() = default;

void PhotoBinScrollView::setPhotoBinView(PhotoBinView *view)
{
    m_photoBinView = view;
    if (view) {
        view->setParent(this);
        // Only a starting frame: the strip's first layout replaces it with the one it computes.
        // show() is needed because setParent hides a widget.
        view->setGeometry(0, 0, 4, height());
        view->show();
    }
}

bool PhotoBinScrollView::gestureTimerRunning() const
{
    return m_gestureScrollTimer && m_gestureScrollTimer->isTimerRunning();
}

void PhotoBinScrollView::startGestureScrollTimer()
{
    if (!m_gestureScrollTimer)
        m_gestureScrollTimer = std::make_unique<ZBBlockTimer>();
    m_gestureScrollTimer->start(0.05, [this] { endGestureScroll(); });
}

void PhotoBinScrollView::endGestureScroll()
{
    if (m_photoBinView)
        m_photoBinView->scrollToItemByCenterPositionWithDelta(m_lastScrollDelta);
}

void PhotoBinScrollView::scrollWheel(int phase, int momentumPhase, double deltaX, double deltaY)
{
    if (!m_photoBinView)
        return;
    if (phase == 0 && momentumPhase == 0) {
        // A wheel turned towards the user gives a negative delta and steps to the next item.
        if (deltaY != 0)
            m_photoBinView->scrollToNextItem(deltaY < 0);
        return;
    }
    if (phase & kPhaseBegan) {
        if (m_gestureScrollTimer)
            m_gestureScrollTimer->stop();
        m_inPhaseScrollSession = true;
    } else if (phase & (kPhaseEnded | kPhaseCancelled)) {
        // Lifting the fingers does not settle at once; the timer leaves 0.05 s for momentum to
        // follow and take over.
        if (m_inPhaseScrollSession) {
            startGestureScrollTimer();
            m_inPhaseScrollSession = false;
        }
    } else if (momentumPhase & kPhaseBegan) {
        if (m_gestureScrollTimer)
            m_gestureScrollTimer->stop();
        startGestureScrollTimer();
    } else if (momentumPhase != 0 && !(momentumPhase & (kPhaseEnded | kPhaseCancelled))) {
        // Momentum counts only while the timer runs, and each such event starts the 0.05 s again.
        // Once the strip has settled, late momentum is dropped here and by the test below.
        if (gestureTimerRunning()) {
            m_gestureScrollTimer->stop();
            startGestureScrollTimer();
        }
    }
    if (!gestureTimerRunning() && !m_inPhaseScrollSession)
        return;
    // Stored even when zero, so a swipe that ends without momentum settles with a delta of 0.
    m_lastScrollDelta = deltaX;
    if (deltaX != 0) {
        const bool reach = m_photoBinView->scrollWithoutChangeItemByDelta(deltaX);
        // At an end of the strip more momentum changes nothing, so it settles now. With the
        // fingers still down the timer is not running, and the strip waits for them to lift.
        if (reach && gestureTimerRunning()) {
            m_gestureScrollTimer->stop();
            endGestureScroll();
        }
    }
}

void PhotoBinScrollView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const QPointF pixels = event->pixelDelta();
    const QPointF angle = event->angleDelta();
    switch (event->phase()) {
    case Qt::NoScrollPhase:
        // A wheel that reports only a horizontal turn still steps, through the vertical argument.
        scrollWheel(0, 0, 0, angle.y() != 0 ? angle.y() : angle.x());
        break;
    case Qt::ScrollBegin:
        // Devices without pixel deltas report eighths of a degree, so 120 becomes 15.
        scrollWheel(kPhaseBegan, 0, pixels.isNull() ? angle.x() / 8 : pixels.x(), 0);
        break;
    case Qt::ScrollUpdate:
        scrollWheel(kPhaseChanged, 0, pixels.isNull() ? angle.x() / 8 : pixels.x(), 0);
        break;
    case Qt::ScrollEnd:
        scrollWheel(kPhaseEnded, 0, 0, 0);
        break;
    case Qt::ScrollMomentum:
        scrollWheel(0, kPhaseChanged, pixels.isNull() ? angle.x() / 8 : pixels.x(), 0);
        break;
    }
}

void PhotoBinScrollView::resizeEvent(QResizeEvent *event)
{
    ZBNineSliceImageView::resizeEvent(event);
    if (!m_photoBinView)
        return;
    QRect frame = m_photoBinView->geometry();
    frame.setHeight(height());
    m_photoBinView->setGeometry(frame);
    // The current item is centred again for the new width.
    if (m_photoBinView->dataSource())
        m_photoBinView->reloadData();
}

void PhotoBinScrollView::mousePressEvent(QMouseEvent *event) { event->accept(); }

void PhotoBinScrollView::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }
