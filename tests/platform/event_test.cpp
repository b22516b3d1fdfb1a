/*
 * Checks how Qt events become Event values and how a monitor on EventTap receives them. The key
 * test passes hand-built QKeyEvent objects straight to Event::fromQtEvent, so it needs no widget.
 * The mouse test goes the whole way: QTest clicks on a shown widget's QWindow, the tap calls the
 * monitor, and the monitor's record is compared with the click. EventTap is one shared instance,
 * so that test takes its monitor out again at the end.
 */
#include "platform/EventTap.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

TEST(Event, KeyTableFromQt)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        int type;
        int keyCode;
        QString ignoring;
        quint64 flags;
    };
    const quint64 arrow = Event::NumericPadFlag | Event::FunctionFlag;
    // Qt's Control is expected as CommandFlag and Qt's Meta as ControlFlag. The ignoring column
    // drops Control but keeps Shift: Control+A carries the text "\x01" yet gives "a", while
    // Shift+A gives "A". The keypad modifier also picks the key code, 87 for keypad 5 against 23
    // for the main row.
    const Case cases[] = {
        {Qt::Key_Escape, {}, "\x1b", Event::KeyDown, 53, "\x1b", 0},
        {Qt::Key_Left, {}, "", Event::KeyDown, 123, QString(QChar(0xF702)), arrow},
        {Qt::Key_Right, Qt::ControlModifier, "", Event::KeyDown, 124, QString(QChar(0xF703)), arrow | Event::CommandFlag},
        {Qt::Key_Up, Qt::ControlModifier, "", Event::KeyDown, 126, QString(QChar(0xF700)), arrow | Event::CommandFlag},
        {Qt::Key_Down, {}, "", Event::KeyDown, 125, QString(QChar(0xF701)), arrow},
        {Qt::Key_Backspace, {}, "\b", Event::KeyDown, 51, QString(QChar(0x7F)), 0},
        {Qt::Key_Delete, {}, "", Event::KeyDown, 117, QString(QChar(0xF728)), Event::FunctionFlag},
        {Qt::Key_Return, {}, "\r", Event::KeyDown, 36, "\r", 0},
        {Qt::Key_Space, {}, " ", Event::KeyDown, 49, " ", 0},
        {Qt::Key_Home, {}, "", Event::KeyDown, 115, QString(QChar(0xF729)), Event::FunctionFlag},
        {Qt::Key_PageDown, {}, "", Event::KeyDown, 121, QString(QChar(0xF72D)), Event::FunctionFlag},
        {Qt::Key_A, Qt::ControlModifier, "\x01", Event::KeyDown, 0, "a", Event::CommandFlag},
        {Qt::Key_A, Qt::ShiftModifier, "A", Event::KeyDown, 0, "A", Event::ShiftFlag},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", Event::KeyDown, 18, "!", Event::ShiftFlag},
        {Qt::Key_5, Qt::KeypadModifier, "5", Event::KeyDown, 87, "5", Event::NumericPadFlag},
        {Qt::Key_5, Qt::AltModifier | Qt::MetaModifier, "5", Event::KeyDown, 23, "5", Event::OptionFlag | Event::ControlFlag},
        {Qt::Key_Shift, {}, "", Event::FlagsChanged, 56, "", Event::ShiftFlag},   // Qt reports the state after the press
    };
    for (const Case &c : cases) {
        QKeyEvent qe(QEvent::KeyPress, c.key, c.mods, c.text);
        const Event e = Event::fromQtEvent(&qe, nullptr);
        EXPECT_EQ(e.type(), c.type) << c.key;
        EXPECT_EQ(e.keyCode(), c.keyCode) << c.key;
        EXPECT_EQ(e.charactersIgnoringModifiers(), c.ignoring) << c.key;
        EXPECT_EQ(e.modifierFlags(), c.flags) << c.key;
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, {}, "\x1b");
    EXPECT_EQ(Event::fromQtEvent(&up, nullptr).type(), Event::KeyUp);
    // 0x400 is 1 << 10, a single bit, and 0x300 is bits 8 and 9. The complement is taken at 64
    // bits, so the upper half is set too.
    EXPECT_EQ(Event::KeyDownMask, 0x400u);
    EXPECT_EQ(Event::AllButEnteredExitedMask, ~quint64(0x300));
}

TEST(EventTap, MouseEventsAtTheWindowStageOnceWithYUpLocationAndClickCount)
{
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // The native window exists only once the widget has been shown; before that windowHandle()
    // would be null.
    QWindow *window = widget.windowHandle();

    std::vector<Event> seen;
    bool swallow = false;
    EventTap &tap = EventTap::instance();
    const quint64 mask = Event::maskForType(Event::LeftMouseDown) | Event::maskForType(Event::LeftMouseUp);
    // The lambda captures by reference, so one monitor first only watches and later, when swallow
    // is set, holds events back.
    auto id = tap.addLocalMonitor(mask, [&](const Event &e) {
        seen.push_back(e);
        return swallow;
    });
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 30));
    ASSERT_EQ(seen.size(), 2u) << "press and release, each once";
    EXPECT_EQ(seen[0].type(), Event::LeftMouseDown);
    EXPECT_EQ(seen[1].type(), Event::LeftMouseUp);
    // The y axis is flipped against the widget height: 100 - 30 = 70, while x stays 20.
    EXPECT_EQ(seen[0].locationInWindow(), QPointF(20, 70));
    EXPECT_EQ(seen[0].window(), window);
    EXPECT_EQ(seen[0].windowWidget(), &widget);

    seen.clear();
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 30));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back().clickCount(), 2);

    // A swallowed press also takes Qt's double-click event with it.
    struct Probe : QObject {
        int dbl = 0;
        // Returning false lets the event go on to the widget, so the probe counts without changing
        // the outcome.
        bool eventFilter(QObject *, QEvent *e) override
        {
            dbl += e->type() == QEvent::MouseButtonDblClick;
            return false;
        }
    } probe;
    widget.installEventFilter(&probe);
    swallow = true;
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_EQ(probe.dbl, 0);
    // The monitor refers to seen and swallow, which end with this test, while the tap lives on.
    tap.removeMonitor(id);
    EXPECT_EQ(tap.monitorCount(), 0);
}
