#pragma once
// A two-finger swipe from file to file: the image of the lower-numbered file
// of the pair slides between its place and the side of the view, the other
// stays and fades, and the move is either committed (animated to its end,
// then the viewer navigates) or taken back. While it runs the viewer's own
// image view draws nothing and takes no input; two image views in the
// container over it show the two images.
//
// Events need scroll phases; the viewer controller gives them to touchpad
// bursts that arrive without (NavScrollWheelInput). Main thread only.
#include "platform/Event.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

class NavigateController;
class ZBBlockRepeatTimer;
class ZBBlockTimer;
class ZBOpenGLView;

class NavGestureScrollFileSession {
public:
    NavGestureScrollFileSession(ZBOpenGLView *openGLView, QWidget *overlapViewContainer,
                                NavigateController *controller);
    ~NavGestureScrollFileSession();
    NavGestureScrollFileSession(const NavGestureScrollFileSession &) = delete;
    NavGestureScrollFileSession &operator=(const NavGestureScrollFileSession &) = delete;

    void scrollWheel(const Event &event);
    // Fingers on the touchpad, the gesture-end timer armed, or the settling animation running.
    bool scrollSessionRunning() const;
    // Ends any state without navigating.
    void abortScrollSession();

    ZBOpenGLView *imageViewMove() const { return m_imageViewMove; }
    ZBOpenGLView *imageViewStay() const { return m_imageViewStay; }
    int scrollDirection() const { return m_scrollDirection; }
    bool settling() const;

private:
    ZBOpenGLView *createScrollImageView();
    void startGestureScrollTimer();
    void beginScroll();
    void doScroll(const QPointF &delta, bool momentumPhase);
    void setUpSwipe(const QPointF &delta);
    bool canScrollFile() const;
    void endScroll();
    void createScrollAnimationTimer(bool commit);
    void endScrollWithoutCheckAnimation(bool navigate);
    // Rectangles are y-up in the container; widgets are placed y-down.
    void placeView(ZBOpenGLView *view, const QRectF &rect);
    QPointF moveOrigin() const;
    QRectF containerRectFromGLView(const QRectF &glRect) const;

    QPointer<ZBOpenGLView> m_openGLView;
    QPointer<QWidget> m_overlapViewContainer;
    NavigateController *m_controller = nullptr;
    QPointer<ZBOpenGLView> m_imageViewMove, m_imageViewStay;
    QRectF m_imageViewRectBeforeScroll, m_imageViewRectAfterScroll;
    QRectF m_moveRect;   // the moving view's rectangle (y-up)
    int m_scrollDirection = 0;
    qsizetype m_fileIndexScrollTo = -1;   // -1: no file in that direction
    bool m_openGLEnableStatusBeforeScroll = true;
    std::unique_ptr<ZBBlockTimer> m_gestureScrollTimer;
    bool m_inPhaseScrollSession = false;
    std::unique_ptr<ZBBlockRepeatTimer> m_scrollAnimationTimer;
};
