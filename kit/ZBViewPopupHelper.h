#pragma once
// The timing and placement of a pop-up: any view added to a container view
// at a point in window coordinates and removed again, now or after a delay
// (0.5 s before a show, 0.1 s before a hide). At most one show or hide is
// pending; the latest request decides, except that a repeated delayed show at
// the same point and a repeated delayed hide keep the first deadline. The
// delegate hears before and after each change.
//
// Points are Qt window coordinates (y down) of the container's window. The
// point is the middle of the view's bottom edge (its left end when aligned
// left); the view is kept on the container and on the screen's available area
// (see PopupPlacement).
#include "kit/PopupPlacement.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <memory>

class ZBBlockTimer;
class ZBViewPopupHelper;

class ZBViewPopupHelperDelegate {
public:
    virtual ~ZBViewPopupHelperDelegate() = default;
    virtual void viewPopupHelperWillViewShowed(ZBViewPopupHelper *, bool /*shown*/) {}   // before adding (true) or removing
    virtual void viewPopupHelperDidViewShowed(ZBViewPopupHelper *, bool /*shown*/) {}    // after
};

class ZBViewPopupHelper {
public:
    // The view is not owned.
    explicit ZBViewPopupHelper(QWidget *view);
    ~ZBViewPopupHelper();
    ZBViewPopupHelper(const ZBViewPopupHelper &) = delete;
    ZBViewPopupHelper &operator=(const ZBViewPopupHelper &) = delete;

    // Places the view for a point in window coordinates.
    void setViewFrameOriginByLocationInWindow(const QPointF &locationInWindow);
    void showAtLocationInWindow(const QPointF &locationInWindow, bool delay);
    void hide(bool delay);
    // Tells the delegate, removes the view from its container, tells the delegate.
    void hideWithoutDelay();
    void stopShowHideTimer();
    void showWithouDelayAtLocationInWindow(const QPointF &locationInWindow);
    // Runs the pending show or hide.
    void showHideTimerHandler();
    // Cancels the pending operation only when it is a hide.
    void stopDelayHide();

    QWidget *viewPopMenuContainer() const { return m_container; }
    void setViewPopMenuContainer(QWidget *container) { m_container = container; }
    bool popViewAlignLeft() const { return m_popViewAlignLeft; }
    void setPopViewAlignLeft(bool alignLeft) { m_popViewAlignLeft = alignLeft; }
    ZBViewPopupHelperDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZBViewPopupHelperDelegate *delegate) { m_delegate = delegate; }

    QWidget *viewPopup() const { return m_view; }
    // The view is in its container.
    bool isShown() const;
    bool isShowPending() const;
    bool isHidePending() const;
    // The point the view was last placed for (window coordinates).
    QPointF locationInWindow() const { return m_location; }
    // How the view was last placed.
    const PopupPlacement::Result &placement() const { return m_placement; }
    // The area the view may occupy, in the container's coordinates: the
    // container's rectangle on the available area of the screen under the point.
    QRectF boundsForLocationInWindow(const QPointF &locationInWindow) const;

private:
    QPointF toContainer(const QPointF &locationInWindow) const;
    ZBBlockTimer &timer();

    QPointer<QWidget> m_view;
    bool m_popViewAlignLeft = false;
    QPointer<QWidget> m_container;
    ZBViewPopupHelperDelegate *m_delegate = nullptr;
    std::unique_ptr<ZBBlockTimer> m_showHideTimer;
    QPointF m_location;
    PopupPlacement::Result m_placement;
};
