// The tracker widget driven by real mouse events: what a delegate is told,
// the relocation of the move-only configuration, new rectangles and their
// threshold, the minimum side at mouse up, and when it redraws.
#include "kit/ZBAreaTrackView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Recorder : ZBAreaTrackViewDelegate {
    QStringList calls;
    bool moveOnly = false;   // the navigator's answers
    bool drawsNew = false;   // crop mode's: a press outside may draw a new rectangle
    bool areaTrackViewCanDrag(ZBAreaTrackView *, qint64 p) override
    {
        if (drawsNew)
            return true;
        return moveOnly ? p == TrackPositionInside : p != TrackPositionNone;
    }
    bool canLocateTrackAtUnknownPositionForAreaTrackView(ZBAreaTrackView *) override { return moveOnly; }
    void areaTrackViewBeginDrag(ZBAreaTrackView *, const QRectF &r, qint64 p, QRectF *) override
    {
        calls << QString("begin %1 %2,%3").arg(p).arg(r.x()).arg(r.y());
    }
    void areaTrackViewDoDragging(ZBAreaTrackView *, const QRectF &r, qint64 p, const QRectF &) override
    {
        calls << QString("drag %1 %2,%3").arg(p).arg(r.x()).arg(r.y());
    }
    void areaTrackViewEndDrag(ZBAreaTrackView *, const QRectF &r, qint64 p, const QRectF &) override
    {
        calls << QString("end %1 %2,%3 %4x%5").arg(p).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    void areaTrackViewLocateTrackRect(ZBAreaTrackView *, const QRectF &r) override
    {
        calls << QString("locate %1,%2").arg(r.x()).arg(r.y());
    }
};

// A 200 x 100 tracker; widget positions are y-down, the tracker's y-up.
struct Fixture {
    ZBAreaTrackView view;
    Recorder rec;
    Fixture()
    {
        view.resize(200, 100);
        view.setWholeTrackableRect(QRectF(0, 0, 200, 100));
        view.setDelegate(&rec);
    }
    QPoint at(double x, double y) const { return QPoint(int(x), int(100 - y)); }   // tracker point -> widget
};

TEST(ZBAreaTrackView, MoveOnlyPressBesideTheRectangleRelocatesItAndGoesOnAsAMove)
{
    Fixture f;
    f.rec.moveOnly = true;
    f.view.setCropTrackRect(QRectF(10, 10, 40, 30));
    QTest::mousePress(&f.view, Qt::LeftButton, {}, f.at(120, 80));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF(120, 50, 40, 30));   // top-left corner at the point
    EXPECT_TRUE(f.view.inDragSession());
    QTest::mouseMove(&f.view, f.at(130, 70));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, f.at(130, 70));
    EXPECT_EQ(f.rec.calls,
              (QStringList{"locate 120,50", "begin 9 120,50", "drag 9 130,40", "end 9 130,40 40x30"}));
    EXPECT_FALSE(f.view.inDragSession());

    // Near the right edge the relocated rectangle stays inside the area.
    f.rec.calls.clear();
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, f.at(190, 20));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF(160, 0, 40, 30));
}

TEST(ZBAreaTrackView, WithoutADelegateAPressOutsideIsNotTrackedAndADoubleClickNever)
{
    ZBAreaTrackView view;
    view.resize(200, 100);
    view.setWholeTrackableRect(QRectF(0, 0, 200, 100));
    view.setCropTrackRect(QRectF(10, 10, 40, 30));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_FALSE(view.inDragSession());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 50));
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(20, 80));
    EXPECT_EQ(view.cropTrackRect(), QRectF(10, 10, 40, 30));
}

TEST(ZBAreaTrackView, ANewRectangleBeginsOnlyPastTheThresholdAndFollowsIntoAnyQuadrant)
{
    Fixture f;
    f.rec.drawsNew = true;
    f.view.setTrackResizeEnabled(true);
    f.view.setCropTrackRect(QRectF(10, 10, 20, 20));
    // A short drag leaves the rectangle as it was and its mouse up reports nothing.
    QTest::mousePress(&f.view, Qt::LeftButton, {}, f.at(100, 50));
    QTest::mouseMove(&f.view, f.at(103, 51));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, f.at(103, 51));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF(10, 10, 20, 20));
    EXPECT_TRUE(f.rec.calls.isEmpty());

    QTest::mousePress(&f.view, Qt::LeftButton, {}, f.at(100, 50));
    QTest::mouseMove(&f.view, f.at(110, 60));
    QTest::mouseMove(&f.view, f.at(80, 30));   // past the start point: turned over
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, f.at(80, 30));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF(80, 30, 20, 20));
    ASSERT_EQ(f.rec.calls.size(), 3);
    EXPECT_EQ(f.rec.calls[0], "begin 7 100,50");
    EXPECT_EQ(f.rec.calls[2], "end 7 80,30 20x20");
}

TEST(ZBAreaTrackView, AtMouseUpASideShrunkToZeroBecomesTheMinimumSideWithTheTopEdgeKept)
{
    Fixture f;
    f.view.setTrackResizeEnabled(true);
    f.view.setMinTrackSidePixels(6);
    QImage frameImage(30, 30, QImage::Format_ARGB32_Premultiplied);
    frameImage.fill(Qt::white);
    f.view.setTrackImage(ZBNineSliceImageRep::make(frameImage, {5, 5}, {5, 5}), {0, 0}, {0, 0});
    f.view.setCropTrackRect(QRectF(50, 20, 40, 30));
    // Grab the bottom edge and drag it up onto the top edge.
    ASSERT_EQ(f.view.trackPositonByLocation({70, 22}), TrackPositionBottom);
    QTest::mousePress(&f.view, Qt::LeftButton, {}, f.at(70, 22));
    QTest::mouseMove(&f.view, f.at(70, 52));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF());   // no height while dragging
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, f.at(70, 52));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF(50, 44, 40, 6));
    EXPECT_EQ(f.rec.calls.last(), "end 8 50,44 40x6");
}

TEST(ZBAreaTrackView, SettingTheSameRectangleDoesNotRedrawButTheEmptyOneAlwaysDoes)
{
    Fixture f;
    f.view.setCropTrackRect(QRectF(10, 10, 40, 30));
    const int n = f.view.redrawRequestCount();
    f.view.setCropTrackRect(QRectF(10, 10, 40, 30));
    EXPECT_EQ(f.view.redrawRequestCount(), n);
    f.view.setCropTrackRect(QRectF());
    f.view.setCropTrackRect(QRectF());
    EXPECT_EQ(f.view.redrawRequestCount(), n + 2);
    // Clipped to the bounds when stored.
    f.view.setCropTrackRect(QRectF(180, 90, 40, 30));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF(180, 90, 20, 10));
    // A smaller area clips the rectangle.
    f.view.setWholeTrackableRect(QRectF(0, 0, 190, 95));
    EXPECT_EQ(f.view.cropTrackRect(), QRectF(180, 90, 10, 5));
}

}  // namespace
