#pragma once
// Fades one view in and out, hides it once faded out, optionally hides it by
// itself a while after it was shown (auto-hide), and dims it to another alpha
// with an optional later restore. Owners talk only to the proxy; the delegate
// hears when fades begin and end.
#include "foundation/ZBBlockTimer.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class ZBFadeShowProxy;

class ZBFadeShowProxyDelegate {
public:
    virtual ~ZBFadeShowProxyDelegate() = default;
    virtual void beginShowFadeShowProxy(ZBFadeShowProxy *, bool /*animation*/) {}
    virtual void endShowFadeShowProxy(ZBFadeShowProxy *) {}
    virtual void beginHideFadeShowProxy(ZBFadeShowProxy *, bool /*animation*/) {}
    virtual void endHideFadeShowProxy(ZBFadeShowProxy *) {}
};

class ZBFadeShowProxy {
public:
    static constexpr double kFadeDuration = 0.3;
    static constexpr double kDefaultAutoHideInterval = 1.8;

    // The view starts hidden at alpha 0.
    explicit ZBFadeShowProxy(QWidget *object);
    // hide: hidden at alpha 0; otherwise alpha 1 and the hidden flag left as it is.
    ZBFadeShowProxy(QWidget *object, bool hide);
    ~ZBFadeShowProxy();
    ZBFadeShowProxy(const ZBFadeShowProxy &) = delete;
    ZBFadeShowProxy &operator=(const ZBFadeShowProxy &) = delete;

    void showWithAnimation(bool animated, bool autoHide);
    // Fades out, hides, then runs endBlock (not run when the view is already hidden).
    void hideWithAnimation(bool animated, std::function<void()> endBlock);
    // Hides now, or arms the auto-hide timer (keeping an earlier pending deadline).
    void hideWithAnimation(bool animated, bool needDelay);
    void createAutoHideTimer(bool animated);
    void killAutoHideTimer();

    void setAlpha(double alpha, bool animation, bool autoRestore, double restoreToAlpha);
    void restoreAlpha(double alpha, bool animation, bool needDelay);
    void createRestoreAlphaTimer(double alpha, bool animation);
    void stopRestoreAlphaTimer();

    ZBFadeShowProxyDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZBFadeShowProxyDelegate *delegate) { m_delegate = delegate; }
    double autoHideInterval() const { return m_autoHideInterval; }
    void setAutoHideInterval(double seconds) { m_autoHideInterval = seconds; }

    QWidget *object() const { return m_object; }
    bool showAnimationDoing() const { return m_showAnimationDoing; }
    bool hideAnimationDoing() const { return m_hideAnimationDoing; }
    bool setAlphaAnimationDoing() const { return m_setAlphaAnimationDoing; }
    bool restoreAlphaAnimationDoing() const { return m_restoreAlphaAnimationDoing; }
    double curAlphaValue() const { return m_curAlphaValue; }
    bool isAutoHidePending() const { return m_autoHideTimer && m_autoHideTimer->isTimerRunning(); }
    bool isRestorePending() const { return m_restoreAlphaTimer && m_restoreAlphaTimer->isTimerRunning(); }

private:
    void fade(double alpha, bool animated, std::function<void()> completion);
    bool objectHidden() const;
    void setObjectHidden(bool hidden);

    ZBFadeShowProxyDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_object;
    bool m_showAnimationDoing = false;
    bool m_hideAnimationDoing = false;
    quint64 m_fadeSerial = 0;   // counts the shows and hides begun
    bool m_needAutoHide = false;
    double m_autoHideInterval = kDefaultAutoHideInterval;
    std::unique_ptr<ZBBlockTimer> m_autoHideTimer;
    double m_curAlphaValue = 0;
    double m_restoreAlphaValue = 0;
    bool m_setAlphaAnimationDoing = false;
    bool m_restoreAlphaAnimationDoing = false;
    bool m_needRestoreAlpha = false;
    std::unique_ptr<ZBBlockTimer> m_restoreAlphaTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
