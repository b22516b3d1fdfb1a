// Size arithmetic of the image tools: fitting by every ImageScaling, the
// bounding box of a turned size and the fit comparison.
#include "foundation/ZBImageTools.h"

#include <gtest/gtest.h>

namespace {

struct ScalingCase {
    QSizeF source;
    QSizeF destination;
    ImageScaling scaling;
    QSizeF expected;
};

TEST(ImageToolsScaling, EveryModeFitsAsTabled)
{
    const ScalingCase cases[] = {
        {{4000, 3000}, {256, 256}, ImageScalingFitInsideNoEnlarge, {256, 192}},
        {{4000, 3000}, {256, 256}, ImageScalingFitInside, {256, 192}},
        {{4000, 3000}, {256, 256}, ImageScalingFill, {256.0 * 4 / 3, 256}},
        {{4000, 3000}, {256, 256}, ImageScalingStretch, {256, 256}},
        {{4000, 3000}, {256, 256}, ImageScalingSourceSize, {4000, 3000}},
        // Smaller than the destination: mode 0 keeps the source, mode 3 enlarges.
        {{100, 80}, {256, 256}, ImageScalingFitInsideNoEnlarge, {100, 80}},
        {{100, 80}, {256, 256}, ImageScalingFitInside, {256, 204.8}},
        // Portrait source: the height bounds the fit, the width bounds the fill.
        {{3000, 4000}, {256, 256}, ImageScalingFitInside, {192, 256}},
        {{3000, 4000}, {256, 256}, ImageScalingFill, {256, 256.0 * 4 / 3}},
        // Equal ratios take the height-bound branch.
        {{400, 300}, {800, 600}, ImageScalingFitInside, {800, 600}},
        {{400, 300}, {800, 600}, ImageScalingFitInsideNoEnlarge, {400, 300}},
        {{400, 300}, {800, 600}, ImageScalingFill, {800, 600}},
        // A zero destination, or an unknown mode: the zero size.
        {{4000, 3000}, {0, 256}, ImageScalingFitInside, {0, 0}},
        {{4000, 3000}, {256, 0}, ImageScalingStretch, {0, 0}},
        {{4000, 3000}, {0, 0}, ImageScalingSourceSize, {0, 0}},
        {{4000, 3000}, {256, 256}, 5, {0, 0}},
        {{4000, 3000}, {256, 256}, -1, {0, 0}},
    };
    for (const ScalingCase &c : cases) {
        const QSizeF got = ZBImageTools::calcScalingSize(c.source, c.destination, c.scaling);
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-9) << "mode " << c.scaling << " of " << c.source.width()
                                                            << "x" << c.source.height();
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-9) << "mode " << c.scaling << " of " << c.source.width()
                                                              << "x" << c.source.height();
    }
}

TEST(ImageToolsRotatedSize, BoundingBoxOfTheTurnedRectangle)
{
    struct Case {
        qint64 degrees;
        QSizeF expected;
    };
    const Case cases[] = {
        {0, {4000, 3000}},    {90, {3000, 4000}},  {180, {4000, 3000}}, {270, {3000, 4000}},
        {-90, {3000, 4000}},  {450, {3000, 4000}}, {45, {4949.747468305833, 4949.747468305833}},
    };
    for (const Case &c : cases) {
        const QSizeF got = ZBImageTools::calcRotatedSize(QSizeF(4000, 3000), c.degrees);
        // Multiples of 90 are exact, so a truncated pixel size never loses a pixel.
        EXPECT_NEAR(got.width(), c.expected.width(), c.degrees % 90 ? 1e-6 : 0.0) << c.degrees;
        EXPECT_NEAR(got.height(), c.expected.height(), c.degrees % 90 ? 1e-6 : 0.0) << c.degrees;
    }
}

TEST(ImageToolsCompare, StrictlyLargerEqualOrOtherwise)
{
    struct Case {
        QSizeF size;
        qint64 angle;
        QSizeF fit;
        qint64 expected;
    };
    const Case cases[] = {
        {{100, 50}, 0, {101, 51}, 0},
        {{100, 50}, 90, {51, 101}, 0},
        {{100, 50}, 0, {100, 60}, 1},
        {{100, 50}, 90, {60, 100}, 1},
        {{100, 50}, 0, {90, 60}, 2},
        {{100, 50}, 90, {101, 51}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZBImageTools::compareImageWithSize(c.size, c.angle, c.fit), c.expected)
            << c.fit.width() << "x" << c.fit.height() << " at " << c.angle;
}

} // namespace
