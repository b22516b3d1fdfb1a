/*
 * Checks how monitors registered with a mask are offered events, from the newest to the oldest,
 * until one returns true and swallows the event. Removal takes effect in two steps: a removed
 * monitor is skipped at once, but it leaves the list, and the mask shrinks, only when the event
 * loop runs. That is why the tests call spinLoop before they look at the list, the union of masks
 * or the platform monitor again. The first tests feed events straight into a local hub. The window
 * tests send key presses through Qt to the shared hub, so they must remove their monitors before
 * they end.
 */
#include "foundation/ZBEventMonitorCenter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {

Event keyDown(int keyCode, const QString &chars = QString())
{
    return Event::keyEvent(Event::KeyDown, keyCode, chars);
}

// Runs the purge that removeMonitor leaves for the next turn. Several passes give work that was
// queued during an earlier pass a chance to run too.
void spinLoop()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(ZBEventMonitorCenter, NewestFirstAndTheFirstTrueSwallows)
{
    ZBEventMonitorCenter hub;
    std::vector<QString> asked;
    // Captured by reference, so the same registration can change its answer between two
    // dispatches.
    bool newerSwallows = true;
    auto older = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [&](const Event &) {
        asked.push_back("older");
        return false;
    });
    auto newer = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [&](const Event &e) {
        asked.push_back("newer");
        return newerSwallows && e.keyCode() == Event::KeyEscape;
    });
    EXPECT_TRUE(hub.dispatchEvent(keyDown(Event::KeyEscape)));
    EXPECT_EQ(asked, std::vector<QString>{"newer"});
    asked.clear();
    newerSwallows = false;
    EXPECT_FALSE(hub.dispatchEvent(keyDown(Event::KeyEscape)));
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(asked, (std::vector<QString>{"newer", "older"}));
    asked.clear();
    // A key-up is outside both masks.
    EXPECT_FALSE(hub.dispatchEvent(Event::keyEvent(Event::KeyUp, Event::KeyEscape, QString())));
    EXPECT_TRUE(asked.empty());
}

TEST(ZBEventMonitorCenter, IgnoreEscCounterLetsOnlyEscThrough)
{
    ZBEventMonitorCenter hub;
    int asked = 0;
    // This handler swallows everything it is asked about, so a false from dispatchEvent means that
    // the event went past it.
    auto m = hub.addLocalMonitorForEventsMatchingMask(Event::AnyEventMask, [&](const Event &) {
        ++asked;
        return true;
    });
    hub.increaseCountForIgnoreEscKey();
    EXPECT_FALSE(hub.dispatchEvent(keyDown(Event::KeyEscape)));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(hub.dispatchEvent(keyDown(Event::KeyA, "a")));
    // Only the key-down of Esc is let through; its key-up still reaches the handler, which makes
    // two calls with the A key.
    EXPECT_TRUE(hub.dispatchEvent(Event::keyEvent(Event::KeyUp, Event::KeyEscape, QString())));
    EXPECT_EQ(asked, 2);
    // The counter goes from 1 to 0 to -1. Any value other than 0 lets Esc pass, so one more
    // increase is needed before the handler is asked again.
    hub.decreaseCountForIgnoreEscKey();
    hub.decreaseCountForIgnoreEscKey();   // without bounds: -1 still lets Esc through
    EXPECT_EQ(hub.ignoreEscKeyCount(), -1);
    EXPECT_FALSE(hub.dispatchEvent(keyDown(Event::KeyEscape)));
    hub.increaseCountForIgnoreEscKey();
    EXPECT_TRUE(hub.dispatchEvent(keyDown(Event::KeyEscape)));
}

TEST(ZBEventMonitorCenter, SelfRemovalDuringDispatchAndThePurgeOnTheNextTurn)
{
    ZBEventMonitorCenter hub;
    int selfCalls = 0, otherCalls = 0;
    // Registered first and therefore asked last, which shows that the dispatch goes on after the
    // newer handler has removed itself.
    auto other = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [&](const Event &) {
        ++otherCalls;
        return false;
    });
    // Declared ahead of the registration because the handler captures it by reference and needs
    // the finished handle when it is called.
    std::shared_ptr<ZBEventMonitor> self;
    self = hub.addLocalMonitorForEventsMatchingMask(Event::AnyEventMask, [&](const Event &) {
        ++selfCalls;
        hub.removeMonitor(self);
        // Registered during dispatch: not asked for this event.
        hub.addLocalMonitorForEventsMatchingMask(Event::LeftMouseDownMask, [](const Event &) { return true; });
        return false;
    });
    const EventTap::MonitorId root = hub.rootEventMonitor();
    EXPECT_EQ(hub.allEventMonitroMask(), Event::AnyEventMask);
    EXPECT_FALSE(hub.dispatchEvent(keyDown(Event::KeyA)));
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 1);
    EXPECT_FALSE(hub.dispatchEvent(keyDown(Event::KeyA)));
    EXPECT_EQ(selfCalls, 1) << "removed registrations are skipped before the purge";
    // The three are the key-down monitor, the removed one that still waits for the purge, and the
    // mouse monitor added during the first dispatch. A second call of the removed handler would
    // have added a fourth.
    EXPECT_EQ(hub.eventMonitors().size(), 3u);
    EXPECT_EQ(hub.allEventMonitroMask(), Event::AnyEventMask) << "the mask shrinks only on the next turn";
    spinLoop();
    EXPECT_EQ(hub.eventMonitors().size(), 2u);
    EXPECT_EQ(hub.allEventMonitroMask(), Event::KeyDownMask | Event::LeftMouseDownMask);
    EXPECT_NE(hub.rootEventMonitor(), root) << "reinstalled for the smaller mask";
}

TEST(ZBEventMonitorCenter, PlatformMonitorFollowsTheUnionOfMasks)
{
    ZBEventMonitorCenter hub;
    EXPECT_EQ(hub.rootEventMonitor(), 0u);
    // This mask must already contain key-down. Otherwise the next registration would widen the
    // union, and the check that the platform monitor stays the same would not hold.
    auto a = hub.addLocalMonitorForEventsMatchingMask(0x402, [](const Event &) { return false; });
    const EventTap::MonitorId first = hub.rootEventMonitor();
    EXPECT_NE(first, 0u);
    auto b = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [](const Event &) { return false; });
    EXPECT_EQ(hub.rootEventMonitor(), first) << "a covered mask does not reinstall";
    hub.removeMonitor(a);
    hub.removeMonitor(b);
    hub.removeMonitor(b);   // several purges: the later ones find nothing
    spinLoop();
    // With no registration left the union is 0 and so is the id, the same state as in a new hub.
    EXPECT_EQ(hub.allEventMonitroMask(), 0u);
    EXPECT_EQ(hub.rootEventMonitor(), 0u);
    EXPECT_TRUE(hub.eventMonitors().empty());
    auto c = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [](const Event &) { return false; });
    EXPECT_NE(hub.rootEventMonitor(), 0u);
    // A new installation gets an id of its own, so an id kept from before a removal does not match
    // a later monitor.
    EXPECT_NE(hub.rootEventMonitor(), first);
}

// Real key presses through a window: the hub sees each once, a swallowed
// key-down keeps a menu shortcut from firing, and a handler may remove
// itself and run a nested dialog.
class HubWithWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        action = window.menuBar()->addMenu("File")->addAction("Open");
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        QObject::connect(action, &QAction::triggered, [this] { ++shortcutFired; });
        window.show();
        window.activateWindow();
        // Shortcuts need an active window. A failed ASSERT in SetUp also keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QMainWindow window;
    // Owned by the menu and, through it, by the window, so the pointer is good for as long as the
    // window exists.
    QAction *action = nullptr;
    int shortcutFired = 0;
};

TEST_F(HubWithWindow, SwallowedKeyDownAlsoBlocksTheMenuShortcut)
{
    // This hub is shared by the whole process, while the handlers capture locals by reference. A
    // monitor left registered would be called with dangling references by a later test.
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(shortcutFired, 1) << "the shortcut works with nothing registered";

    std::vector<Event> seen;
    auto m = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [&](const Event &e) {
        seen.push_back(e);
        return true;
    });
    QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(shortcutFired, 1);
    // Asserted, because the lines below read the first element.
    ASSERT_EQ(seen.size(), 1u) << "each key press is offered once";
    EXPECT_EQ(seen[0].keyCode(), Event::KeyO);
    // Qt's Control modifier arrives in the hub's event as the command flag.
    EXPECT_TRUE(seen[0].hasModifier(Event::CommandFlag));
    EXPECT_EQ(seen[0].charactersIgnoringModifiers(), "o");

    // Esc passes while a panel raised the counter; the handler is not asked.
    hub.increaseCountForIgnoreEscKey();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    // The counter belongs to the shared hub, so each increase needs its decrease or Esc would stay
    // ignored in later tests.
    hub.decreaseCountForIgnoreEscKey();
    EXPECT_EQ(seen.size(), 1u);

    hub.removeMonitor(m);
    spinLoop();
    QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(shortcutFired, 2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(HubWithWindow, HandlerThatRemovesItselfAndRunsANestedDialog)
{
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    // The outer count belongs to the handler that opens the dialog, the inner one to the older
    // handler that is asked after it.
    int outerCalls = 0, innerCalls = 0, keysInDialog = 0;
    auto older = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [&](const Event &) {
        ++innerCalls;
        return false;
    });
    std::shared_ptr<ZBEventMonitor> self;
    self = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [&](const Event &) {
        ++outerCalls;
        // Removed before the dialog opens. Otherwise the key pressed inside the dialog would come
        // back to this handler and open another one.
        hub.removeMonitor(self);
        QDialog dialog(&window);
        // The timer can fire only once exec runs its loop, when the dialog has its window. Without
        // the accept at its end, exec would not return.
        QTimer::singleShot(0, &dialog, [&] {
            // Inside the nested loop the purge has run: the list changed under the outer dispatch.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_A);
            ++keysInDialog;
            dialog.accept();
        });
        dialog.exec();
        // False passes the outer key on to the older handler, although the list was purged in the
        // meantime.
        return false;
    });
    QTest::keyClick(window.windowHandle(), Qt::Key_B);
    spinLoop();
    EXPECT_EQ(outerCalls, 1);
    EXPECT_EQ(keysInDialog, 1);
    EXPECT_EQ(innerCalls, 2) << "asked inside the dialog, then for the outer key after the self-removal";
    // Removed and purged while the counters it captured still exist.
    hub.removeMonitor(older);
    spinLoop();
}
