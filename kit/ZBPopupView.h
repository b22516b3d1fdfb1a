#pragma once
// A pop-up view with its own helper (see ZBViewPopupHelper). It hides itself
// when the pointer leaves it (after 0.1 s, cancelled when the pointer comes
// back), on a left click outside it, on Esc (the key is swallowed, wherever
// the keyboard focus is), when its window is deactivated and when the full
// screen cursor is hidden ("didAutoHideCursor"). With stayWhenMouseLeave it
// stays when the pointer leaves, and a click outside is swallowed as it hides
// it. While shown it watches keys and clicks through the event-monitor hub.
#include "kit/ZBViewPopupHelper.h"

#include <QWidget>
#include <memory>

class Event;
class ZBEventMonitor;
class ZBPopupView;

class ZBPopupViewDelegate {
public:
    virtual ~ZBPopupViewDelegate() = default;
    virtual void popupView(ZBPopupView *popupView, bool viewShowed) = 0;
};

class ZBPopupView : public QWidget, public ZBViewPopupHelperDelegate {
    Q_OBJECT
public:
    explicit ZBPopupView(QWidget *parent = nullptr);
    ~ZBPopupView() override;

    // true: watch "didAutoHideCursor"; false: stop watching every notification.
    void registNotifications(bool regist);

    void setViewPopMenuContainer(QWidget *container) { m_viewPopupHelper->setViewPopMenuContainer(container); }
    bool popViewAlignLeft() const { return m_viewPopupHelper->popViewAlignLeft(); }
    void setPopViewAlignLeftFlag(bool alignLeft) { m_viewPopupHelper->setPopViewAlignLeft(alignLeft); }

    void showAtLocationInWindow(const QPointF &locationInWindow, bool delay);
    void hide(bool delay);
    bool isShown() const { return m_viewPopupHelper->isShown(); }
    void didAutoHideCursor();

    ZBPopupViewDelegate *popupViewDelegate() const { return m_popupViewDelegate; }
    void setPopupViewDelegate(ZBPopupViewDelegate *delegate) { m_popupViewDelegate = delegate; }
    bool stayWhenMouseLeave() const { return m_stayWhenMouseLeave; }
    void setStayWhenMouseLeave(bool stay) { m_stayWhenMouseLeave = stay; }
    ZBViewPopupHelper *viewPopupHelper() const { return m_viewPopupHelper.get(); }
    bool isWatchingEvents() const { return m_eventMonitor != nullptr; }

    void viewPopupHelperWillViewShowed(ZBViewPopupHelper *helper, bool shown) override;
    void viewPopupHelperDidViewShowed(ZBViewPopupHelper *helper, bool shown) override;

protected:
    // Hooks for subclasses, around each show and hide.
    virtual void willViewShowed(bool shown);
    virtual void didViewShowed(bool shown);
    // A key-down (other than Esc) while shown; true swallows it.
    virtual bool popupKeyDown(const Event &event);

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleMonitoredEvent(const Event &event);
    void watchWindow(bool watch);

    ZBPopupViewDelegate *m_popupViewDelegate = nullptr;
    bool m_stayWhenMouseLeave = false;
    std::unique_ptr<ZBViewPopupHelper> m_viewPopupHelper;
    std::shared_ptr<ZBEventMonitor> m_eventMonitor;
    QPointer<QWidget> m_watchedWindow;
};
