// The spinner cell: spoke geometry by frame size, the head's direction by
// phase, the rest picture, and the value rules.
#include "kit/RQIndeterminateProgressIndicatorCell.h"
#include "kit/ZBSpinningIndicator.h"
#include "support/FakeClock.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Distance from the origin; given a spoke end minus the centre, it yields a radius whatever way
// the spoke points.
double length(const QPointF &p)
{
    return std::hypot(p.x(), p.y());
}

TEST(SpinnerCell, SpokeGeometryBySize)
{
    // All measures are fractions of the shorter side. The line is 0.08 of it. Below 32 the spokes
    // run from 0.27 to 0.48, from 32 on from 0.23 to 0.38: a side of 16 gives 4.32 and 7.68, a
    // side of 40 gives 9.2 and 15.2. The 31.9 and 32 cases sit on either side of that change.
    struct Case {
        QRectF frame;
        double width, inner, outer;
    } cases[] = {
        {QRectF(0, 0, 16, 16), 1.28, 4.32, 7.68},
        {QRectF(0, 0, 40, 40), 3.2, 9.2, 15.2},
        {QRectF(0, 0, 32, 32), 2.56, 7.36, 12.16},
        {QRectF(0, 0, 31.9, 40), 2.552, 8.613, 15.312},
    };
    RQIndeterminateProgressIndicatorCell cell;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame.width());
        const auto s = cell.spokesForFrame(c.frame, true);
        ASSERT_EQ(s.spokes.size(), 12u);
        EXPECT_NEAR(s.lineWidth, c.width, 1e-4);
        const double side = std::min(c.frame.width(), c.frame.height());
        // The centre is half the shorter side in from the left, but halfway down the full height.
        const QPointF centre(c.frame.x() + side / 2, c.frame.y() + c.frame.height() / 2);
        EXPECT_NEAR(length(s.spokes[0].line.p1() - centre), c.inner, 1e-3);
        EXPECT_NEAR(length(s.spokes[0].line.p2() - centre), c.outer, 1e-3);
    }
    // Wider than tall: the spinner sits at the left end.
    const auto wide = cell.spokesForFrame(QRectF(10, 0, 100, 20), true);
    // The side is 20, so the centre is at 10 + 10 = 20, and the upright head has the same x.
    EXPECT_NEAR(wide.spokes[0].line.p1().x(), 20, 1e-4);
}

TEST(SpinnerCell, HeadDirectionByPhaseOnScreen)
{
    // The head's outer end relative to the centre, in Qt's y-down coordinates.
    struct Case {
        // Phase goes round clockwise in twelfths, taking the nearest one: 0.04 is 0.48 of a step
        // and stays upright, 0.05 is 0.6 and moves on to 30 degrees, (0.5, -0.866). Phase 1 is a
        // full turn and looks like 0.
        bool spinning;
        double phase;
        QPointF direction;
    } cases[] = {
        {false, 0.25, {0, -1}},   // at rest: straight up whatever the phase
        {true, 0, {0, -1}},      {true, 0.25, {1, 0}},     {true, 0.5, {0, 1}},
        {true, 1, {0, -1}},      {true, 0.04, {0, -1}},    {true, 0.05, {0.5, -0.866}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phase);
        RQIndeterminateProgressIndicatorCell cell;
        cell.setSpinning(c.spinning);
        cell.setDoubleValue(c.phase);
        for (bool flipped : {true, false}) {
            const auto s = cell.spokesForFrame(QRectF(0, 0, 40, 40), flipped);
            // Dividing by 15.2, the outer radius for a side of 40, leaves a unit vector.
            QPointF d = (s.spokes[0].line.p2() - QPointF(20, 20)) / 15.2;
            if (!flipped)
                d.setY(-d.y());   // the same picture measured upwards
            EXPECT_NEAR(d.x(), c.direction.x(), 1e-3);
            EXPECT_NEAR(d.y(), c.direction.y(), 1e-3);
        }
    }
    // The tail fades counter-clockwise behind the head.
    RQIndeterminateProgressIndicatorCell cell;
    const auto s = cell.spokesForFrame(QRectF(0, 0, 40, 40), true);
    EXPECT_LT(s.spokes[1].line.p2().x(), 20) << "the second spoke is left of the upward head";
    // The alphas fit 1 - sqrt(i) / 4 for spoke i: 0.75 at 1, 0.5 at 4 and 0.171 at 11, so the fade
    // is steep at the head and flatter towards the tail.
    EXPECT_NEAR(s.spokes[0].color.alphaF(), 1, 1e-3);
    EXPECT_NEAR(s.spokes[1].color.alphaF(), 0.75, 1e-3);
    EXPECT_NEAR(s.spokes[4].color.alphaF(), 0.5, 1e-3);
    EXPECT_NEAR(s.spokes[11].color.alphaF(), 0.171, 1e-3);
}

TEST(SpinnerCell, ValuesAndDrawing)
{
    RQIndeterminateProgressIndicatorCell cell;
    EXPECT_DOUBLE_EQ(cell.animationDelay(), 1.0 / 12);
    EXPECT_TRUE(cell.isDisplayedWhenStopped());
    EXPECT_FALSE(cell.isSpinning());
    EXPECT_EQ(cell.doubleValue(), 0);
    // Values outside 0 to 1 are clamped to the nearer end.
    cell.setDoubleValue(1.7);
    EXPECT_EQ(cell.doubleValue(), 1);
    cell.setDoubleValue(-0.2);
    EXPECT_EQ(cell.doubleValue(), 0);
    cell.setObjectValue(QVariant(true));
    EXPECT_TRUE(cell.isSpinning());
    // Text that is no truth value stops a spinning cell; it is not ignored.
    cell.setObjectValue(QVariant(QStringLiteral("spin")));
    EXPECT_FALSE(cell.isSpinning());
    cell.setObjectValue(QVariant(1));
    EXPECT_TRUE(cell.isSpinning());
    cell.setColor(QColor(255, 0, 0, 10));
    EXPECT_EQ(cell.redComponent(), 1);
    EXPECT_EQ(cell.greenComponent(), 0);
    EXPECT_NEAR(cell.spokesForFrame(QRectF(0, 0, 16, 16), true).spokes[0].color.alphaF(), 1, 1e-6)
        << "the colour's own alpha is not used";

    // Both settings are needed for an empty result: the cell must be stopped and also hidden when
    // stopped.
    cell.setSpinning(false);
    cell.setDisplayedWhenStopped(false);
    EXPECT_TRUE(cell.spokesForFrame(QRectF(0, 0, 16, 16), true).spokes.empty());

    // Drawing leaves the painter's pen as it was.
    cell.setDisplayedWhenStopped(true);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Width 7 differs from the cell's own line of 0.08 * 40 = 3.2, so a pen left behind by the
    // drawing would show.
    QPen pen(Qt::blue, 7);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    cell.drawWithFrame(&painter, QRectF(0, 0, 40, 40));
    EXPECT_EQ(painter.pen().widthF(), 7);
    EXPECT_EQ(painter.pen().capStyle(), Qt::SquareCap);
    painter.end();
    // The upright head covers y from 20 - 15.2 = 4.8 to 20 - 9.2 = 10.8, so row 8 lies well inside
    // it.
    EXPECT_GT(qAlpha(image.pixel(20, 8)), 100) << "the head is drawn above the centre";
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0) << "nothing at the centre";
}

}  // namespace

// The wait indicator (the browser's and the bubbles') is the cell's control:
// it draws the cell and steps its phase one spoke every 1/12 s.
TEST(SpinnerCellHost, TheWaitIndicatorDrawsItsCellAndStepsItsPhase)
{
    FakeClock clock;
    ZBSpinningIndicator indicator;
    indicator.resize(32, 32);
    indicator.startAnimation();
    EXPECT_TRUE(indicator.cell().isSpinning());
    // The extra millisecond keeps rounding from missing the third step and is far too short for a
    // fourth.
    clock.advance(1.0 / 12 * 3 + 0.001);
    EXPECT_EQ(indicator.phase(), 3);
    EXPECT_NEAR(indicator.cell().doubleValue(), 3.0 / 12, 1e-9);

    QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // No render flags, so no background is painted and only the control's own drawing can differ
    // from the cell's.
    indicator.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage expected(32, 32, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the images are compared.
        QPainter p(&expected);
        indicator.cell().drawWithFrame(&p, QRectF(0, 0, 32, 32));
    }
    EXPECT_EQ(drawn, expected);
    indicator.stopAnimation();
    EXPECT_FALSE(indicator.cell().isSpinning());
}
