// The strip as a widget inside its clip area, fed by a plain data source:
// recycling of item views while scrolling, an interrupted animation leaving
// no gaps, clicks and double clicks reported to the delegate (and a refused
// move scrolling back), drags past the drag distance, wheel and swipe steps.
#include "support/FakeClock.h"
#include "viewer/photobin/PhotoBinItemView.h"
#include "viewer/photobin/PhotoBinScrollView.h"
#include "viewer/photobin/PhotoBinView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Source : PhotoBinViewDataSource, PhotoBinViewDelegate {
    quint64 count = 0;
    quint64 current = 0;
    bool refuseMoves = false;
    bool acceptDrags = false;
    bool answersDoubleClick = true;
    QList<quint64> clicked;
    QList<quint64> drags;
    int doubleClicks = 0;

    quint64 numberOfItems(PhotoBinView *) override { return count; }
    quint64 curItemIndex(PhotoBinView *) override { return current; }
    PhotoBinItemDataPtr itemAtIndex(PhotoBinView *, quint64) override { return nullptr; }
    std::optional<bool> favoriteItemAtIndex(PhotoBinView *, quint64 index) override { return index % 2 == 1; }
    bool cellWasClickedAtIndex(PhotoBinView *view, quint64 index, std::function<void(bool)> complete) override
    {
        clicked.append(index);
        if (!refuseMoves) {
            current = index;
            view->curItemChanged();
        }
        complete(refuseMoves);
        return true;
    }
    bool curItemDoubleClicked(PhotoBinView *) override
    {
        ++doubleClicks;
        return answersDoubleClick;
    }
    bool beginDraggingSession(PhotoBinView *, QMouseEvent *, quint64 index) override
    {
        drags.append(index);
        return acceptDrags;
    }
};

// A 700 x 76 clip area with cells of 66 x 56 (pitch 70).
struct Strip {
    FakeClock clock;
    Source source;
    PhotoBinScrollView clip;
    PhotoBinView *strip;

    explicit Strip(quint64 count, quint64 current = 0)
    {
        source.count = count;
        source.current = current;
        clip.resize(700, 76);
        auto *cell = new PhotoBinItemView(QRect(0, 0, 66, 56), nullptr, QImage(), QImage(), QImage());
        strip = new PhotoBinView(cell);
        clip.setPhotoBinView(strip);
        strip->setDataSource(&source);
        strip->setDelegate(&source);
        strip->reloadData();
    }
    // Strip coordinates of the middle of item i.
    QPoint itemPoint(quint64 i) const { return QPoint(int(4 + i * 70 + 33), 38); }
    void settle() { clock.advance(0.5); }

    // Every index of the visible range has a shown view at its own place, and no other views show.
    void expectNoGaps() const
    {
        const PhotoBinRange range = strip->visibleItemRange();
        for (quint64 i = range.location; i < range.end(); ++i) {
            PhotoBinItemView *view = strip->itemViewAtIndex(i);
            ASSERT_NE(view, nullptr) << "no view for " << i;
            EXPECT_FALSE(view->isHidden()) << i;
            EXPECT_EQ(view->pos(), QPoint(int(i * 70 + 4), 10)) << i;
        }
        EXPECT_EQ(quint64(strip->visibleItemViews().size()), range.length);
    }
};

void press(QWidget *w, QPoint p, int clicks = 1)
{
    QMouseEvent e(clicks == 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, p, w->mapToGlobal(p),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void moveTo(QWidget *w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void release(QWidget *w, QPoint p)
{
    QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(PhotoBinView, ScrollingAThousandItemsReusesABoundedPoolOfViews)
{
    Strip s(1000);
    EXPECT_EQ(s.strip->geometry().x(), 313);
    EXPECT_EQ(s.strip->visibleItemRange(), (PhotoBinRange{0, 6}));
    s.expectNoGaps();
    for (quint64 i = 1; i < 1000; i += 7) {
        s.source.current = i;
        s.strip->curItemChanged();
    }
    for (int k = 0; k < 300; ++k)
        s.strip->scrollWithoutChangeItemByDelta(k % 2 ? 173 : -431);
    s.expectNoGaps();
    // At most two pages of cells were ever made, whatever the distance scrolled.
    EXPECT_LE(s.strip->createdItemViewCount(), 24);
    EXPECT_GE(s.strip->createdItemViewCount(), 11);
}

TEST(PhotoBinView, AnInterruptedAnimationLeavesNoGapsAndRunsItsOwnCompletion)
{
    Strip s(200, 100);
    s.expectNoGaps();
    int firstDone = 0, secondDone = 0;
    s.strip->beginUpdateVisibleItems(true, s.strip->calcFrameRectByIndex(110), [&] { ++firstDone; });
    s.clock.advance(0.1);
    EXPECT_TRUE(s.strip->animationRunning());
    // A second scroll during the first: the first jumps to its target and completes.
    s.strip->beginUpdateVisibleItems(true, s.strip->calcFrameRectByIndex(95), [&] { ++secondDone; });
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 0);
    s.settle();
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(s.strip->geometry().x(), int(s.strip->calcFrameRectByIndex(95).x()));
    s.expectNoGaps();
    // An update with the same frame and range places nothing new and still shows every item.
    s.strip->beginUpdateVisibleItems(false, s.strip->calcFrameRectByIndex(95), nullptr);
    s.expectNoGaps();
}

TEST(PhotoBinView, AClickScrollsThereAndThenAsksTheDelegate)
{
    Strip s(10);
    // A click on the current item only re-centres it.
    press(s.strip, s.itemPoint(0));
    release(s.strip, s.itemPoint(0));
    s.settle();
    EXPECT_TRUE(s.source.clicked.isEmpty());

    press(s.strip, s.itemPoint(3));
    release(s.strip, s.itemPoint(3));
    s.clock.advance(0.2);
    EXPECT_TRUE(s.source.clicked.isEmpty()) << "asked before the scroll ended";
    s.settle();
    EXPECT_EQ(s.source.clicked, QList<quint64>{3});
    EXPECT_EQ(s.strip->curItemIndex(), 3u);
    EXPECT_EQ(s.strip->geometry().x(), int(s.strip->calcFrameRectByIndex(3).x()));
    EXPECT_TRUE(s.strip->itemViewAtIndex(3)->select());
    EXPECT_FALSE(s.strip->itemViewAtIndex(0)->select());
    EXPECT_TRUE(s.strip->itemViewAtIndex(3)->loved());

    // Releasing over another item, or in a gap, does nothing.
    press(s.strip, s.itemPoint(4));
    release(s.strip, s.itemPoint(5));
    s.settle();
    EXPECT_EQ(s.source.clicked.size(), 1);
}

TEST(PhotoBinView, ARefusedMoveScrollsBackToTheCurrentItem)
{
    Strip s(10, 2);
    s.source.refuseMoves = true;
    const int home = s.strip->geometry().x();
    s.strip->navigateToIndex(6);
    s.settle();
    EXPECT_EQ(s.source.clicked, QList<quint64>{6});
    s.settle();
    EXPECT_EQ(s.strip->geometry().x(), home);
    EXPECT_EQ(s.strip->curItemIndex(), 2u);
}

TEST(PhotoBinView, DoubleClicksOnTheCurrentItemGoToTheDelegateElsewhereTheyAreClicks)
{
    Strip s(10, 1);
    press(s.strip, s.itemPoint(1));
    release(s.strip, s.itemPoint(1));
    press(s.strip, s.itemPoint(1), 2);
    release(s.strip, s.itemPoint(1));
    s.settle();
    EXPECT_EQ(s.source.doubleClicks, 1);
    EXPECT_TRUE(s.source.clicked.isEmpty());

    press(s.strip, s.itemPoint(4), 2);
    release(s.strip, s.itemPoint(4));
    s.settle();
    EXPECT_EQ(s.source.doubleClicks, 1);
    EXPECT_EQ(s.source.clicked, QList<quint64>{4});
}

TEST(PhotoBinView, ADragStartsPastTheDragDistanceAndARefusedOneStillNavigates)
{
    Strip s(10);
    const int distance = QApplication::startDragDistance();
    const QPoint p = s.itemPoint(2);
    press(s.strip, p);
    moveTo(s.strip, p + QPoint(distance - 1, 0));
    EXPECT_TRUE(s.source.drags.isEmpty()) << "a jitter is no drag";
    moveTo(s.strip, p + QPoint(distance + 1, 0));
    moveTo(s.strip, p + QPoint(distance + 5, 0));
    EXPECT_EQ(s.source.drags, QList<quint64>{2}) << "asked once per press";
    release(s.strip, p + QPoint(distance + 5, 0));
    s.settle();
    EXPECT_EQ(s.source.clicked, QList<quint64>{2});

    s.source.acceptDrags = true;
    press(s.strip, s.itemPoint(5));
    moveTo(s.strip, s.itemPoint(5) + QPoint(distance + 1, 0));
    release(s.strip, s.itemPoint(5));
    s.settle();
    EXPECT_EQ(s.source.drags, (QList<quint64>{2, 5}));
    EXPECT_EQ(s.source.clicked, QList<quint64>{2}) << "a started drag does not navigate";

    // A press in a gap never starts a drag.
    press(s.strip, QPoint(4 + 66 + 1, 38));
    moveTo(s.strip, QPoint(4 + 66 + 1 + distance + 3, 38));
    release(s.strip, QPoint(4 + 66 + 1 + distance + 3, 38));
    EXPECT_EQ(s.source.drags.size(), 2);
}

TEST(PhotoBinView, WheelStepsAndSwipesMoveThroughTheItems)
{
    Strip s(10, 5);
    s.clip.scrollWheel(0, 0, 0, -120);   // down: the next item
    s.settle();
    EXPECT_EQ(s.source.current, 6u);
    s.clip.scrollWheel(0, 0, 0, 120);
    s.settle();
    EXPECT_EQ(s.source.current, 5u);

    // A swipe: fingers on, a drag to the left over two and a half items, fingers off.
    s.clip.scrollWheel(1, 0, 0, 0);
    s.clip.scrollWheel(4, 0, -175, 0);
    EXPECT_EQ(s.source.current, 5u) << "free scrolling keeps the current item";
    s.clip.scrollWheel(8, 0, -2, 0);
    EXPECT_TRUE(s.clip.gestureTimerRunning());
    s.clip.scrollWheel(0, 4, -3, 0);   // momentum pushes the end further
    s.clock.advance(0.04);
    EXPECT_TRUE(s.clip.gestureTimerRunning());
    s.settle();
    s.settle();
    // The centre line ends over item 8; the step in the swipe's direction gives 9.
    EXPECT_EQ(s.source.current, 9u);

    // Momentum that reaches the head settles at once on the first item.
    s.clip.scrollWheel(1, 0, 0, 0);
    s.clip.scrollWheel(8, 0, 0, 0);
    s.clip.scrollWheel(0, 4, 5000, 0);
    EXPECT_FALSE(s.clip.gestureTimerRunning());
    s.settle();
    EXPECT_EQ(s.source.current, 0u);
}
