// Pop-up placement arithmetic, and the helper's timing rules: which of the
// pending show and hide requests wins, the delegate calls, and the pop-up
// view's dismissal by Esc, clicks, deactivation and the cursor auto-hide.
#include "foundation/ZBEventMonitorCenter.h"
#include "kit/PopupPlacement.h"
#include "kit/ZBPopupView.h"
#include "kit/ZBPopupViewController.h"
#include "platform/NotificationCenter.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using PopupPlacement::place;

// The frame is first placed above the anchor, then flipped, moved or cut to suit the bounds. Only
// the difference is floored, not the anchor: 500.7 - 50.5 = 450.2 gives 450, where flooring the
// anchor first would give 449.
TEST(PopupPlacement, FrameFromTheAnchorKeptInsideTheBounds)
{
    const QRectF screen(0, 0, 1920, 1080);
    const QRectF second(1920, 0, 1280, 1024);   // a second screen right of the first
    // Some cases worked out: at the right edge 1900 - 60 = 1840 would end at 1960, so x moves back
    // to 1920 - 120 = 1800. On the second screen 1930 - 50 = 1880 lies left of its edge and
    // becomes 1920. Without bounds, 50 - 50.5 = -0.5 floors to -1 and stays there.
    struct Case {
        const char *name;
        QPointF anchor;
        QSizeF size;
        bool alignLeft;
        QRectF bounds;
        QRectF frame;
        // True when the frame hangs below the anchor. At y 30 a height of 80 does not fit above,
        // so the top edge becomes 30.
        bool downward;
        // Set when the height was shortened because neither side has room. At y 700 there is 700
        // above and 380 below, so the frame keeps 700 above; at y 300 the 780 below wins. Width is
        // not cut: 2500 stays 2500 and starts at the left edge.
        bool cut;
    } cases[] = {
        {"centred above the anchor", {500.7, 600.2}, {101, 80}, false, screen, {450, 520, 101, 80}, false, false},
        {"aligned left", {500, 600}, {101, 80}, true, screen, {500, 520, 101, 80}, false, false},
        {"no bounds: nothing keeps it inside", {50, 600}, {101, 80}, false, QRectF(), {-1, 520, 101, 80}, false, false},
        {"left edge", {50, 600}, {101, 80}, false, screen, {0, 520, 101, 80}, false, false},
        {"right edge", {1900, 600}, {120, 80}, false, screen, {1800, 520, 120, 80}, false, false},
        {"left aligned at the right edge", {1880, 600}, {120, 80}, true, screen, {1800, 520, 120, 80}, false, false},
        {"top edge: opens downward", {500, 30}, {100, 80}, false, screen, {450, 30, 100, 80}, true, false},
        {"bottom edge: anchor below the area", {500, 1200}, {100, 80}, false, screen, {450, 1000, 100, 80}, false, false},
        {"second screen, its left edge", {1930, 500}, {100, 80}, false, second, {1920, 420, 100, 80}, false, false},
        {"second screen, its right edge", {3190, 500}, {100, 80}, false, second, {3100, 420, 100, 80}, false, false},
        {"taller than the room above and below: the larger room", {500, 700}, {100, 2000}, false, screen,
         {450, 0, 100, 700}, false, true},
        {"taller, more room below", {500, 300}, {100, 2000}, false, screen, {450, 300, 100, 780}, true, true},
        {"wider than the area", {500, 300}, {2500, 100}, false, screen, {0, 200, 2500, 100}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PopupPlacement::Result r = place(c.anchor, c.size, c.alignLeft, c.bounds);
        EXPECT_EQ(r.frame, c.frame);
        EXPECT_EQ(r.opensDownward, c.downward);
        EXPECT_EQ(r.cut, c.cut);
    }
}

// Logs both callbacks in one list, so the tests check their order as well as their number.
struct Recorder : ZBViewPopupHelperDelegate {
    QStringList calls;
    void viewPopupHelperWillViewShowed(ZBViewPopupHelper *, bool shown) override { calls << (shown ? "will 1" : "will 0"); }
    void viewPopupHelperDidViewShowed(ZBViewPopupHelper *, bool shown) override { calls << (shown ? "did 1" : "did 0"); }
};

// The helper is built from view.get(), so view must stay declared before it: members are
// initialised in declaration order. The view is also destroyed before the container, so a
// container that has become its parent does not delete it a second time.
struct HelperRig {
    HelperRig() : helper(view.get())
    {
        container.resize(800, 600);
        // The odd width makes half of it 50.5, so the rounding of the centre shows in the results.
        view->resize(101, 40);
        helper.setViewPopMenuContainer(&container);
        helper.setDelegate(&recorder);
    }
    FakeClock clock;
    QWidget container;
    std::unique_ptr<QWidget> view = std::make_unique<QWidget>();
    ZBViewPopupHelper helper;
    Recorder recorder;
};

// The steps rely on a show delay of 0.5 s and a hide delay of 0.1 s, driven by the fake clock.
// Each advance is chosen so that a restarted deadline and a kept one give different results.
TEST(ViewPopupHelper, DelayedShowsAndHides)
{
    HelperRig r;
    r.helper.showAtLocationInWindow({200.7, 300.2}, true);
    r.clock.advance(0.3);
    r.helper.showAtLocationInWindow({200.1, 300.9}, true);   // the same floored point: the deadline stands
    r.clock.advance(0.2);
    ASSERT_TRUE(r.helper.isShown());
    // The helper floors the anchor before placing: 200 - 50.5 = 149.5 gives 149, where 200.7 would
    // have given 150. Vertically 300 - 40 = 260.
    EXPECT_EQ(r.view->geometry(), QRect(149, 260, 101, 40));
    EXPECT_EQ(r.recorder.calls, (QStringList{"will 1", "did 1"}));

    // A delayed hide while a delayed hide is pending does not postpone it.
    r.helper.hide(true);
    r.clock.advance(0.06);
    r.helper.hide(true);
    // 0.11 s after the first hide but only 0.05 s after the second, so the view is hidden only if
    // the first deadline was kept.
    r.clock.advance(0.05);
    EXPECT_FALSE(r.helper.isShown());
    EXPECT_EQ(r.recorder.calls, (QStringList{"will 1", "did 1", "will 0", "did 0"}));

    // One pixel away restarts the wait at the new point.
    r.recorder.calls.clear();
    r.helper.showAtLocationInWindow({200, 300}, true);
    r.clock.advance(0.3);
    r.helper.showAtLocationInWindow({201, 300}, true);
    r.clock.advance(0.3);
    // By now 0.6 s have passed since the first request, but only 0.3 s since the one that replaced
    // it. The next 0.2 s complete its own wait.
    EXPECT_FALSE(r.helper.isShown());
    r.clock.advance(0.2);
    EXPECT_TRUE(r.helper.isShown());
    EXPECT_EQ(r.helper.locationInWindow(), QPointF(201, 300));

    // A show while shown moves it at once and cancels a pending hide; no delegate calls.
    r.recorder.calls.clear();
    r.helper.hide(true);
    r.helper.showAtLocationInWindow({400, 300}, true);
    EXPECT_EQ(r.view->x(), 349);   // floor(400 - 50.5)
    // Far longer than the hide delay, so a hide that had survived the show would have fired by
    // now.
    r.clock.advance(1);
    EXPECT_TRUE(r.helper.isShown());
    EXPECT_TRUE(r.recorder.calls.isEmpty());

    // A hide without delay while a hide is pending hides at once.
    r.helper.hide(true);
    r.helper.hide(false);
    EXPECT_FALSE(r.helper.isShown());
}

// A show that never happened needs no report: whether the hide is immediate or delayed, the
// pending show is dropped and the delegate hears nothing. Advancing 1 s passes both delays, so a
// leftover timer would be noticed.
TEST(ViewPopupHelper, HideCancelsAPendingShowWithoutDelegateCalls)
{
    for (bool delayedHide : {false, true}) {
        SCOPED_TRACE(delayedHide);
        HelperRig r;
        r.helper.showAtLocationInWindow({100, 100}, true);
        r.helper.hide(delayedHide);
        r.clock.advance(1);
        EXPECT_FALSE(r.helper.isShown());
        EXPECT_TRUE(r.recorder.calls.isEmpty());
    }
    // The pointer coming back cancels a pending hide, never a pending show.
    HelperRig r;
    r.helper.showAtLocationInWindow({100, 100}, true);
    // Called while only a show is pending, it must leave that one alone; the view still appears at
    // 0.5 s.
    r.helper.stopDelayHide();
    r.clock.advance(0.5);
    EXPECT_TRUE(r.helper.isShown());
    r.helper.hide(true);
    r.clock.advance(0.05);
    r.helper.stopDelayHide();
    r.clock.advance(1);
    EXPECT_TRUE(r.helper.isShown());
}

struct ShowRecorder : ZBPopupViewDelegate {
    QList<bool> calls;
    void popupView(ZBPopupView *, bool shown) override { calls << shown; }
};

struct PopupRig {
    PopupRig()
    {
        window.resize(800, 600);
        popup = new ZBPopupView;
        popup->resize(120, 60);
        popup->setViewPopMenuContainer(&window);
        popup->setPopupViewDelegate(&recorder);
        window.show();
    }
    // Deleting the pop-up in the destructor body, before the members go, means the window,
    // recorder and clock still exist while it shuts down. A deleted child also leaves its parent's
    // list, so the window does not delete it again.
    ~PopupRig() { delete popup; }
    FakeClock clock;
    QWidget window;
    ZBPopupView *popup;
    ShowRecorder recorder;
    // The hub is one shared object that outlives each test, so tests compare monitor counts with
    // an earlier value instead of a fixed number.
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
};

TEST(PopupView, EscAndTheCursorAutoHideHideAtOnceAndTheMonitorLastsWhileShown)
{
    PopupRig r;
    QApplication::processEvents();   // earlier removals purged
    const size_t monitorsBefore = r.hub.eventMonitors().size();
    r.popup->showAtLocationInWindow({400, 300}, false);
    EXPECT_TRUE(r.popup->isWatchingEvents());
    // Being shown costs exactly one monitor, and the last check of this test expects it to be gone
    // again.
    EXPECT_EQ(r.hub.eventMonitors().size(), monitorsBefore + 1);
    EXPECT_EQ(r.hub.eventMonitors().back()->eventMask(), 0x402u);
    EXPECT_FALSE(r.hub.dispatchEvent(Event::keyEvent(Event::KeyDown, Event::KeyA, "a")));
    EXPECT_TRUE(r.popup->isShown()) << "other keys pass on";
    EXPECT_TRUE(r.hub.dispatchEvent(Event::keyEvent(Event::KeyDown, Event::KeyEscape, "\x1b"))) << "Esc is swallowed";
    EXPECT_FALSE(r.popup->isShown());
    EXPECT_FALSE(r.popup->isWatchingEvents());
    EXPECT_EQ(r.recorder.calls, (QList<bool>{true, false}));

    // While the hub lets Esc through for a sheet, the pop-up does not see it.
    r.popup->showAtLocationInWindow({400, 300}, false);
    // Must be paired with the decrease below: the count lives in the shared hub, and an unbalanced
    // one would still hold for later tests.
    r.hub.increaseCountForIgnoreEscKey();
    EXPECT_FALSE(r.hub.dispatchEvent(Event::keyEvent(Event::KeyDown, Event::KeyEscape, "\x1b")));
    EXPECT_TRUE(r.popup->isShown());
    r.hub.decreaseCountForIgnoreEscKey();

    NotificationCenter::defaultCenter().postNotification("didAutoHideCursor");
    // The clock has not been advanced, so this hide runs without the usual delay.
    EXPECT_FALSE(r.popup->isShown());
    // ... and it cancels a pending show.
    r.popup->showAtLocationInWindow({400, 300}, true);
    NotificationCenter::defaultCenter().postNotification("didAutoHideCursor");
    r.clock.advance(1);
    EXPECT_FALSE(r.popup->isShown());
    QApplication::processEvents();   // the hub purges removed registrations on the next turn
    EXPECT_EQ(r.hub.eventMonitors().size(), monitorsBefore);
}

// Leaving starts the delayed hide and entering cancels it. The first pass returns after 0.05 s and
// then waits a full second; the second stays out and is hidden once exactly 0.1 s has gone by.
TEST(PopupView, PointerLeavingHidesUnlessItComesBackOrThePopupStays)
{
    PopupRig r;
    r.popup->showAtLocationInWindow({400, 300}, false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(r.popup, &leave);
    r.clock.advance(0.05);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(r.popup, &enter);
    r.clock.advance(1);
    EXPECT_TRUE(r.popup->isShown()) << "out and back within 0.1 s";
    QApplication::sendEvent(r.popup, &leave);
    r.clock.advance(0.1);
    EXPECT_FALSE(r.popup->isShown());

    // With this set, leaving starts no hide at all, so the view is still there after a second.
    r.popup->setStayWhenMouseLeave(true);
    r.popup->showAtLocationInWindow({400, 300}, false);
    QApplication::sendEvent(r.popup, &leave);
    r.clock.advance(1);
    EXPECT_TRUE(r.popup->isShown());
}

// The outside click closes the pop-up in both passes; only the dispatch result differs. Without
// stay it returns false and the click goes on to what lies beneath, with stay it returns true and
// goes no further.
TEST(PopupView, ClickOutsideHidesAndIsSwallowedOnlyByAPopupThatStays)
{
    for (bool stay : {false, true}) {
        SCOPED_TRACE(stay);
        PopupRig r;
        r.popup->setStayWhenMouseLeave(stay);
        r.popup->showAtLocationInWindow({400, 300}, false);
        // Asserted because the click points depend on it: 400 - 60 = 340 and 300 - 60 = 240, so
        // (350, 250) is inside and (100, 500) outside.
        ASSERT_EQ(r.popup->geometry(), QRect(340, 240, 120, 60));
        EXPECT_FALSE(r.hub.dispatchEvent(Event::mouseEvent(Event::LeftMouseDown, QPointF(350, 250))))
            << "a click inside reaches the rows";
        EXPECT_TRUE(r.popup->isShown());
        EXPECT_EQ(r.hub.dispatchEvent(Event::mouseEvent(Event::LeftMouseDown, QPointF(100, 500))), stay);
        EXPECT_FALSE(r.popup->isShown());
    }
}

TEST(PopupView, DeactivatingItsWindowHidesIt)
{
    PopupRig r;
    r.popup->showAtLocationInWindow({400, 300}, false);
    QEvent deactivate(QEvent::WindowDeactivate);
    // The event is sent to the container window and not to the pop-up, which has to notice it
    // there and hide without waiting.
    QApplication::sendEvent(&r.window, &deactivate);
    EXPECT_FALSE(r.popup->isShown());
}

TEST(PopupViewController, OwnsItsViewAndLoadsRegisteredInterfaces)
{
    QWidget parent;
    int loads = 0;
    // The loader counts its calls, which shows that constructing the controller and asking for its
    // view build just one view.
    ZBPopupViewController::registerInterface("TestPopup", [&] {
        ++loads;
        auto *v = new ZBPopupView;
        v->resize(50, 20);
        return v;
    });
    // QPointer turns null when its object is destroyed, so it can report the view's end after the
    // controller's scope.
    QPointer<ZBPopupView> view;
    {
        ZBPopupViewController controller("TestPopup", &parent);
        view = controller.popupView();
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(view->viewPopupHelper()->viewPopMenuContainer(), &parent);
        controller.showAtLocationInWindow({100, 100}, false);
        EXPECT_EQ(view->parentWidget(), &parent);
    }
    // The parent is still alive here, so it was the controller and not the parent widget that
    // deleted the view.
    EXPECT_TRUE(view.isNull());
    // A name nobody registered is no error: the controller still comes with a usable view, and
    // callers need no null check for that case.
    ZBPopupViewController plain("NoSuchLayout", &parent);
    EXPECT_NE(plain.popupView(), nullptr);
}

}  // namespace
