/*
 * Moves a widget between hidden, shown and dimmed with alpha fades and two timers, one that hides
 * it and one that restores its alpha. A show or hide sets its state flag, tells the delegate,
 * starts a fade and settles the state in that fade's completion. m_fadeSerial marks the newest
 * show or hide, so the completion of an earlier one leaves the flags and the hidden state alone.
 * m_curAlphaValue is refreshed in the completions, so it lags while a fade runs.
 */
#include "kit/ZBFadeShowProxy.h"

#include "kit/ZBAlphaAnimator.h"

ZBFadeShowProxy::ZBFadeShowProxy(QWidget *object) : ZBFadeShowProxy(object, true)
{
}

ZBFadeShowProxy::ZBFadeShowProxy(QWidget *object, bool hide) : m_object(object)
{
    if (hide) {
        setObjectHidden(true);
        ZBAlphaAnimator::setAlphaValue(m_object, 0.0);
        m_curAlphaValue = 0.0;
    } else {
        ZBAlphaAnimator::setAlphaValue(m_object, 1.0);
        m_curAlphaValue = 1.0;
    }
}

ZBFadeShowProxy::~ZBFadeShowProxy()
{
    *m_alive = false;
}

bool ZBFadeShowProxy::objectHidden() const
{
    return ZBAlphaAnimator::isHiddenFlag(m_object);
}

void ZBFadeShowProxy::setObjectHidden(bool hidden)
{
    // m_object is a QPointer and turns null once the widget is deleted elsewhere.
    if (m_object)
        m_object->setHidden(hidden);
}

void ZBFadeShowProxy::fade(double alpha, bool animated, std::function<void()> completion)
{
    // The completion holds a weak reference to m_alive, so it is dropped when the proxy is gone
    // before the fade ends.
    std::weak_ptr<bool> alive = m_alive;
    ZBAlphaAnimator::animateAlpha(m_object, alpha, animated ? kFadeDuration : 0.0,
                                  [alive, completion = std::move(completion)] {
                                      if (alive.lock())
                                          completion();
                                  });
}

void ZBFadeShowProxy::showWithAnimation(bool animated, bool autoHide)
{
    m_needAutoHide = autoHide;
    if (!objectHidden()) {
        if (m_showAnimationDoing) {
            if (animated)
                return;  // the running fade-in's completion obeys the new needAutoHide
        } else if (!m_hideAnimationDoing) {
            // Already shown and at rest: restart the countdown, or cancel a pending one when
            // autoHide is false. A running fade-out skips this branch and is reversed below.
            killAutoHideTimer();
            if (m_needAutoHide)
                createAutoHideTimer(true);
            return;
        }
    }
    stopRestoreAlphaTimer();
    // Cleared so that a setAlpha fade completing later does not arm a restore timer.
    m_needRestoreAlpha = false;
    setObjectHidden(false);
    // A fade this one replaces completes later and no longer counts.
    const quint64 serial = ++m_fadeSerial;
    // Reset here because the completion of a replaced fade-out sees an older serial and leaves
    // this flag alone.
    m_hideAnimationDoing = false;
    m_showAnimationDoing = true;
    if (m_delegate)
        m_delegate->beginShowFadeShowProxy(this, animated);
    fade(1.0, animated, [this, serial] {
        const bool latest = serial == m_fadeSerial;
        if (latest)
            m_showAnimationDoing = false;
        m_curAlphaValue = ZBAlphaAnimator::alphaValue(m_object);
        if (m_delegate)
            m_delegate->endShowFadeShowProxy(this);
        if (latest && m_needAutoHide)
            createAutoHideTimer(true);
    });
}

void ZBFadeShowProxy::hideWithAnimation(bool animated, std::function<void()> endBlock)
{
    if (objectHidden())
        return;
    // A restore left pending would raise the alpha again during or after the fade-out.
    stopRestoreAlphaTimer();
    m_needRestoreAlpha = false;
    const quint64 serial = ++m_fadeSerial;
    m_showAnimationDoing = false;
    m_hideAnimationDoing = true;
    if (m_delegate)
        m_delegate->beginHideFadeShowProxy(this, animated);
    fade(0.0, animated, [this, serial, endBlock = std::move(endBlock)] {
        m_curAlphaValue = ZBAlphaAnimator::alphaValue(m_object);
        // Hidden only when no show came after this fade-out.
        if (serial == m_fadeSerial) {
            m_hideAnimationDoing = false;
            setObjectHidden(true);
        }
        // Runs even when a later show kept the view visible, and after the state above is settled.
        if (endBlock)
            endBlock();
        if (m_delegate)
            m_delegate->endHideFadeShowProxy(this);
    });
}

void ZBFadeShowProxy::hideWithAnimation(bool animated, bool needDelay)
{
    if (objectHidden())
        return;
    if (!needDelay) {
        // The explicit function type selects the other overload; passing false would call this one
        // again.
        hideWithAnimation(animated, std::function<void()>());
        return;
    }
    // With the default interval, calls at 0 s and 1 s still hide at 1.8 s.
    if (!isAutoHidePending())
        createAutoHideTimer(animated);
}

void ZBFadeShowProxy::createAutoHideTimer(bool animated)
{
    killAutoHideTimer();
    if (!m_autoHideTimer)
        m_autoHideTimer = std::make_unique<ZBBlockTimer>();
    m_autoHideTimer->start(m_autoHideInterval, [this, animated] { hideWithAnimation(animated, false); });
}

void ZBFadeShowProxy::killAutoHideTimer()
{
    if (m_autoHideTimer)
        m_autoHideTimer->stop();
}

void ZBFadeShowProxy::setAlpha(double alpha, bool animation, bool autoRestore, double restoreToAlpha)
{
    m_needRestoreAlpha = autoRestore;
    m_restoreAlphaValue = restoreToAlpha;
    killAutoHideTimer();
    // m_curAlphaValue still holds the old value during a fade, so the two flags must also be clear
    // before the fade can be skipped.
    if (m_curAlphaValue == alpha && !m_setAlphaAnimationDoing && !m_restoreAlphaAnimationDoing) {
        stopRestoreAlphaTimer();
        if (m_needRestoreAlpha)
            createRestoreAlphaTimer(m_restoreAlphaValue, true);
        return;
    }
    if (objectHidden())
        setObjectHidden(false);
    m_setAlphaAnimationDoing = true;
    // With the default interval, setAlpha(0.5, true, true, 1.0) dims for 0.3 s, waits 1.8 s, then
    // fades back to 1.0.
    fade(alpha, animation, [this] {
        m_setAlphaAnimationDoing = false;
        m_curAlphaValue = ZBAlphaAnimator::alphaValue(m_object);
        if (m_needRestoreAlpha)
            createRestoreAlphaTimer(m_restoreAlphaValue, true);
    });
}

void ZBFadeShowProxy::restoreAlpha(double alpha, bool animation, bool needDelay)
{
    if (needDelay) {
        // An earlier pending restore keeps its deadline, alpha and animation choice.
        if (!isRestorePending())
            createRestoreAlphaTimer(alpha, animation);
        return;
    }
    m_restoreAlphaAnimationDoing = true;
    fade(alpha, animation, [this] {
        m_restoreAlphaAnimationDoing = false;
        m_curAlphaValue = ZBAlphaAnimator::alphaValue(m_object);
    });
}

void ZBFadeShowProxy::createRestoreAlphaTimer(double alpha, bool animation)
{
    if (!m_restoreAlphaTimer)
        m_restoreAlphaTimer = std::make_unique<ZBBlockTimer>();
    m_restoreAlphaTimer->start(m_autoHideInterval, [this, alpha, animation] { restoreAlpha(alpha, animation, false); });
}

void ZBFadeShowProxy::stopRestoreAlphaTimer()
{
    if (m_restoreAlphaTimer)
        m_restoreAlphaTimer->stop();
}
