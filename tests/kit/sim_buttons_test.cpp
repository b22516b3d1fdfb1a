// The simulated buttons: the click state machine (one action exactly when the
// left button is released inside), the custom button's background fall-backs
// and title colours, the check button's images and width.
#include "kit/KitLabels.h"
#include "kit/ZBNormalCheckButton.h"
#include "kit/ZBNormalCustomButton.h"
#include "support/KitTestResources.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace ButtonVisualState;

// A move reports no button of its own, only those held, while press and release name the left one.
// held is the state after the event, so a release passes Qt::NoButton. Positions are local to the
// widget, and sendEvent returns only after the handlers have run.
void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Counts the hover reports, which a disabled button must not send.
struct Delegate : ZBSimButtonBaseDelegate {
    int entered = 0, exited = 0;
    void simButtonBaseMouseEntered(ZBSimButtonBase *) override { ++entered; }
    void simButtonBaseMouseExited(ZBSimButtonBase *) override { ++exited; }
};

// Each case runs hover, press, drags and release in that order on a fresh button, reading the
// visual state just before and just after the release. The position of the release decides: going
// out and in twice still sends one action, while a release outside sends none.
TEST(SimButton, ClickStateMachine)
{
    // The button is 40 by 20, so (80, 10) misses it while still lying on the 200 by 40 host.
    const QPointF in(10, 10), out(80, 10);
    struct Case {
        const char *name;
        bool enabled;
        bool hover;                // the pointer entered before the press
        bool press;
        QList<QPointF> drags;      // points the pointer is dragged through while held
        QPointF release;
        // Read after the drags, so it also shows that the pushed look stays while the pointer is
        // dragged outside.
        int pressedState;          // visual state while held
        // Roll if the pointer is known to be inside, otherwise Normal. A press without a hover
        // report therefore ends in Normal although it was released inside.
        int afterState;            // visual state after the release
        int actions;
    };
    const Case cases[] = {
        {"click", true, true, true, {}, in, Push, Roll, 1},
        {"press without hover report", true, false, true, {}, in, Push, Normal, 1},
        {"drag out, release outside", true, true, true, {out}, out, Push, Normal, 0},
        {"drag out and back in", true, true, true, {out, in, out, in}, in, Push, Roll, 1},
        {"release outside without drags", true, true, true, {}, out, Push, Normal, 0},
        {"disabled ignores the click", false, true, true, {}, in, Disabled, Disabled, 0},
        {"disabled ignores hover", false, true, false, {}, in, Disabled, Disabled, 0},
        {"hover only", true, true, false, {}, in, Roll, Roll, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(200, 40);
        auto *button = new ZBSimButtonBase(&host);
        button->setGeometry(0, 0, 40, 20);
        Delegate delegate;
        button->setButtonDelegate(&delegate);
        int actions = 0;
        button->setAction([&](ZBSimButtonBase *sender) {
            EXPECT_EQ(sender, button);
            ++actions;
        });
        button->setEnabled(c.enabled);
        host.show();
        if (c.hover)
            button->mouseEntered();
        // The hover report depends on the enabled flag, so setEnabled() has to come before
        // mouseEntered().
        EXPECT_EQ(delegate.entered, c.hover && c.enabled ? 1 : 0);
        if (c.press) {
            sendMouse(button, QEvent::MouseButtonPress, in, Qt::LeftButton);
            for (const QPointF &p : c.drags)
                sendMouse(button, QEvent::MouseMove, p, Qt::LeftButton);
        }
        EXPECT_EQ(button->visualState(), c.pressedState);
        if (c.press)
            sendMouse(button, QEvent::MouseButtonRelease, c.release, Qt::NoButton);
        EXPECT_EQ(button->visualState(), c.afterState);
        EXPECT_EQ(actions, c.actions);
        // The press must be forgotten whatever the outcome, even after a release outside that sent
        // nothing.
        EXPECT_FALSE(button->isMouseDown());
    }
}

// The On flag is added only when three things meet: the caller asks for it, careState is set and
// the state is on. visualState() leaves it out even then, so code that draws the On look must use
// visualStateWithCheckOnState().
TEST(SimButton, StateOnFlagAndTargetRules)
{
    ZBSimButtonBase button;
    button.setState(1);
    EXPECT_EQ(button.visualStateWithCheckOnState(true), Normal) << "no On look without careState";
    button.setCareState(true);
    EXPECT_EQ(button.visualStateWithCheckOnState(true), OnFlag | Normal);
    EXPECT_EQ(button.visualState(), Normal);
    button.setEnabled(false);
    EXPECT_EQ(button.visualStateWithCheckOnState(true), OnFlag | Disabled);

    // The target is not owned: once it is gone nothing is sent.
    int sent = 0;
    auto target = std::make_unique<QObject>();
    button.setTarget(target.get());
    ZBSimButtonBase::Action action = [&](ZBSimButtonBase *) { ++sent; };
    EXPECT_TRUE(button.sendAction(action, button.target()));
    target.reset();
    // The action itself is still callable, so the refusal comes from the destroyed target, which
    // the button must not keep alive or use.
    EXPECT_FALSE(button.sendAction(action, button.target()));
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(button.sendAction(nullptr, nullptr));

    // A disabled button keeps its pointer flag; normalizeRollState clears it.
    button.setEnabled(true);
    button.mouseEntered();
    button.setEnabled(false);
    // The exit is ignored because the button is disabled, so isMouseIn() goes stale. Without
    // normalizeRollState() the button could look hovered once enabled again.
    button.mouseExited();
    EXPECT_TRUE(button.isMouseIn());
    button.normalizeRollState();
    EXPECT_FALSE(button.isMouseIn());
}

// The handler deletes its sender in the middle of the release event. After sending the action the
// button must therefore not touch its own members unless it knows it still exists.
TEST(SimButton, ActionHandlerMayDestroyTheButton)
{
    QWidget host;
    auto *button = new ZBSimButtonBase(&host);
    button->setGeometry(0, 0, 40, 20);
    button->setAction([](ZBSimButtonBase *sender) { delete sender; });
    QPointer<ZBSimButtonBase> alive(button);
    host.show();
    sendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::NoButton);
    // The raw pointer is dangling from here on; only the QPointer may be asked. The host no longer
    // lists the child, so it is not deleted twice.
    EXPECT_TRUE(alive.isNull());
}

// Checks the two static rules that the image search is built on: the name for a state, and the
// state to try next when that image is missing. Following the fallbacks from On Disabled gives
// Disabled, Push, Normal and then -1, which ends the search.
TEST(NormalCustomButton, BackgroundNamesAndFallbacks)
{
    struct Case {
        int state;
        const char *name;
        // The next state to try, or -1 when none is left. On Normal goes to Roll and not to
        // Normal, which is why a button that is on can show the roll image.
        int fallback;
    } cases[] = {
        {Normal, "BT_DLG", -1},           {Roll, "BT_DLGR", Normal},
        {Push, "BT_DLGP", Normal},        {Disabled, "BT_DLGD", Push},
        {OnFlag | Normal, "BT_DLG_on", Roll}, {OnFlag | Roll, "BT_DLG_onR", Roll},
        {OnFlag | Push, "BT_DLG_onP", Push},  {OnFlag | Disabled, "BT_DLG_onD", Disabled},
        {4, "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // An empty name marks the state outside the table, for which only the fallback is checked.
        if (*c.name) {
            EXPECT_EQ(ZBNormalCustomButton::backgroundImageName("BT_DLG", c.state), c.name);
        }
        EXPECT_EQ(ZBNormalCustomButton::backgroundFallbackState(c.state), c.fallback);
    }
}

// Runs the fallback chain against real sets of files. With only bt_dlg and bt_dlgr, an on button
// finds no _on image, moves to Roll and shows bt_dlgr; with bt_dlg alone it goes one step further
// to Normal.
TEST(NormalCustomButton, BackgroundShownPerStateWithMissingImages)
{
    struct Case {
        const char *name;
        QStringList files;
        bool careState;
        int state;
        bool enabled;
        bool roll;
        bool push;
        const char *expected;
    } cases[] = {
        {"push without P shows normal, not roll", {"bt_dlg", "bt_dlgr"}, false, 0, true, true, true, "bt_dlg"},
        {"push with P", {"bt_dlg", "bt_dlgr", "bt_dlgp"}, false, 0, true, true, true, "bt_dlgp"},
        {"disabled falls back to push", {"bt_dlg", "bt_dlgp"}, false, 0, false, false, false, "bt_dlgp"},
        {"on looks for _on first", {"bt_dlg", "bt_dlgr", "bt_dlg_on"}, true, 1, true, false, false, "bt_dlg_on"},
        {"on without _on shows plain roll", {"bt_dlg", "bt_dlgr"}, true, 1, true, false, false, "bt_dlgr"},
        {"then plain normal", {"bt_dlg"}, true, 1, true, false, false, "bt_dlg"},
        {"on roll", {"bt_dlg", "bt_dlg_onr"}, true, 1, true, true, false, "bt_dlg_onr"},
        {"no images, nothing", {}, false, 0, true, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because a leftover image from an earlier one could satisfy a
        // search that is meant to fall back.
        KitTestResources resources;
        for (const QString &f : c.files)
            resources.addSolidImage(f, QSize(30, 30));
        QWidget host;
        auto *button = new ZBNormalCustomButton(&host);
        button->setGeometry(0, 0, 60, 24);
        button->setCareState(c.careState);
        button->setState(c.state);
        button->setEnabled(c.enabled);
        host.show();
        if (c.roll)
            button->mouseEntered();
        if (c.push)
            sendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
        // Asked for while the button is still held in the push cases; after the release the state
        // would no longer be Push.
        const ZBNineSliceImageRepPtr rep = button->imageByState(button->visualStateWithCheckOnState(true));
        // A null rep stands for no image found at any step; it becomes a null QImage, expected to
        // match the empty name.
        EXPECT_EQ(KitTestResources::nameOfImage(rep ? rep->nineSliceImage() : QImage(), c.files),
                  QString::fromLatin1(c.expected));
        if (c.push)
            sendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::NoButton);
    }
}

TEST(NormalCustomButton, CacheKeepsFoundImagesOnlyAndTheSameNameKeepsItsCaps)
{
    KitTestResources resources;
    resources.addSolidImage("bt_dlg", QSize(30, 30));
    ZBNormalCustomButton button;
    EXPECT_FALSE(button.imageByState(Push) == nullptr) << "push falls back to normal";
    // A state beyond the known ones finds no image and does not fall back to one, although the
    // normal image is there.
    EXPECT_EQ(button.imageByState(OnFlag | (Disabled + 4)), nullptr);
    // A miss is not cached: an image that appears later is found.
    button.setBkgrdImageName("BT_Late", QPointF(4, 4), QPointF(4, 4));
    // This first search fails and must leave nothing behind, or the image added on the next line
    // would stay hidden by a remembered miss. The file is lower case although the button was given
    // BT_Late.
    EXPECT_EQ(button.imageByState(Normal), nullptr);
    resources.addSolidImage("bt_late", QSize(30, 30));
    const ZBNineSliceImageRepPtr late = button.imageByState(Normal);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->nineSliceSizeLeftTop(), QPointF(4, 4));
    // The same name with other caps changes nothing (the cached record stays).
    button.setBkgrdImageName("BT_Late", QPointF(9, 9), QPointF(9, 9));
    EXPECT_EQ(button.bkgrdImageSliceSizeLeftTop(), QPointF(4, 4));
    // The very same object, not just an equal one, which shows that the second call did not drop
    // the cache.
    EXPECT_EQ(button.imageByState(Normal), late);
}

// Red is set for Normal, green for Roll and blue for On. The steps walk through the states, and
// each one shows either its own colour or the fallback for a state that has none.
TEST(NormalCustomButton, TitleColourFallbacks)
{
    QWidget host;
    auto *button = new ZBNormalCustomButton(&host);
    button->resize(80, 24);
    // Markup in the title must show up as typed, so the label has to be plain text and not guess
    // the format.
    button->setTitle("OK <b>now</b>");
    EXPECT_EQ(button->textButtonTitle()->textFormat(), Qt::PlainText);
    const QColor red(200, 0, 0), green(0, 200, 0), blue(0, 0, 200);
    button->setTitleColor(red);
    button->setTitleColor(green, Roll);
    button->setTitleColorForStateOn(blue);
    host.show();
    // Reads the label again on every call, so each check sees the colour after the step just
    // before it.
    auto shown = [&] { return KitLabels::color(button->textButtonTitle()); };
    EXPECT_EQ(shown(), red);
    button->mouseEntered();
    EXPECT_EQ(shown(), green);
    sendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    EXPECT_EQ(shown(), red) << "push has no colour of its own: the normal one";
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::NoButton);
    button->setCareState(true);
    button->setState(1);
    // The pointer is still inside after the release, so the button is on and hovered at once; blue
    // wins over the green of Roll.
    EXPECT_EQ(shown(), blue);
    button->setEnabled(false);
    EXPECT_EQ(shown(), KitLabels::disabledControlTextColor()) << "On Disabled has no colour: the platform's";
}

// The image depends on the stored check state and on the visual state passed in. careState is off
// throughout, and checked buttons still get their own images, unlike the On look of the base
// button.
TEST(NormalCheckButton, ImagesFollowTheCheckStateWhateverCareState)
{
    KitTestResources resources;
    const QStringList files{"icon_chck", "icon_chck_on", "icon_chck_roll", "icon_chck_on_disable"};
    for (const QString &f : files)
        resources.addSolidImage(f, QSize(16, 16));
    ZBNormalCheckButton button;
    EXPECT_TRUE(button.imageByState(Normal).isNull()) << "no image name, no image";
    button.setImageName("icon_chck");
    struct Case {
        int check;
        int visual;
        const char *expected;
    } cases[] = {
        {0, Normal, "icon_chck"},    {0, Roll, "icon_chck_roll"}, {0, Push, "icon_chck_roll"},
        {0, Disabled, "icon_chck_roll"}, {1, Normal, "icon_chck_on"}, {1, Roll, "icon_chck_roll"},
        {1, Disabled, "icon_chck_on_disable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.check) + "/" + std::to_string(c.visual));
        button.setCareState(false);
        button.setState(c.check);
        EXPECT_EQ(button.state(), c.check);
        EXPECT_EQ(KitTestResources::nameOfImage(button.imageByState(c.visual), files), c.expected);
    }
}

TEST(NormalCheckButton, WidthFitsTheTitle)
{
    // Title position plus text width, rounded, plus 9: 60.4 gives 60 + 9 = 69 and 60.5 gives 61 +
    // 9 = 70. Rounding up instead would already give 70 for the first.
    EXPECT_EQ(ZBNormalCheckButton::buttonWidthForTitle(20, 40.4), 69);
    EXPECT_EQ(ZBNormalCheckButton::buttonWidthForTitle(20, 40.5), 70);
    EXPECT_EQ(ZBNormalCheckButton::buttonWidthForTitle(0, 0), 9);

    ZBNormalCheckButton button;
    button.resize(10, 22);
    // The title has to be placed before setTitle(), because the new width is worked out from its x
    // position.
    button.textButtonTitle()->move(20, 0);
    button.setTitle("Show file information");
    // Measured with the label's own font, so the expected width holds whatever font the platform
    // supplies.
    const qreal w = QFontMetricsF(button.textButtonTitle()->font()).horizontalAdvance("Show file information");
    EXPECT_EQ(button.width(), ZBNormalCheckButton::buttonWidthForTitle(20, w));
    EXPECT_EQ(button.height(), 22);
    EXPECT_GE(button.textButtonTitle()->geometry().right(), 20 + int(w)) << "the whole title is visible";
    // The image sits a point above the middle (measured upwards), at the margin.
    EXPECT_EQ(button.imageRect(QSizeF(16, 16)), QRectF(15, 2, 16, 16));
}

TEST(NormalCheckButton, DisabledTitleAndClickLeavesTheStateToTheHandler)
{
    QWidget host;
    auto *button = new ZBNormalCheckButton(&host);
    button->resize(120, 22);
    // Remembered before disabling, so the last check compares with the real starting colour and
    // not with a fixed one.
    const QColor normal = KitLabels::color(button->textButtonTitle());
    int clicks = 0;
    button->setAction([&](ZBSimButtonBase *) { ++clicks; });
    host.show();
    sendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    // Changing the check is up to the action handler, which has to call setState() itself; this
    // one only counts, so the state stays 0.
    EXPECT_EQ(button->state(), 0) << "the button does not toggle itself";
    button->setEnabled(false);
    EXPECT_EQ(KitLabels::color(button->textButtonTitle()), KitLabels::disabledControlTextColor());
    button->setEnabled(true);
    EXPECT_EQ(KitLabels::color(button->textButtonTitle()), normal);
}

}  // namespace
