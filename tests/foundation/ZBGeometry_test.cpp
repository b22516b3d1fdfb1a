/*
 * Checks the arithmetic behind the viewer's turns and flips, first as three running angles and
 * then as 2 x 3 matrices. The angle tests chain actions from a zero angle and compare without
 * tolerance, since whole quarter turns must not drift; normalising is a separate last step that
 * folds the sums back into one turn. The matrix tests start with sine and cosine, on which the
 * rotation and flip matrices rest, and go on to joining, inverting and mapping points and
 * rectangles. Where rounding is unavoidable, as with 30 degrees, a tolerance is used instead.
 */
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBMatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

void expectAngle(const ZBImageRotateAngle &a, double r, double h, double v)
{
    EXPECT_EQ(a.angleRotate(), r);
    EXPECT_EQ(a.angleHorizontalFlip(), h);
    EXPECT_EQ(a.angleVerticalFlip(), v);
}

// The tolerance is absolute, so it suits entries of modest size; products of a matrix and its
// inverse can miss 0 or 1 by a few rounding steps.
void expectNear(const ZBMatrix &a, const ZBMatrix &b)
{
    const double x[] = {a.m0, a.m1, a.m2, a.m3, a.m4, a.m5};
    const double y[] = {b.m0, b.m1, b.m2, b.m3, b.m4, b.m5};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(x[i], y[i], 1e-9) << "entry " << i;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ZBImageRotateAngle, Sequences)
{
    ZBImageRotateAngle a = ZBImageRotateAngle::zeroAngle();
    for (int i = 0; i < 4; ++i)
        a = a.angleByRotateAction(RotateActionLeft);
    // Each left turn subtracts 90 and nothing wraps on the way, so four of them give -360, not 0.
    // Code that asks whether a picture is turned has to normalise first.
    expectAngle(a, -360, 0, 0);
    EXPECT_FALSE(a.normalizeAngle().isRotatedOrFlipped());

    const ZBImageRotateAngle twice =
        ZBImageRotateAngle::zeroAngle().angleByRotateAction(RotateActionFlipHorizontal).angleByRotateAction(RotateActionFlipHorizontal);
    EXPECT_TRUE(twice.isHorizontalFlipped());   // 360 until normalised
    EXPECT_EQ(twice.normalizeAngle(), ZBImageRotateAngle::zeroAngle());

    // A flip turns the direction of a rotation; two flips turn it back.
    expectAngle(ZBImageRotateAngle::zeroAngle().angleByRotateAction(RotateActionLeft), -90, 0, 0);
    // With one flip pending a left turn adds 90 instead of subtracting it; with both flips
    // pending, two lines further down, the sign is back to -90.
    expectAngle(ZBImageRotateAngle::zeroAngle().angleByRotateAction(RotateActionFlipHorizontal).angleByRotateAction(RotateActionLeft), 90, 180, 0);
    expectAngle(ZBImageRotateAngle(0, 180, 0).angleByRotateAction(RotateActionRight), -90, 180, 0);
    expectAngle(ZBImageRotateAngle(0, 180, 180).angleByRotateAction(RotateActionLeft), -90, 180, 180);
    expectAngle(ZBImageRotateAngle(10, 0, 0).angleByRotateAction(RotateActionFlipVertical), 10, 0, 180);
    // An action number that is not known returns the angles unchanged.
    expectAngle(ZBImageRotateAngle(10, 0, 0).angleByRotateAction(99), 10, 0, 0);
    expectAngle(ZBImageRotateAngle(10, 180, 0).angleByIncreaseAngle(5), 15, 180, 0);
}

TEST(ZBImageRotateAngle, NormaliseTable)
{
    struct Case { double in, out; };
    // Fractions are dropped and negatives lifted into 0 to 360: 450.7 gives 90, and -450.7 gives
    // -450, then -90, then 270. Values that are not finite give 0.
    const Case cases[] = {{-90, 270}, {180, 180}, {360, 0}, {450.7, 90}, {-450.7, 270}, {-360, 0},
                          {1e300, std::fmod(1e300, 360.0)}, {kNaN, 0}, {kInf, 0}, {-kInf, 0}};
    for (const Case &c : cases) {
        const double n = ZBImageRotateAngle::normalizedDegrees(c.in);
        EXPECT_EQ(n, c.out) << c.in;
        // A remainder of -360 by 360 is negative zero, which compares equal to 0, so the sign
        // needs its own check.
        EXPECT_FALSE(std::signbit(n)) << c.in;
    }
    expectAngle(ZBImageRotateAngle(-90, 180, 360).normalizeAngle(), 270, 180, 0);
}

TEST(ZBImageRotateAngle, MiddleAndFlags)
{
    expectAngle(ZBImageRotateAngle(90, 0, 0).middleAngleFromBeginAngle(ZBImageRotateAngle::zeroAngle(), 0.5), 45, 0, 0);
    // A fraction above 1 runs past the end angle rather than stopping there: 90 x 1.5 = 135 and
    // 180 x 1.5 = 270.
    expectAngle(ZBImageRotateAngle(90, 180, 0).middleAngleFromBeginAngle(ZBImageRotateAngle::zeroAngle(), 1.5), 135, 270, 0);
    // NaN differs from 0 and even from itself, so such an angle counts as turned and never equals
    // its own copy.
    EXPECT_TRUE(ZBImageRotateAngle(kNaN, 0, 0).isRotatedOrFlipped());
    EXPECT_FALSE(ZBImageRotateAngle(kNaN, 0, 0) == ZBImageRotateAngle(kNaN, 0, 0));
    EXPECT_FALSE(ZBImageRotateAngle::zeroAngle().isRotatedOrFlipped());
}

TEST(ZBMatrix, CosSinExactAtRightAngles)
{
    struct Case { double deg, c, s; };
    // Compared exactly, because std::cos of a quarter turn in radians gives about 6e-17 rather
    // than 0. The large negative entry is a whole number of turns, and input that is not finite
    // falls back to no rotation.
    const Case cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {-90, 0, -1}, {-270, 0, 1},
                          {450, 0, 1}, {720, 1, 0}, {-3.6e18, 1, 0}, {kNaN, 1, 0}, {kInf, 1, 0}};
    for (const Case &c : cases) {
        const auto [cs, sn] = ZBCosSinFromDegrees(c.deg);
        EXPECT_EQ(cs, c.c) << c.deg;
        EXPECT_EQ(sn, c.s) << c.deg;
    }
    const auto [c30, s30] = ZBCosSinFromDegrees(30);
    EXPECT_DOUBLE_EQ(c30, std::cos(30 * M_PI / 180));
    EXPECT_DOUBLE_EQ(s30, std::sin(30 * M_PI / 180));
    EXPECT_DOUBLE_EQ(ZBCosSinFromDegrees(390).second, std::sin(30 * M_PI / 180));

    for (double deg : {90.0, -270.0, 450.0})
        EXPECT_EQ(ZBMatrixApplyToPoint(1, 0, ZBMatrixMakeRotation(deg)), QPointF(0, 1)) << deg;
    // The turn sends (x, y) to (-y, x), so x runs from -3000 to 0. The result is again a rectangle
    // with positive width and height, with its corner moved.
    EXPECT_EQ(ZBMatrixApplyToRect(ZBMatrixMakeRotation(90), QRectF(0, 0, 4000, 3000)), QRectF(-3000, 0, 3000, 4000));
    EXPECT_EQ(ZBMatrixApplyToPoint(3, 4, ZBMatrixMakeHorizontalFlip(180)), QPointF(-3, 4));
    EXPECT_EQ(ZBMatrixApplyToPoint(3, 4, ZBMatrixMakeVerticalFlip(180)), QPointF(3, -4));
    // A flip is an angle, not a switch: x is scaled by the cosine, which is 0 halfway through, so
    // the picture is edge-on.
    EXPECT_EQ(ZBMatrixApplyToPoint(3, 4, ZBMatrixMakeHorizontalFlip(90)), QPointF(0, 4));
}

TEST(ZBMatrix, ConcatAndInvertRoundTrips)
{
    const ZBMatrix translate{1, 0, 10, 0, 1, 0};
    const ZBMatrix scale{2, 0, 0, 0, 2, 0};
    // The right-hand matrix acts first: 1 x 2 + 10 = 12. The other order would give (1 + 10) x 2 =
    // 22.
    EXPECT_EQ(ZBMatrixApplyToPoint(1, 1, ZBMatrixConcat(translate, scale)), QPointF(12, 2));   // scale first

    const ZBMatrix identity;
    const ZBMatrix samples[] = {
        ZBMatrixConcat(ZBMatrixMakeRotation(30), ZBMatrix{1, 0, 7, 0, 1, -3}),
        ZBMatrixConcat(ZBMatrixMakeRotation(90), ZBMatrix{1, 0, 100, 0, 1, 50}),
        ZBMatrix{2, 0.5, -4, 0.25, 3, 9},
        ZBMatrixMakeRectToRect(QRectF(10, 20, 100, 50), QRectF(0, 0, 400, 100)),
    };
    // The inverse is tried on both sides, since matrix products depend on order. All samples have
    // a determinant other than 0, for example 2 x 3 - 0.5 x 0.25 = 5.875 for the third.
    for (const ZBMatrix &m : samples) {
        expectNear(ZBMatrixConcat(ZBMatrixInvert(m), m), identity);
        expectNear(ZBMatrixConcat(m, ZBMatrixInvert(m)), identity);
        const QPointF p = ZBMatrixApplyToPoint(5, -8, m);
        const QPointF back = ZBMatrixApplyToPoint(p.x(), p.y(), ZBMatrixInvert(m));
        EXPECT_NEAR(back.x(), 5, 1e-9);
        EXPECT_NEAR(back.y(), -8, 1e-9);
    }
    const QRectF mapped = ZBMatrixApplyToRect(ZBMatrixMakeRectToRect(QRectF(10, 20, 100, 50), QRectF(0, 0, 400, 100)),
                                              QRectF(10, 20, 100, 50));
    EXPECT_EQ(mapped, QRectF(0, 0, 400, 100));
}
