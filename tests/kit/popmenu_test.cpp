// The pop-up menu: the frame and row arithmetic, rows rebuilt from the data
// source on every show, the delegate's enabled and checked rows, the icons by
// state, keyboard choice through the event hub and scrolling rows that do not fit.
#include "foundation/ZBEventMonitorCenter.h"
#include "kit/KitLabels.h"
#include "kit/PopMenuLayout.h"
#include "kit/ZBPopMenuItemView.h"
#include "kit/ZBPopMenuViewController.h"
#include "support/FakeClock.h"
#include "support/KitTestResources.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using namespace ButtonVisualState;

// Every case goes through layout() and is compared with figures worked out by hand, so a changed
// margin or rounding rule fails here. Rows stack from y 0 inside the container, and the menu adds
// the margins around it. The first case is 8 + 24 + 26 + 20 = 78 high and 5 + 100 + 5 = 110 wide.
TEST(PopMenuLayout, FramesOfTheMenuAndItsRows)
{
    // Margins written as points: left 5 and top 8, then right 5 and bottom 20. An empty menu
    // therefore still measures 10 by 28.
    const QPointF lt(5, 8), rb(5, 20);
    struct Case {
        const char *name;
        QList<PopMenuLayout::Row> rows;
        QPointF leftTop, rightBottom;
        // Least width of the whole menu, margins included: 150 leaves 150 - 5 - 5 = 140 for the
        // rows, although the widest asks for 100.
        double minWidth;
        // width is raised to an even number, contentWidth is not. A row of 97 needs 107, which
        // becomes 108 while the container stays at 97; a least width of 33 becomes 34 and leaves
        // 23 for the content.
        double width, height, contentWidth;
        QList<QRectF> rowFrames;   // in the container, from the top
    } cases[] = {
        {"two rows",
         {{24, PopMenuLayout::itemWidthToFit(51.3, 0)}, {26, PopMenuLayout::itemWidthToFit(80.2, 0)}},
         lt, rb, 0, 110, 78, 100, {QRectF(0, 0, 100, 24), QRectF(0, 24, 100, 26)}},
        {"odd sum made even, container kept", {{20, 97}}, QPointF(5, 8), QPointF(5, 8), 0, 108, 36, 97,
         {QRectF(0, 0, 97, 20)}},
        {"least width widens the rows", {{20, 100}, {20, 60}}, lt, rb, 150, 150, 68, 140,
         {QRectF(0, 0, 140, 20), QRectF(0, 20, 140, 20)}},
        {"empty menu", {}, lt, rb, 0, 10, 28, 0, {}},
        {"empty menu with an odd least width", {}, lt, rb, 33, 34, 28, 23, {}},
    };
    // The text width gets 10 added before rounding, then the icon width and 10 more: 51.3 + 10
    // rounds to 61, and 61 + 0 + 10 = 71.
    EXPECT_EQ(PopMenuLayout::itemWidthToFit(51.3, 0), 71);
    EXPECT_EQ(PopMenuLayout::itemWidthToFit(80.2, 0), 100);
    EXPECT_EQ(PopMenuLayout::itemWidthToFit(40.5, 16), 77);   // round(50.5) + 16 + 10
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PopMenuLayout::Result r = PopMenuLayout::layout(c.rows, c.leftTop, c.rightBottom, c.minWidth);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.contentWidth, c.contentWidth);
        EXPECT_EQ(r.container.topLeft(), QPointF(c.leftTop.x(), c.leftTop.y())) << "at the left-top margin";
        // The container holds the rows without the margins, so its height is their plain sum, 50
        // in the first case.
        EXPECT_EQ(r.container.height(), r.totalRowHeight);
        EXPECT_EQ(r.rows, c.rowFrames);
    }
}

// A data source and delegate over a list of titles.
struct Menu : ZBPopMenuViewDataSource, ZBPopMenuViewDelegate {
    // Tests change these fields between shows. The overrides read them at the moment of the call,
    // so the menu sees a change the next time it asks.
    QStringList titles{"Mail", "Print", "Desktop"};
    QString icon;                       // base name of every row's plain icon, empty: none
    QString checkIcon;
    // When false, both icon questions get a null string, even while icon or checkIcon holds a
    // name.
    bool answerIcons = true;
    QList<int> disabled;
    QList<int> checked;
    // Row indexes in order of arrival; a click delivered twice would leave two entries.
    QList<int> clicks;
    QList<bool> shows;

    unsigned numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &parent) override
    {
        // The menu is flat: rows are asked for at the top level, where the parent is an invalid
        // QVariant.
        EXPECT_FALSE(parent.isValid());
        return unsigned(titles.size());
    }
    // A row's represented object is simply its index. The other callbacks get it back and call
    // toInt(), which ties titles, disabled, checked and clicks to the same row.
    QVariant popMenuView(ZBPopMenuView *, const QVariant &, unsigned index) override { return int(index); }
    QString popMenuView(ZBPopMenuView *, const QVariant &object) override { return titles.value(object.toInt()); }
    QString popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *, const QVariant &,
                                                                  bool check) override
    {
        return answerIcons ? (check ? checkIcon : icon) : QString();
    }
    void popMenuViewItemClicked(ZBPopMenuView *, const QVariant &object, const QVariant &) override
    {
        clicks << object.toInt();
    }
    void popMenuView(ZBPopMenuView *, bool shown) override { shows << shown; }
    bool popMenuViewItemChecked(ZBPopMenuView *, const QVariant &o, const QVariant &) override
    {
        return checked.contains(o.toInt());
    }
    bool popMenuViewItemEnabled(ZBPopMenuView *, const QVariant &o, const QVariant &) override
    {
        return !disabled.contains(o.toInt());
    }
};

// Members are destroyed in reverse order, so the controller goes first, while the menu and window
// it was given still exist. Keep that order when adding fields.
struct MenuRig {
    MenuRig(QSize windowSize = QSize(600, 400))
    {
        window.resize(windowSize);
        controller = ZBPopMenuViewController::popMenuViewControllerWithDataSource(&menu, &menu, &window);
        window.show();
    }
    ZBPopMenuView *view() const { return controller->popMenuView(); }
    // Rows are rebuilt on every show, so fetch the row again after each one instead of keeping the
    // pointer. The index must lie inside the list.
    ZBPopMenuItemView *row(int i) const { return view()->viewItems().at(i)->view(); }
    // Sends a key press through the shared hub. True means the key was swallowed, false that it
    // goes on.
    bool key(int keyCode)
    {
        return ZBEventMonitorCenter::eventMonitorCenter().dispatchEvent(Event::keyEvent(Event::KeyDown, keyCode, ""));
    }
    FakeClock clock;
    QWidget window;
    Menu menu;
    std::unique_ptr<ZBPopMenuViewController> controller;
};

TEST(PopMenu, RowsAreRebuiltOnEveryShowAndTheMenuSitsOnItsAnchor)
{
    MenuRig r;
    r.controller->showAtLocationInWindow({300, 300}, false);
    ASSERT_EQ(r.view()->viewItems().size(), 3);
    EXPECT_EQ(r.row(1)->txtItemTitle()->text(), "Print");
    EXPECT_EQ(r.menu.shows, QList<bool>{true});
    // A copy, so the first width can still be compared after the second show has resized the view.
    const QRect frame = r.view()->geometry();
    // QRect::bottom() is top + height - 1, hence the + 1. With a height of 100 the top edge lies
    // at y 200.
    EXPECT_EQ(frame.bottom() + 1, 300) << "the menu opens upward from the anchor";
    EXPECT_EQ(frame.x(), 300 - frame.width() / 2) << "centred on the anchor";
    // An even width keeps width / 2 exact, so centring loses no half pixel.
    EXPECT_EQ(frame.width() % 2, 0);
    EXPECT_EQ(frame.height(), 8 + 20 + 3 * 24);
    EXPECT_EQ(r.view()->itemContainerView()->mapTo(r.view(), QPoint(0, 0)), QPoint(5, 8));

    r.controller->hide(false);
    EXPECT_EQ(r.menu.shows, (QList<bool>{true, false}));
    // The titles change while the menu is hidden and nothing tells it so; only asking the data
    // source again on the next show can bring up the new row.
    r.menu.titles = QStringList{"Only one, much longer than the others"};
    r.controller->showAtLocationInWindow({300, 300}, false);
    ASSERT_EQ(r.view()->viewItems().size(), 1);
    EXPECT_EQ(r.row(0)->txtItemTitle()->text(), r.menu.titles[0]);
    EXPECT_GT(r.view()->width(), frame.width());
    EXPECT_EQ(r.view()->x(), 300 - r.view()->width() / 2) << "re-centred for its new width";
}

// The disabled state changes the look but does not filter the click: press and release still reach
// the delegate with index 1. A delegate that must not act on disabled rows has to check that
// itself.
TEST(PopMenu, DisabledRowLooksDisabledAndStillSendsItsClick)
{
    KitTestResources resources;
    for (const char *name : {"icon_x", "icon_xd"})
        resources.addSolidImage(name, QSize(16, 16));
    MenuRig r;
    r.menu.icon = "icon_x";
    r.menu.disabled = {1};
    r.controller->showAtLocationInWindow({300, 300}, false);
    ZBPopMenuItemView *row = r.row(1);
    EXPECT_EQ(row->drawnState(), Disabled);
    EXPECT_EQ(row->bkColorByState(Disabled).alpha(), 0);
    EXPECT_EQ(KitLabels::color(row->txtItemTitle()), KitLabels::disabledControlTextColor());
    EXPECT_EQ(KitTestResources::nameOfImage(row->imageByState(Disabled, false), {"icon_x", "icon_xd"}), "icon_xd");
    // Both events go straight to the row, past the hub, and both positions lie inside it, which
    // makes a complete click.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
    EXPECT_EQ(r.menu.clicks, QList<int>{1});
    // The enabled rows keep the normal title colour.
    EXPECT_NE(KitLabels::color(r.row(0)->txtItemTitle()), KitLabels::disabledControlTextColor());
}

// Variants are found by suffix: P for Push, R for Roll, d for Disabled. Roll without its file
// falls back to the plain icon, while Push and Disabled give a null image. icon_a has only the P
// file and icon_b only the R file, so Roll and Push are each seen with and without their own.
TEST(PopMenu, IconsByStateAndTheIconColumn)
{
    KitTestResources resources;
    const QStringList files{"icon_a", "icon_ap", "icon_b", "icon_br", "icon_chk"};
    for (const QString &f : files)
        resources.addSolidImage(f, QSize(18, 16));
    MenuRig r;
    r.menu.icon = "icon_a";
    r.controller->showAtLocationInWindow({300, 300}, false);
    ZBPopMenuItemView *row = r.row(0);
    EXPECT_EQ(KitTestResources::nameOfImage(row->imageByState(Roll, false), files), "icon_a") << "no R: the plain icon";
    EXPECT_EQ(KitTestResources::nameOfImage(row->imageByState(Push, false), files), "icon_ap");
    EXPECT_TRUE(row->imageByState(Disabled, false).isNull()) << "no d: no icon";
    EXPECT_EQ(row->buttonIconWidth(), 18);
    EXPECT_EQ(row->txtItemTitle()->x(), 28) << "icon column: icon width + 10";

    r.controller->hide(false);
    r.menu.icon = "icon_b";
    r.controller->showAtLocationInWindow({300, 300}, false);
    EXPECT_EQ(KitTestResources::nameOfImage(r.row(0)->imageByState(Roll, false), files), "icon_br");
    EXPECT_TRUE(r.row(0)->imageByState(Push, false).isNull()) << "no P: nothing while pressed";

    // A check mark named by the data source sets the column; the delegate says which rows show it.
    r.controller->hide(false);
    r.menu.icon.clear();
    r.menu.checkIcon = "icon_chk";
    r.menu.checked = {2};
    r.controller->showAtLocationInWindow({300, 300}, false);
    EXPECT_TRUE(r.view()->viewItems().at(2)->itemChecked());
    EXPECT_FALSE(r.view()->viewItems().at(0)->itemChecked());
    // Row 0 is unchecked, yet it reserves the 18 of the check mark, so its title lines up with
    // that of the checked row.
    EXPECT_EQ(r.row(0)->buttonIconWidth(), 18);

    // A data source without icons: the column is empty and titles start at 10.
    r.controller->hide(false);
    r.menu.answerIcons = false;
    r.controller->showAtLocationInWindow({300, 300}, false);
    // checkIcon still holds a name here; the null answer alone empties the column.
    EXPECT_EQ(r.row(0)->buttonIconWidth(), 0);
    EXPECT_EQ(r.row(0)->txtItemTitle()->x(), 10);
}

// The highlight goes from none to 0, 2, 3, stays at 3, then returns to 2, where Return sends the
// single click. The result of key() matters as much as the highlight, since a key the menu cannot
// use must remain available to others.
TEST(PopMenu, KeyboardMovesOverEnabledRowsAndReturnChoosesOnce)
{
    MenuRig r;
    r.menu.titles = QStringList{"a", "b", "c", "d"};
    r.menu.disabled = {1};
    r.controller->showAtLocationInWindow({300, 300}, false);
    EXPECT_FALSE(r.key(Event::KeyReturn)) << "nothing highlighted: Return goes on";
    EXPECT_TRUE(r.key(Event::KeyDownArrow));
    EXPECT_EQ(r.view()->highlightedIndex(), 0);
    EXPECT_EQ(r.row(0)->visualState(), Roll);
    EXPECT_TRUE(r.key(Event::KeyDownArrow));
    EXPECT_EQ(r.view()->highlightedIndex(), 2) << "the disabled row is skipped";
    // The row left behind must drop its Roll look, or two rows would appear highlighted.
    EXPECT_EQ(r.row(0)->visualState(), Normal);
    r.key(Event::KeyDownArrow);
    r.key(Event::KeyDownArrow);
    EXPECT_EQ(r.view()->highlightedIndex(), 3) << "stops at the last row";
    r.key(Event::KeyUpArrow);
    EXPECT_EQ(r.view()->highlightedIndex(), 2);
    EXPECT_TRUE(r.key(Event::KeyReturn));
    EXPECT_EQ(r.menu.clicks, QList<int>{2});
    EXPECT_FALSE(r.key(Event::KeyLeftArrow)) << "other keys go on";
    // The pointer entering a row moves the highlight there.
    r.row(3)->mouseEntered();
    EXPECT_EQ(r.view()->highlightedIndex(), 3);
    EXPECT_EQ(r.row(2)->visualState(), Normal);
    r.controller->hide(false);
    EXPECT_FALSE(r.key(Event::KeyDownArrow)) << "a hidden menu does not take keys";
}

TEST(PopMenu, TallerThanItsRoomScrollsAndWheelNeverPassesThrough)
{
    MenuRig r(QSize(400, 200));
    // With the three default titles this makes 23 rows: 23 * 24 + 28 = 580, far more than the 190
    // above the anchor.
    for (int i = 0; i < 20; ++i)
        r.menu.titles << QString("Row %1").arg(i);
    r.controller->showAtLocationInWindow({200, 190}, false);
    ZBPopMenuView *menu = r.view();
    // x and width are compared with themselves because they are not under test here; the check is
    // on y 0 and height 190.
    EXPECT_EQ(menu->geometry(), QRect(menu->x(), 0, menu->width(), 190)) << "cut to the room above the anchor";
    EXPECT_TRUE(menu->isScrolling());
    const int last = int(r.menu.titles.size()) - 1;
    r.view()->setHighlightedIndex(last);
    // Mapped into the menu's coordinates, so the scroll offset is already included.
    const QRect lastRow(r.row(last)->mapTo(menu, QPoint(0, 0)), r.row(last)->size());
    // The 20 is the bottom margin: the row has to end within the upper 170 of the 190.
    EXPECT_LE(lastRow.bottom(), menu->height() - 20) << "the highlighted row is scrolled into view";
    EXPECT_GT(menu->scrollOffset(), 0);
    // Qt counts 120 per wheel notch, so this is 40 notches upward, well past the first row; the
    // offset must stop at 0 and not turn negative.
    QWheelEvent up(QPointF(10, 10), menu->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120 * 40), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(menu, &up);
    // Qt offers an ignored wheel event to the parent widget, so accepting it is what keeps the
    // window behind from scrolling.
    EXPECT_TRUE(up.isAccepted());
    EXPECT_EQ(menu->scrollOffset(), 0) << "the wheel scrolls back to the first row";

    // A menu that fits takes the wheel without scrolling.
    r.controller->hide(false);
    r.menu.titles = QStringList{"one"};
    r.controller->showAtLocationInWindow({200, 190}, false);
    QWheelEvent down(QPointF(10, 10), menu->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(menu, &down);
    EXPECT_TRUE(down.isAccepted());
    EXPECT_EQ(menu->scrollOffset(), 0);
}

TEST(PopMenu, OpensDownwardWhenThereIsNoRoomAbove)
{
    MenuRig r;
    r.controller->showAtLocationInWindow({300, 20}, false);
    ZBPopMenuView *menu = r.view();
    // Three rows need 100 but only 20 lies above the anchor, so the top edge goes on the anchor,
    // with 380 of room below.
    EXPECT_EQ(menu->y(), 20);
    EXPECT_TRUE(menu->viewPopupHelper()->placement().opensDownward);
    EXPECT_EQ(menu->itemContainerView()->mapTo(menu, QPoint(0, 0)), QPoint(5, 20)) << "the margins change places";
}

}  // namespace
