/*
 * Puts a pop-up view into a container widget and takes it out again, at once or through one timer.
 * showAtLocationInWindow and hide first settle what is shown or pending, then act directly or
 * start the timer, whose user info tells showHideTimerHandler which of the two to run. Whether the
 * view is shown is read from its parent, so showing sets the parent and hiding clears it. The
 * widgets are held weakly and turn null when destroyed; the delegate is a plain pointer and has to
 * stay valid while it is set.
 */
#include "kit/ZBViewPopupHelper.h"

#include "foundation/ZBBlockTimer.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
const QString kShowFlag = QStringLiteral("showFlag");
const QString kLocation = QStringLiteral("locationInWindow");
}  // namespace

ZBViewPopupHelper::ZBViewPopupHelper(QWidget *view) : m_view(view)
{
}

ZBViewPopupHelper::~ZBViewPopupHelper() = default;

ZBBlockTimer &ZBViewPopupHelper::timer()
{
    // Made on the first delayed request, so the other methods test the pointer before they use it.
    if (!m_showHideTimer)
        m_showHideTimer = std::make_unique<ZBBlockTimer>();
    return *m_showHideTimer;
}

bool ZBViewPopupHelper::isShown() const
{
    return m_view && m_view->parentWidget();
}

bool ZBViewPopupHelper::isShowPending() const
{
    // The flag counts only while the timer runs; user info left from a finished run says nothing
    // about a pending show.
    return m_showHideTimer && m_showHideTimer->isTimerRunning()
        && m_showHideTimer->userInfo().value(kShowFlag).toBool();
}

bool ZBViewPopupHelper::isHidePending() const
{
    return m_showHideTimer && m_showHideTimer->isTimerRunning()
        && !m_showHideTimer->userInfo().value(kShowFlag).toBool();
}

QPointF ZBViewPopupHelper::toContainer(const QPointF &p) const
{
    if (!m_container)
        return p;
    QWidget *window = m_container->window();
    // mapFrom accepts only an ancestor, so a container that is itself the window keeps the point
    // as it is.
    return window == m_container ? p : m_container->mapFrom(window, p);
}

QRectF ZBViewPopupHelper::boundsForLocationInWindow(const QPointF &locationInWindow) const
{
    if (!m_container)
        return QRectF();
    QRectF bounds(m_container->rect());
    const QPointF inContainer = toContainer(locationInWindow);
    QScreen *screen = QGuiApplication::screenAt(m_container->mapToGlobal(inContainer).toPoint());
    // screenAt gives null for a point that lies on no screen.
    if (!screen)
        screen = m_container->screen();
    if (screen && m_container->isVisible()) {
        const QRect available = screen->availableGeometry();
        // For a container of 800x600 at global (1500, 100) and an available area of 1920x1080 at
        // (0, 0), this is (-1500, -100) with that size, which leaves 420x600 of the container.
        const QRectF onScreen(m_container->mapFromGlobal(QPointF(available.topLeft())), QSizeF(available.size()));
        bounds = bounds.intersected(onScreen);
    }
    return bounds;
}

void ZBViewPopupHelper::setViewFrameOriginByLocationInWindow(const QPointF &locationInWindow)
{
    if (!m_view)
        return;
    m_location = locationInWindow;
    const QSize size = m_view->size();
    m_placement = PopupPlacement::place(toContainer(locationInWindow), QSizeF(size), m_popViewAlignLeft,
                                        boundsForLocationInWindow(locationInWindow));
    const QRectF f = m_placement.frame;
    // floor, unlike a cast, also moves negative origins up and left: -0.5 becomes -1, not 0.
    m_view->setGeometry(QRect(int(std::floor(f.x())), int(std::floor(f.y())), int(f.width()), int(f.height())));
}

void ZBViewPopupHelper::showAtLocationInWindow(const QPointF &location, bool delay)
{
    // Rounded before the comparisons below, so that moves within one pixel count as the same
    // point.
    const QPointF point(std::floor(location.x()), std::floor(location.y()));
    if (isShown()) {
        if (point != m_location)
            setViewFrameOriginByLocationInWindow(point);
        // A view that is already shown only moves, whatever delay says, and a pending hide is
        // dropped.
        stopShowHideTimer();
        return;
    }
    if (m_showHideTimer && m_showHideTimer->isTimerRunning()) {
        if (delay && isShowPending() && m_showHideTimer->userInfo().value(kLocation).toPointF() == point)
            return;
        stopShowHideTimer();
    }
    if (!delay) {
        showWithouDelayAtLocationInWindow(point);
        return;
    }
    timer().start(0.5, [this] { showHideTimerHandler(); }, {{kShowFlag, true}, {kLocation, point}});
}

void ZBViewPopupHelper::hide(bool delay)
{
    if (!isShown()) {
        // Nothing to remove, but a show may still be waiting; it is cancelled without telling the
        // delegate.
        stopShowHideTimer();
        return;
    }
    if (m_showHideTimer && m_showHideTimer->isTimerRunning()) {
        if (delay && isHidePending())
            return;
        stopShowHideTimer();
    }
    if (!delay) {
        hideWithoutDelay();
        return;
    }
    timer().start(0.1, [this] { showHideTimerHandler(); }, {{kShowFlag, false}});
}

void ZBViewPopupHelper::hideWithoutDelay()
{
    if (m_delegate)
        m_delegate->viewPopupHelperWillViewShowed(this, false);
    // Tested after the delegate's call, which may have destroyed or detached the view.
    if (m_view && m_view->parentWidget()) {
        m_view->hide();
        // Without a parent no widget deletes the view any more; its owner must.
        m_view->setParent(nullptr);
    }
    if (m_delegate)
        m_delegate->viewPopupHelperDidViewShowed(this, false);
}

void ZBViewPopupHelper::stopShowHideTimer()
{
    if (m_showHideTimer)
        m_showHideTimer->stop();
}

void ZBViewPopupHelper::showWithouDelayAtLocationInWindow(const QPointF &locationInWindow)
{
    if (!m_view || !m_container)
        return;
    if (m_delegate)
        m_delegate->viewPopupHelperWillViewShowed(this, true);
    if (!m_view || !m_container)
        return;
    setViewFrameOriginByLocationInWindow(locationInWindow);
    if (m_view->parentWidget() != m_container)
        m_view->setParent(m_container);
    m_view->raise();
    // setParent leaves a widget hidden, so show has to come after it.
    m_view->show();
    if (m_delegate)
        m_delegate->viewPopupHelperDidViewShowed(this, true);
}

void ZBViewPopupHelper::showHideTimerHandler()
{
    if (!m_showHideTimer)
        return;
    const QVariantMap info = m_showHideTimer->userInfo();
    if (info.value(kShowFlag).toBool())
        showWithouDelayAtLocationInWindow(info.value(kLocation).toPointF());
    else
        hideWithoutDelay();
}

void ZBViewPopupHelper::stopDelayHide()
{
    if (isHidePending())
        stopShowHideTimer();
}
