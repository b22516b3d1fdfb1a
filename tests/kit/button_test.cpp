// The state-image button: which image each visual state shows (with the
// fall-backs), the pointer flags, tooltips, the light pulse and press-and-hold.
#include "foundation/ZBEventMonitorCenter.h"
#include "kit/ZBButton.h"
#include "support/FakeClock.h"
#include "support/KitTestResources.h"

#include <QAction>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace ButtonVisualState;

// One row: the images that exist, the button's condition, and the name of the image that must be
// drawn.
struct FallbackCase {
    const char *name;
    QStringList files;  // images present (lower-case names)
    bool careState;
    int state;
    bool enabled;
    bool mouseIn;
    bool mouseDown;
    const char *expected;  // image drawn, "" for none
};

TEST(Button, ImageFallbacks)
{
    // The rows walk down the fall-back chains. Disabled tries push, then roll, then plain; push
    // tries roll. With careState, a button that is on looks for its _on image first and then uses
    // the plain set. Note that a missing _on image for the normal state leads to the plain roll
    // image, not to plain normal.
    const FallbackCase cases[] = {
        {"on roll present", {"e_thumbbin", "e_thumbbin_roll", "e_thumbbin_on_roll"}, true, 1, true, true, false,
         "e_thumbbin_on_roll"},
        {"on roll falls back to plain roll", {"e_thumbbin", "e_thumbbin_roll"}, true, 1, true, true, false,
         "e_thumbbin_roll"},
        {"then to plain normal", {"e_thumbbin"}, true, 1, true, true, false, "e_thumbbin"},
        {"on normal present", {"e_thumbbin", "e_thumbbin_on"}, true, 1, true, false, false, "e_thumbbin_on"},
        {"on normal without _ON shows plain roll", {"e_thumbbin", "e_thumbbin_roll"}, true, 1, true, false, false,
         "e_thumbbin_roll"},
        {"on push falls back to plain push", {"e_thumbbin", "e_thumbbin_push"}, true, 1, true, true, true,
         "e_thumbbin_push"},
        {"on disabled falls back to plain disabled", {"e_thumbbin", "e_thumbbin_disable"}, true, 1, false, false,
         false, "e_thumbbin_disable"},
        {"state on without careState shows plain", {"e_thumbbin", "e_thumbbin_on"}, false, 1, true, false, false,
         "e_thumbbin"},
        {"disabled falls back to push", {"e_thumbbin", "e_thumbbin_push", "e_thumbbin_roll"}, false, 0, false, true,
         false, "e_thumbbin_push"},
        {"disabled then roll", {"e_thumbbin", "e_thumbbin_roll"}, false, 0, false, false, false, "e_thumbbin_roll"},
        {"disabled then plain", {"e_thumbbin"}, false, 0, false, false, false, "e_thumbbin"},
        {"push falls back to roll", {"e_thumbbin", "e_thumbbin_roll"}, false, 0, true, false, true, "e_thumbbin_roll"},
        {"push wins over roll", {"e_thumbbin", "e_thumbbin_roll", "e_thumbbin_push"}, false, 0, true, true, true,
         "e_thumbbin_push"},
        {"no plain image, nothing", {"e_thumbbin_on"}, false, 0, true, false, false, ""},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so an image registered for an earlier row cannot satisfy a
        // later one.
        KitTestResources resources;
        for (const QString &f : c.files)
            resources.addSolidImage(f);
        ZBButton button;
        // A QAbstractButton that is not checkable cannot be checked, so this comes before
        // setState.
        button.setCheckable(true);
        button.setImageName(QStringLiteral("E_THUMBBIN"));
        button.setCareState(c.careState);
        button.setState(c.state);
        button.setEnabled(c.enabled);
        if (c.mouseIn) {
            // A disabled button does not update its pointer flag, so the pointer enters while the
            // button is enabled. The flag outlasts the disabling that follows.
            button.setEnabled(true);
            button.mouseEntered();
            button.setEnabled(c.enabled);
        }
        if (c.mouseDown)
            QTest::mousePress(&button, Qt::LeftButton);
        const QImage shown = button.imageByState(button.currentVisualState());
        // Turns the picture back into the name it was registered under, so a failure names the
        // wrong image instead of comparing pixels.
        EXPECT_EQ(KitTestResources::nameOfImage(shown, c.files), QString::fromLatin1(c.expected));
        if (c.mouseDown)
            QTest::mouseRelease(&button, Qt::LeftButton);
    }
}

TEST(Button, LightImageAndUnsetName)
{
    KitTestResources resources;
    // The plain image is the only one there, so a fall-back from Light would be seen at once.
    resources.addSolidImage("bt_next");
    ZBButton button;
    EXPECT_TRUE(button.imageByState(Normal).isNull());  // no name: nothing to draw
    button.setImageName("BT_NEXT");
    EXPECT_TRUE(button.imageByState(Light).isNull());  // the light has no fall-back
    EXPECT_TRUE(button.imageByState_(7).isNull());
    EXPECT_FALSE(button.imageByState(Normal).isNull());
}

TEST(Button, DisabledButtonKeepsItsPointerFlag)
{
    ZBButton button;
    button.mouseEntered();
    button.setEnabled(false);
    // Ignored because the button is disabled. The flag stays set, which is why the button comes
    // back in its roll state when it is enabled again below.
    button.mouseExited();
    EXPECT_TRUE(button.isMouseIn());
    EXPECT_EQ(button.currentVisualState(), Disabled);
    button.setEnabled(true);
    EXPECT_EQ(button.currentVisualState(), Roll);
    // Clears the stale flag without needing an exit event.
    button.normalizeRollState();
    EXPECT_EQ(button.currentVisualState(), Normal);
    // Showing the button clears the pointer flags as well.
    button.mouseEntered();
    button.show();
    EXPECT_FALSE(button.isMouseIn());
}

TEST(Button, ToolTipsFollowTheState)
{
    ZBButton button;
    button.setCheckable(true);
    button.setToolTip("Both");
    // With careState off one tip serves both states, so switching on leaves it as it was.
    button.setState(1);
    EXPECT_EQ(button.toolTip(), "Both");

    button.setState(0);
    button.setCareState(true);
    // The first text is for the off state and the second for the on state.
    button.setToolTipForStateOff("Show", "Hide");
    EXPECT_EQ(button.toolTip(), "Show");
    int actions = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++actions; });
    button.resize(20, 20);
    // The click toggles the button from 0 to 1, and the tip must change with it, without another
    // call to set it.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button.state(), 1);
    EXPECT_EQ(button.toolTip(), "Hide");
    EXPECT_FALSE(button.isMouseDown());
}

TEST(Button, LightPulsesOncePerSecond)
{
    FakeClock clock;
    ZBButton button;
    button.setLight(true);
    // Nothing is lit until the first tick, although the pulse itself starts from 1.
    EXPECT_EQ(button.lightAlpha(), 0.0);
    // (time in 60ths of a second, alpha): 1 -> 0 over the first half second, back over the next.
    const std::pair<int, double> ticks[] = {{6, 0.8}, {15, 0.5}, {30, 0.0}, {36, 0.2}, {54, 0.8}, {66, 0.8}};
    int at = 0;
    for (auto [tick, alpha] : ticks) {
        // The table holds absolute times and the clock takes steps, so the previous tick is
        // subtracted.
        clock.advance((tick - at) / 60.0);
        at = tick;
        EXPECT_NEAR(button.lightAlpha(), alpha, 1e-6) << "tick " << tick;
    }
    button.setLight(false);
    EXPECT_EQ(button.lightAlpha(), 0.0);
    // Half a second more shows that the pulse has stopped and does not raise the alpha again.
    clock.advance(0.5);
    EXPECT_EQ(button.lightAlpha(), 0.0);
}

struct HoldRecorder : ZBButtonDelegate {
    QStringList log;
    void buttonMouseDown(ZBButton *) override { log << "down"; }
    void buttonMouseUp(ZBButton *) override { log << "up"; }
};

// Events go in through the window, as the window system delivers them, so
// the event-monitor hub sees them before any widget.
TEST(Button, PressAndHoldSwallowsEverythingAndSendsNoAction)
{
    // The held button covers x 10 to 49 and the other one 100 to 139, so a point at x 120 is over
    // the second button and x 60 is over neither.
    QWidget window;
    window.resize(200, 60);
    auto *hold = new ZBButton(&window);
    hold->setGeometry(10, 10, 40, 40);
    hold->setContinuous(true);
    auto *other = new ZBButton(&window);
    other->setGeometry(100, 10, 40, 40);
    HoldRecorder recorder;
    hold->setButtonDelegate(&recorder);
    // Three counters that must stay at 0 during the hold: both buttons' actions and the window's
    // shortcut.
    int holdActions = 0, otherActions = 0, shortcuts = 0;
    QObject::connect(hold, &QAbstractButton::clicked, [&] { ++holdActions; });
    QObject::connect(other, &QAbstractButton::clicked, [&] { ++otherActions; });
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow *w = window.windowHandle();

    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(recorder.log.join(','), "down");
    EXPECT_TRUE(hold->isMouseDown());
    QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(shortcuts, 0);
    // A click elsewhere during the hold, then the release outside the button.
    QTest::mouseMove(w, QPoint(120, 30));
    QTest::mouseClick(w, Qt::RightButton, {}, QPoint(120, 30));
    // The release lands on the other button, yet it ends the hold and is reported to the delegate
    // of the button that was pressed.
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(120, 30));
    EXPECT_EQ(recorder.log.join(','), "down,up");
    EXPECT_FALSE(hold->isMouseDown());
    EXPECT_EQ(holdActions, 0);
    EXPECT_EQ(otherActions, 0);

    // After the hold, the window's input is back to normal: the pointer's
    // moves reach the button under it, and clicks and shortcuts work.
    QTest::qWait(20);  // the hub purges the registration on the next turn
    other->setTrackingActiveInActiveApp(true);
    // The pointer was last over the other button. Moving to the gap first makes the next move a
    // real entry.
    QTest::mouseMove(w, QPoint(60, 30));
    QTest::mouseMove(w, QPoint(125, 35));
    EXPECT_TRUE(other->isMouseIn());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(120, 30), 300);
    EXPECT_EQ(otherActions, 1);
    QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(shortcuts, 1);
    // The ordinary click and shortcut after the hold must add nothing to the held button's log.
    EXPECT_EQ(recorder.log.join(','), "down,up");
}

}  // namespace
