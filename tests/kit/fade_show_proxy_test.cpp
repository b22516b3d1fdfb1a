// The fade proxy's scenarios, driven by a fake clock: every fade, auto-hide and
// restore runs on Clock::current(), so time moves only when the test says so.
#include "kit/ZBAlphaAnimator.h"
#include "kit/ZBFadeShowProxy.h"
#include "support/FakeClock.h"

#include <QGraphicsOpacityEffect>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Writes each callback as a short token so that a whole sequence compares as one string: bs and bh
// for the begin of a show or hide, followed by 1 if animated and 0 if not, and es and eh for their
// ends.
struct Recorder : ZBFadeShowProxyDelegate {
    QStringList log;
    void beginShowFadeShowProxy(ZBFadeShowProxy *, bool animation) override { log << (animation ? "bs1" : "bs0"); }
    void endShowFadeShowProxy(ZBFadeShowProxy *) override { log << "es"; }
    void beginHideFadeShowProxy(ZBFadeShowProxy *, bool animation) override { log << (animation ? "bh1" : "bh0"); }
    void endHideFadeShowProxy(ZBFadeShowProxy *) override { log << "eh"; }
};

// What a scenario works on. Members are built in the order they are declared, so the view gets a
// finished parent and the proxy a finished view. They go in reverse, the proxy first and the clock
// last.
struct Rig {
    explicit Rig(bool startHidden) : view(new QWidget(&parent)), proxy(view, startHidden)
    {
        proxy.setDelegate(&recorder);
    }
    void advance(double s) { clock.advance(s); }
    // The block logs "blk", which places it among the delegate's tokens. It captures this, so it
    // must not outlive the rig.
    std::function<void()> endBlock()
    {
        return [this] { recorder.log << "blk"; };
    }
    bool hidden() const { return ZBAlphaAnimator::isHiddenFlag(view); }
    // The alpha on screen at this moment, part way through a fade. The final check also reads
    // alphaValue, the target.
    double shown() const { return ZBAlphaAnimator::shownAlphaValue(view); }
    QString log() const { return recorder.log.join(','); }

    FakeClock clock;
    QWidget parent;
    QWidget *view;
    Recorder recorder;
    ZBFadeShowProxy proxy;
};

// One story: run drives the proxy and checks points on the way, and the remaining fields state how
// it must end.
struct Scenario {
    const char *name;
    bool startHidden;
    std::function<void(Rig &)> run;
    const char *log;
    bool hidden;
    double alpha;  // the view's target alpha at the end
};

TEST(FadeShowProxy, Scenarios)
{
    const Scenario scenarios[] = {
        {"first show fades in over 0.3 s", true,
         [](Rig &r) {
             EXPECT_TRUE(r.hidden());
             r.proxy.showWithAnimation(true, false);
             EXPECT_FALSE(r.hidden());
             // Half of the 0.3 s fade, so about half the alpha. The later 0.16 s makes 0.31 and
             // passes the end.
             r.advance(0.15);
             EXPECT_NEAR(r.shown(), 0.5, 0.03);
             EXPECT_TRUE(r.proxy.showAnimationDoing());
             EXPECT_EQ(r.log(), "bs1");
             r.advance(0.16);
             EXPECT_FALSE(r.proxy.showAnimationDoing());
             EXPECT_EQ(r.proxy.curAlphaValue(), 1.0);
         },
         "bs1,es", false, 1.0},
        {"hide fades out, hides, runs the block, then tells the delegate", false,
         [](Rig &r) {
             r.proxy.hideWithAnimation(true, r.endBlock());
             r.advance(0.29);
             EXPECT_FALSE(r.hidden());
             r.advance(0.02);
             EXPECT_EQ(r.proxy.curAlphaValue(), 0.0);
         },
         "bh1,blk,eh", true, 0.0},
        {"auto-hide 1.8 s after the fade-in ended", true,
         [](Rig &r) {
             r.proxy.showWithAnimation(true, true);
             r.advance(0.31);
             // The wait counts from the end of the fade-in, not from the call. At 0.31 + 1.78 =
             // 2.09 s it is still running, and 0.02 s more completes it.
             r.advance(1.78);
             EXPECT_EQ(r.log(), "bs1,es");
             r.advance(0.02);
             EXPECT_EQ(r.log(), "bs1,es,bh1");
             r.advance(0.31);
         },
         "bs1,es,bh1,eh", true, 0.0},
        {"a show in the middle of a fade-out reverses it", false,
         [](Rig &r) {
             r.proxy.hideWithAnimation(true, r.endBlock());
             r.advance(0.15);
             EXPECT_NEAR(r.shown(), 0.5, 0.03);
             // Takes over while the fade-out is half done. The fade-out's block and end callback
             // are still owed and arrive after "bs1", and that late completion must not hide the
             // view again.
             r.proxy.showWithAnimation(true, false);
             r.advance(0);  // the replaced fade-out completes now
             EXPECT_EQ(r.log(), "bh1,bs1,blk,eh");
             EXPECT_FALSE(r.hidden());
             // The new fade runs from 0.5 to 1 over a full 0.3 s, so half of that time gives 0.75.
             r.advance(0.15);
             EXPECT_NEAR(r.shown(), 0.75, 0.03);  // from where the fade-out stood
             r.advance(0.16);
         },
         "bh1,bs1,blk,eh,es", false, 1.0},
        {"zero-length fades complete on the next turn", true,
         [](Rig &r) {
             // The view is visible at full alpha at once, but the end callback waits for the
             // clock's next turn. Callers must not expect it inside the call.
             r.proxy.showWithAnimation(false, false);
             EXPECT_FALSE(r.hidden());
             EXPECT_EQ(r.shown(), 1.0);
             EXPECT_EQ(r.log(), "bs0");
             EXPECT_TRUE(r.proxy.showAnimationDoing());
             r.clock.runPending();
             EXPECT_EQ(r.log(), "bs0,es");
             r.proxy.hideWithAnimation(false, r.endBlock());
             // A hide without animation also needs that turn before the hidden flag is set.
             EXPECT_FALSE(r.hidden());
             r.clock.runPending();
         },
         "bs0,es,bh0,blk,eh", true, 0.0},
        {"hiding a hidden view does nothing", true,
         [](Rig &r) {
             // The block is dropped, not run: the expected log is empty, without even "blk". A
             // caller cannot rely on it when the view is already hidden.
             r.proxy.hideWithAnimation(true, r.endBlock());
             r.proxy.hideWithAnimation(true, false);
             r.advance(2.5);
         },
         "", true, 0.0},
        {"a show of a shown idle view only restarts the auto-hide wait", false,
         [](Rig &r) {
             r.proxy.showWithAnimation(true, true);
             r.advance(1.0);
             r.proxy.showWithAnimation(true, true);
             // At 2.0 s the first deadline of 1.8 s has passed without effect, as the second call
             // moved it to 2.8 s. The next step reaches 2.81 s.
             r.advance(1.0);
             EXPECT_EQ(r.log(), "");
             r.advance(0.81);
             EXPECT_EQ(r.log(), "bh1");
             r.advance(0.31);
         },
         "bh1,eh", true, 0.0},
        {"a show without auto-hide cancels a pending one", false,
         [](Rig &r) {
             r.proxy.showWithAnimation(true, true);
             r.proxy.showWithAnimation(true, false);
             r.advance(3);
         },
         "", false, 1.0},
        {"an animated show during a fade-in only changes the auto-hide", true,
         [](Rig &r) {
             r.proxy.showWithAnimation(true, false);
             r.advance(0.1);
             r.proxy.showWithAnimation(true, true);
             // At 0.31 s the first fade has ended. Had the second call started it again at 0.1 s,
             // it would run until 0.4 s and "es" would be missing.
             r.advance(0.21);
             EXPECT_EQ(r.log(), "bs1,es");
             r.advance(1.81);
             r.advance(0.31);
         },
         "bs1,es,bh1,eh", true, 0.0},
        {"a delayed hide keeps the earlier deadline", false,
         [](Rig &r) {
             r.proxy.hideWithAnimation(true, true);
             r.advance(1.0);
             // Unlike a repeated show, a repeated delayed hide does not restart the wait: the fade
             // begins at 1.8 s, not at 2.8 s.
             r.proxy.hideWithAnimation(true, true);
             r.advance(0.81);
             EXPECT_EQ(r.log(), "bh1");
             r.advance(0.31);
         },
         "bh1,eh", true, 0.0},
        {"a new interval applies to timers armed afterwards", false,
         [](Rig &r) {
             r.proxy.hideWithAnimation(true, true);
             r.proxy.setAutoHideInterval(0.5);
             r.advance(1.0);
             EXPECT_EQ(r.log(), "");  // the pending one keeps 1.8 s
             // One step carries both the deadline at 1.8 s and the 0.3 s fade after it, as the
             // total is 2.12 s.
             r.advance(0.81 + 0.31);
             EXPECT_EQ(r.log(), "bh1,eh");
             r.proxy.showWithAnimation(false, true);
             r.clock.runPending();
             r.advance(0.51);
             r.advance(0.31);
         },
         "bh1,eh,bs0,es,bh1,eh", true, 0.0},
        {"dim, then restore after the interval", false,
         [](Rig &r) {
             // Fade to 0.4, then after the auto-hide interval go back to 1.0. Neither fade is
             // reported to the delegate, so the log stays empty.
             r.proxy.setAlpha(0.4, true, true, 1.0);
             r.advance(0.31);
             EXPECT_EQ(r.proxy.curAlphaValue(), 0.4);
             EXPECT_TRUE(r.proxy.isRestorePending());
             r.advance(1.81);
             EXPECT_TRUE(r.proxy.restoreAlphaAnimationDoing());
             r.advance(0.31);
             EXPECT_EQ(r.proxy.curAlphaValue(), 1.0);
         },
         "", false, 1.0},
        {"dimming to the recorded alpha only re-arms the restore", false,
         [](Rig &r) {
             r.proxy.setAlpha(1.0, true, true, 0.2);
             EXPECT_FALSE(ZBAlphaAnimator::isAnimating(r.view));
             EXPECT_TRUE(r.proxy.isRestorePending());
             // The same alpha without a restore cancels the one just armed. Otherwise the view
             // would drop to 0.2 during the 3 s below.
             r.proxy.setAlpha(1.0, true, false, 0.2);
             EXPECT_FALSE(r.proxy.isRestorePending());
             r.advance(3);
         },
         "", false, 1.0},
        {"dimming cancels a pending auto-hide; a show cancels a pending restore", false,
         [](Rig &r) {
             r.proxy.hideWithAnimation(true, true);
             r.proxy.setAlpha(0.5, false, true, 1.0);
             r.clock.runPending();
             EXPECT_FALSE(r.proxy.isAutoHidePending());
             r.proxy.hideWithAnimation(false, r.endBlock());
             r.clock.runPending();
             // The restore is already cancelled by the hide, before the show is called.
             EXPECT_FALSE(r.proxy.isRestorePending());
             r.proxy.showWithAnimation(false, false);
             r.clock.runPending();
             r.advance(3);
         },
         "bh0,blk,eh,bs0,es", false, 1.0},
        {"dimming a hidden view unhides it at the requested alpha", true,
         [](Rig &r) {
             r.proxy.setAlpha(0.6, false, false, 1.0);
             EXPECT_FALSE(r.hidden());
             r.clock.runPending();
             EXPECT_EQ(r.proxy.curAlphaValue(), 0.6);
         },
         "", false, 0.6},
    };
    for (const Scenario &s : scenarios) {
        SCOPED_TRACE(s.name);
        Rig rig(s.startHidden);
        s.run(rig);
        EXPECT_EQ(rig.log(), s.log);
        EXPECT_EQ(rig.hidden(), s.hidden);
        // Target and shown alpha must agree, so a scenario cannot end with a fade still under way.
        EXPECT_DOUBLE_EQ(ZBAlphaAnimator::alphaValue(rig.view), s.alpha);
        EXPECT_DOUBLE_EQ(rig.shown(), s.alpha);
    }
}

TEST(FadeShowProxy, InitialisationWithoutHidingKeepsTheLayoutsHiddenFlag)
{
    FakeClock clock;
    QWidget parent;
    auto *view = new QWidget(&parent);
    view->hide();
    ZBFadeShowProxy proxy(view, false);
    // Passing false leaves the flag set by hide() alone, while the recorded alpha is 1. The proxy
    // has to go by the flag, or the show below would take the view for shown and do nothing.
    EXPECT_TRUE(ZBAlphaAnimator::isHiddenFlag(view));
    EXPECT_EQ(ZBAlphaAnimator::alphaValue(view), 1.0);
    EXPECT_EQ(proxy.autoHideInterval(), 1.8);
    proxy.showWithAnimation(true, false);
    EXPECT_FALSE(ZBAlphaAnimator::isHiddenFlag(view));
}

TEST(FadeShowProxy, ProxyDestroyedDuringAFadeIsNotCalledBack)
{
    FakeClock clock;
    QWidget parent;
    auto *view = new QWidget(&parent);
    Recorder recorder;
    {
        // The inner scope destroys the proxy with a fade running and an auto-hide requested. The
        // recorder and view live on outside it, so a late callback would be logged.
        ZBFadeShowProxy proxy(view);
        proxy.setDelegate(&recorder);
        proxy.showWithAnimation(true, true);
    }
    // Long enough for the fade-in, the 1.8 s wait and a fade-out, had any of them survived the
    // proxy.
    clock.advance(3);
    EXPECT_EQ(recorder.log.join(','), "bs1");
}

}  // namespace

namespace {

TEST(AlphaAnimator, ShownAlphaFollowsAViewIntoItsParent)
{
    // Made before it has a parent (a window then), shown inside one later.
    auto *view = new QWidget;
    ZBAlphaAnimator::setAlphaValue(view, 0.5);
    QWidget parent;
    // From here the parent owns the view and deletes it. The alpha set while the view was a window
    // must now appear as an opacity effect.
    view->setParent(&parent);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
    ZBAlphaAnimator::setAlphaValue(view, 1.0);
    // Full alpha takes the effect away instead of keeping one at 1.0.
    EXPECT_EQ(view->graphicsEffect(), nullptr);
}

}  // namespace

TEST(FadeShowProxy, ShowHideShowBeforeTheReplacedFadesCompleteEndsShown)
{
    // Leaving a view and coming back at once: the first fade-in's and the
    // fade-out's completions, run late, must not hide the view shown last.
    Rig r(true);
    r.proxy.showWithAnimation(true, false);
    r.advance(0.1);
    // The hide and the show that follows happen with no clock step between them, so two replaced
    // fades are still waiting to complete when the last one starts.
    r.proxy.hideWithAnimation(true, r.endBlock());
    r.proxy.showWithAnimation(true, false);
    r.advance(0.31);
    EXPECT_FALSE(r.hidden());
    EXPECT_EQ(r.shown(), 1.0);
    EXPECT_FALSE(r.proxy.showAnimationDoing());
    EXPECT_FALSE(r.proxy.hideAnimationDoing());
}
