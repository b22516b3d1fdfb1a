#pragma once
// A button that is a plain view, so its whole look comes from the
// application's images and colours: the base of the dialog push buttons, the
// check boxes, the link buttons and the pop-up menu's rows. It keeps its own
// state and pointer flags and runs its own click tracking: the action is sent
// exactly once, when the left button is released inside the bounds, however
// often the pointer left and came back while it was held. The button never
// changes its own state; the action's handler does.
#include "kit/ButtonVisualState.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class ZBSimButtonBase;

class ZBSimButtonBaseDelegate {
public:
    virtual ~ZBSimButtonBaseDelegate() = default;
    virtual void simButtonBaseMouseEntered(ZBSimButtonBase *) {}   // the pointer entered the enabled button
    virtual void simButtonBaseMouseExited(ZBSimButtonBase *) {}    // the pointer left the enabled button
};

class ZBSimButtonBase : public QWidget {
    Q_OBJECT
public:
    // The action receives the button that sends it.
    using Action = std::function<void(ZBSimButtonBase *sender)>;

    explicit ZBSimButtonBase(QWidget *parent = nullptr);

    // Enabled is the widget's own flag (setEnabled); a change redraws through updateButtonUI.
    bool isContinuous() const { return false; }

    // 0 off, 1 on. A change calls updateButtonUI.
    virtual int state() const { return m_state; }
    virtual void setState(int state);

    // Disabled, else Push while the click is tracked, else Roll while the
    // pointer is inside, else Normal.
    int visualState() const { return visualStateWithCheckOnState(false); }
    // The same, with the On flag when checkOn is set, careState is set and the state is 1.
    int visualStateWithCheckOnState(bool checkOn) const;

    // Redraws; subclasses extend it.
    virtual void updateButtonUI();
    // Forgets pointer-inside and pressed (after a mode change hid the pointer's exit).
    void normalizeRollState();

    // Pointer reports: ignored while disabled, else set or clear isMouseIn,
    // updateButtonUI and tell the delegate.
    void mouseEntered();
    void mouseExited();

    // Sends the action to the target; false when there is no action or the
    // target was set and has gone away.
    bool sendAction(const Action &action, QObject *target);

    bool isMouseIn() const { return m_isMouseIn; }
    bool isMouseDown() const { return m_isMouseDown; }

    const Action &action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    // The action's receiver; not owned. Without a target the action is sent as it is.
    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    ZBSimButtonBaseDelegate *buttonDelegate() const { return m_buttonDelegate; }
    void setButtonDelegate(ZBSimButtonBaseDelegate *delegate) { m_buttonDelegate = delegate; }
    bool careState() const { return m_careState; }
    void setCareState(bool careState) { m_careState = careState; }
    bool trackingActiveInActiveApp() const { return m_trackingActiveInActiveApp; }
    void setTrackingActiveInActiveApp(bool active) { m_trackingActiveInActiveApp = active; }

signals:
    // After the action was sent by a click.
    void actionSent();

protected:
    // Tracking hooks, called while a click is held (points in this view).
    virtual bool startTrackingAt(const QPointF &startPoint, QWidget *view);
    virtual bool continueTracking(const QPointF &lastPoint, const QPointF &currentPoint, QWidget *view);
    virtual void stopTracking(const QPointF &lastPoint, const QPointF &stopPoint, QWidget *view, bool mouseIsUp);
    // Sets the arrow cursor; subclasses choose their own.
    virtual void resetCursorRects();

    // Lets the keyboard highlight a row as the pointer would.
    void setMouseIn(bool mouseIn) { m_isMouseIn = mouseIn; }

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Reached by the keyboard (a focus policy other than NoFocus), Space sends the action.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void trackTo(const QPointF &point);

    ZBSimButtonBaseDelegate *m_buttonDelegate = nullptr;
    bool m_isMouseIn = false;
    bool m_isMouseDown = false;
    bool m_trackingActiveInActiveApp = false;
    bool m_careState = false;
    int m_state = 0;
    Action m_action;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    // The click being tracked: whether the tracking hooks run (the pointer is
    // inside), and the last point they saw.
    bool m_tracking = false;
    QPointF m_lastTrackPoint;
};
