// The pop-up menu on a real display, driven by synthesised window-system
// events: opened by a click on a button, navigated with the arrow keys,
// chosen with Return or the mouse, closed by Esc without choosing, dismissed
// by a click outside; the event hub is left as it was found.
#include "foundation/ZBEventMonitorCenter.h"
#include "kit/ZBNormalCustomButton.h"
#include "kit/ZBPopMenuItemView.h"
#include "kit/ZBPopMenuViewController.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Menu : ZBPopMenuViewDataSource, ZBPopMenuViewDelegate {
    QStringList titles{"Mail", "Print", "Set as desktop picture"};
    QList<int> clicks;
    unsigned numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &) override { return unsigned(titles.size()); }
    QVariant popMenuView(ZBPopMenuView *, const QVariant &, unsigned index) override { return int(index); }
    QString popMenuView(ZBPopMenuView *, const QVariant &object) override { return titles.value(object.toInt()); }
    void popMenuViewItemClicked(ZBPopMenuView *, const QVariant &object, const QVariant &) override
    {
        clicks << object.toInt();
    }
};

struct Rig {
    Rig()
    {
        window.resize(500, 400);
        button = new ZBNormalCustomButton(&window);
        button->setGeometry(200, 340, 100, 30);
        button->setTitle("Share");
        beneath = new QPushButton("Beneath", &window);
        beneath->setGeometry(20, 20, 90, 30);
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++beneathClicks; });
        controller = ZBPopMenuViewController::popMenuViewControllerWithDataSource(&menu, &menu, &window);
        // The button opens the menu above its middle.
        button->setAction([this](ZBSimButtonBase *) {
            controller->showAtLocationInWindow(button->mapTo(&window, QPointF(50, 0)), false);
        });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWindow *w() { return window.windowHandle(); }
    bool shown() const { return controller->popMenuView()->isShown(); }
    void clickButton() { QTest::mouseClick(w(), Qt::LeftButton, {}, button->geometry().center()); }
    void key(Qt::Key k) { QTest::keyClick(w(), k); }
    QWidget window;
    ZBNormalCustomButton *button;
    QPushButton *beneath;
    int beneathClicks = 0;
    Menu menu;
    std::unique_ptr<ZBPopMenuViewController> controller;
};

TEST(PopMenuGui, OpenedByClickNavigatedByKeysChosenWithReturn)
{
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    const int escCount = hub.ignoreEscKeyCount();
    const size_t monitors = hub.eventMonitors().size();
    {
        Rig r;
        r.clickButton();
        ASSERT_TRUE(r.shown());
        ZBPopMenuView *menu = r.controller->popMenuView();
        EXPECT_EQ(menu->geometry().bottom() + 1, 340) << "above the button";
        EXPECT_EQ(menu->x() + menu->width() / 2, 250) << "centred on the button";

        r.key(Qt::Key_Down);
        r.key(Qt::Key_Down);
        EXPECT_EQ(menu->highlightedIndex(), 1);
        r.key(Qt::Key_Return);
        EXPECT_EQ(r.menu.clicks, QList<int>{1}) << "the chosen row's action is sent once";
        r.controller->hide(false);

        // Esc closes the menu without choosing.
        r.clickButton();
        ASSERT_TRUE(r.shown());
        r.key(Qt::Key_Down);
        r.key(Qt::Key_Escape);
        EXPECT_FALSE(r.shown());
        EXPECT_EQ(r.menu.clicks, QList<int>{1});

        // A row clicked with the mouse sends its action once.
        r.clickButton();
        ASSERT_TRUE(r.shown());
        ZBPopMenuItemView *row = menu->viewItems().at(2)->view();
        const QPoint onRow = row->mapTo(&r.window, row->rect().center());
        QTest::mouseMove(r.w(), onRow);
        QTest::mouseClick(r.w(), Qt::LeftButton, {}, onRow);
        EXPECT_EQ(r.menu.clicks, (QList<int>{1, 2}));

        // A click outside dismisses it; it still reaches what is beneath ...
        QTest::mouseClick(r.w(), Qt::LeftButton, {}, r.beneath->geometry().center());
        EXPECT_FALSE(r.shown());
        EXPECT_EQ(r.beneathClicks, 1);
        // ... unless the menu stays when the pointer leaves: then the click only closes it.
        menu->setStayWhenMouseLeave(true);
        r.clickButton();
        ASSERT_TRUE(r.shown());
        QTest::mouseClick(r.w(), Qt::LeftButton, {}, r.beneath->geometry().center());
        EXPECT_FALSE(r.shown());
        EXPECT_EQ(r.beneathClicks, 1);
        EXPECT_EQ(r.menu.clicks, (QList<int>{1, 2}));
    }
    QTest::qWait(10);   // removed registrations are purged on the next turn
    EXPECT_EQ(hub.ignoreEscKeyCount(), escCount);
    EXPECT_EQ(hub.eventMonitors().size(), monitors);
}

TEST(PopMenuGui, HoverShowsAfterTheDelayAndLeavingHidesIt)
{
    Rig r;
    r.controller->showAtLocationInWindow(QPointF(250, 340), true);
    EXPECT_FALSE(r.shown());
    QTRY_VERIFY_WITH_TIMEOUT(r.shown(), 2000);
    ZBPopMenuView *menu = r.controller->popMenuView();
    QTest::mouseMove(r.w(), menu->geometry().center());
    QTest::qWait(20);
    QTest::mouseMove(r.w(), QPoint(30, 200));
    QTRY_VERIFY_WITH_TIMEOUT(!r.shown(), 2000);
}

}  // namespace
