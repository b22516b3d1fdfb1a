#pragma once
// The image-only push or toggle button of every toolbar and overlay: no bezel
// and no title, one image centred in its bounds, chosen by the visual state
// from a family of images sharing a base name ("_ON", "_ROLL", "_PUSH",
// "_DISABLE", "_LIGHT" suffixes, with fall-backs). Optional pulsing light image
// beneath, separate tooltips for state off and on, pointer reports to a
// delegate, and a press-and-hold mode (continuous buttons) in which no action
// is sent and the delegate hears of the press and the release instead.
#include "kit/ButtonVisualState.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

class ZBButton;
class ZBBlockRepeatTimer;
class ZBEventMonitor;

class ZBButtonDelegate {
public:
    virtual ~ZBButtonDelegate() = default;
    virtual void buttonMouseDown(ZBButton *) {}     // a press-and-hold began
    virtual void buttonMouseUp(ZBButton *) {}       // the press-and-hold ended
    virtual void buttonMouseEntered(ZBButton *) {}  // the pointer entered the enabled button
    virtual void buttonMouseExited(ZBButton *) {}   // the pointer left the enabled button
};

class ZBButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZBButton(QWidget *parent = nullptr);
    ~ZBButton() override;

    // Not owned; never cleared by the button.
    ZBButtonDelegate *buttonDelegate() const { return m_buttonDelegate; }
    void setButtonDelegate(ZBButtonDelegate *delegate) { m_buttonDelegate = delegate; }

    QString imageName() const { return m_imageName; }
    // A different name (a missing name never equals) empties the image cache.
    void setImageName(const QString &imageName);

    bool isMouseIn() const { return m_isMouseIn; }
    bool isMouseDown() const { return m_isMouseDown; }

    bool light() const { return m_light; }
    void setLight(bool light);
    double lightAlpha() const { return m_lightAlpha; }

    // With careState, state 1 shows the On variants and the on tooltip.
    bool careState() const { return m_careState; }
    void setCareState(bool careState) { m_careState = careState; }
    bool trackingActiveInActiveApp() const { return m_trackingActiveInActiveApp; }
    void setTrackingActiveInActiveApp(bool active) { m_trackingActiveInActiveApp = active; }

    // Press-and-hold mode (the interface's continuous setting).
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // 0 off, 1 on: the checked state of a checkable button, else a stored value.
    int state() const;
    void setState(int state);

    // A visual state 0 to 4, with the On flag added when careState is set and the state is 1.
    QImage imageByState(int visualState);
    // A combined visual state (with or without the On flag).
    QImage imageByState_(int combinedState);
    // The state drawn now: Disabled, else Push while pressed, else Roll while inside, else Normal.
    int currentVisualState() const;

    void setToolTipForStateOff(const QString &stateOff, const QString &stateOn);
    // The same text in both states.
    void setToolTip(const QString &toolTip);
    void updateToolTips();
    QString stateOnToolTips() const { return m_stateOnToolTips; }
    QString stateOffToolTips() const { return m_stateOffToolTips; }

    // Pointer reports (from enter and leave events, subject to the tracking rule).
    void mouseEntered();
    void mouseExited();
    // Clears isMouseIn when the pointer is no longer over the button.
    void updateButtonRolloverState();
    // Clears both pointer flags, after a mode change hid the pointer's exit.
    void normalizeRollState();

    void setVisible(bool visible) override;
    QSize sizeHint() const override;

protected:
    // Draws one image at its own size, centred; subclasses place it elsewhere.
    virtual void drawImage(QPainter *painter, const QImage &image, double fraction);
    virtual void drawRect(QPainter *painter);

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Its tip is its name for screen readers.
    bool event(QEvent *event) override;

private:
    bool trackingAllowed() const;
    void afterAction();
    void endHold();

    ZBButtonDelegate *m_buttonDelegate = nullptr;
    QString m_imageName;
    bool m_isMouseIn = false;
    bool m_isMouseDown = false;
    bool m_light = false;
    bool m_careState = false;
    QString m_stateOnToolTips;
    QString m_stateOffToolTips;
    bool m_trackingActiveInActiveApp = false;
    double m_lightAlpha = 0;
    std::unique_ptr<ZBBlockRepeatTimer> m_lightRepeatTimer;
    QHash<int, QImage> m_images;
    std::shared_ptr<ZBEventMonitor> m_eventMonitor;
    bool m_continuous = false;
    int m_state = 0;
    bool m_actionSent = false;
    bool m_absorbRelease = false;
};

// A button with its image at the left edge and its title in white beside it.
class ZBIconTextButton : public ZBButton {
    Q_OBJECT
public:
    explicit ZBIconTextButton(QWidget *parent = nullptr);
    int iconWidth() const { return m_iconWidth; }
    // The rectangle the title is drawn in.
    QRectF titleRect() const;

protected:
    void drawImage(QPainter *painter, const QImage &image, double fraction) override;
    void drawRect(QPainter *painter) override;

private:
    int m_iconWidth = 0;
};
