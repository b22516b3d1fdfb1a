// Rendering by the image tools: the direction of a turn, flips on screen
// axes after the turn, scaling to a final size and the identity shortcuts.
#include "foundation/ZBImageTools.h"

#include <QColor>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255);

// Top-left red, top-right green, bottom-left blue, bottom-right white.
QImage quadrantImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer halves set the borders: at 40 x 20 the right half starts at x = 20 and the
            // bottom half at y = 10. An odd side gives its extra column or row to the right or
            // bottom part.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            image.setPixel(x, y, !bottom ? (right ? kGreen : kRed) : (right ? kWhite : kBlue));
        }
    return image;
}

struct Corners {
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};

// Colours sampled well inside each quadrant.
Corners cornersOf(const QImage &image)
{
    const int w = image.width(), h = image.height();
    // In a 40 x 20 image these are (10, 5), (30, 5), (10, 15) and (30, 15), ten columns and five
    // rows away from the borders between the quadrants, so smoothing along those borders does not
    // reach them.
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4),
            image.pixel(3 * w / 4, 3 * h / 4)};
}

// Compares colour names in the #rrggbb form, which leaves alpha out, so alpha is not checked here.
// EXPECT keeps going, so one failing case reports all its wrong corners.
void expectCorners(const QImage &image, const Corners &want, const char *what)
{
    const Corners got = cornersOf(image);
    EXPECT_EQ(QColor(got.topLeft).name(), QColor(want.topLeft).name()) << what << " top-left";
    EXPECT_EQ(QColor(got.topRight).name(), QColor(want.topRight).name()) << what << " top-right";
    EXPECT_EQ(QColor(got.bottomLeft).name(), QColor(want.bottomLeft).name()) << what << " bottom-left";
    EXPECT_EQ(QColor(got.bottomRight).name(), QColor(want.bottomRight).name()) << what << " bottom-right";
}

TEST(ImageToolsRender, TurnsAndFlipsMoveTheQuadrantsOnScreen)
{
    const QImage source = quadrantImage(40, 20);
    struct Case {
        const char *what;
        ZBImageRotateAngle angle;
        QSize size;
        Corners corners;
    };
    // Corners are listed top-left, top-right, bottom-left, bottom-right. The last row settles the
    // order of steps: the right turn gives blue, red, white, green, and mirroring that left to
    // right gives red, blue, green, white. Mirroring first and turning afterwards would give
    // white, green, blue, red.
    const Case cases[] = {
        // A right turn is clockwise: the bottom-left corner comes to the top-left.
        {"right turn", ZBImageRotateAngle(90, 0, 0), {20, 40}, {kBlue, kRed, kWhite, kGreen}},
        {"left turn", ZBImageRotateAngle(-90, 0, 0), {20, 40}, {kGreen, kWhite, kRed, kBlue}},
        {"270", ZBImageRotateAngle(270, 0, 0), {20, 40}, {kGreen, kWhite, kRed, kBlue}},
        {"half turn", ZBImageRotateAngle(180, 0, 0), {40, 20}, {kWhite, kBlue, kGreen, kRed}},
        {"horizontal flip", ZBImageRotateAngle(0, 180, 0), {40, 20}, {kGreen, kRed, kWhite, kBlue}},
        {"vertical flip", ZBImageRotateAngle(0, 0, 180), {40, 20}, {kBlue, kWhite, kRed, kGreen}},
        {"both flips", ZBImageRotateAngle(0, 180, 180), {40, 20}, {kWhite, kBlue, kGreen, kRed}},
        // The flip mirrors the turned picture on screen axes.
        {"right turn, then mirrored", ZBImageRotateAngle(90, 180, 0), {20, 40}, {kRed, kBlue, kGreen, kWhite}},
    };
    for (const Case &c : cases) {
        const QImage out = ZBImageTools::imageRotatedByAngle(source, c.angle);
        // The size must hold before any sampling, because the sample points are computed from it.
        ASSERT_EQ(out.size(), c.size) << c.what;
        expectCorners(out, c.corners, c.what);
    }
}

TEST(ImageToolsRender, QuarterTurnsMoveEveryPixelExactly)
{
    for (const QSize size : {QSize(7, 5), QSize(8, 6)}) {
        const int w = size.width(), h = size.height();
        QImage source(size, QImage::Format_RGBA8888_Premultiplied);
        // Red grows with x and green with y, so each source pixel has a colour of its own and a
        // shift by one pixel shows. The largest values, 211, 203 and 200, fit into a byte.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.setPixel(x, y, qRgb(x * 30 + 1, y * 40 + 3, 200 - x * y));
        struct Case {
            qint64 degrees;
            std::function<QPoint(int, int)> from;   // source pixel of output pixel (x, y)
        };
        // For 90 degrees and 7 x 5, output (0, 0) comes from (0, 4), the bottom-left pixel, and
        // output (4, 0) from (0, 0). The functions capture w and h by reference, so they may not
        // outlive this round of the size loop.
        const Case cases[] = {
            {90, [&](int x, int y) { return QPoint(y, h - 1 - x); }},
            {180, [&](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); }},
            {270, [&](int x, int y) { return QPoint(w - 1 - y, x); }},
            {-90, [&](int x, int y) { return QPoint(w - 1 - y, x); }},
        };
        for (const Case &c : cases) {
            const QImage out = ZBImageTools::imageRotatedByAngle(source, c.degrees);
            ASSERT_EQ(out.size(), c.degrees == 180 ? size : size.transposed()) << c.degrees;
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    ASSERT_EQ(out.pixel(x, y), source.pixel(c.from(x, y)))
                        << c.degrees << " at " << x << "," << y << " of " << w << "x" << h;
        }
    }
}

TEST(ImageToolsRender, HorizontalFlipReversesEveryRow)
{
    QImage source(9, 4, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            source.setPixel(x, y, qRgb(x * 25, y * 60, 7));
    const QImage out = ZBImageTools::imageRotatedByAngle(source, ZBImageRotateAngle(0, 180, 0));
    ASSERT_EQ(out.size(), source.size());
    // With nine columns, column 0 takes column 8 and column 4 keeps its place, so a mirror axis
    // that is off by one pixel fails at once.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(out.pixel(x, y), source.pixel(8 - x, y)) << x << "," << y;
}

TEST(ImageToolsRender, NothingToDoReturnsTheVeryImage)
{
    const QImage source = quadrantImage(8, 8);
    // QImage shares its pixels between copies, so an equal constBits address proves that the
    // result still uses the source's buffer.
    EXPECT_EQ(ZBImageTools::imageRotatedByAngle(source, 0).constBits(), source.constBits());
    EXPECT_EQ(ZBImageTools::imageRotatedByAngle(source, ZBImageRotateAngle::zeroAngle()).constBits(),
              source.constBits());
    // A full turn looks the same but does not count as nothing to do: 360 must give a buffer of
    // its own.
    EXPECT_NE(ZBImageTools::imageRotatedByAngle(source, 360).constBits(), source.constBits());
    EXPECT_TRUE(ZBImageTools::imageRotatedByAngle(QImage(), 90).isNull());
}

TEST(ImageToolsRender, FinalSizeIsMetExactly)
{
    struct Case {
        QSize source;
        qint64 degrees;
        QSizeF final;
    };
    // The final size wins over the proportions: 333 x 777 becomes 100 x 100. The rows also cover
    // enlarging, 10 x 10 to 49 x 49, and a three-pixel side shrunk to one.
    const Case cases[] = {
        {{4000, 3000}, 90, {150, 200}},
        {{333, 777}, 0, {100, 100}},
        {{97, 13}, 90, {31, 297}},
        {{1000, 3}, 0, {7, 1}},
        {{10, 10}, 0, {49, 49}},
        {{640, 480}, 270, {3, 4}},
    };
    for (const Case &c : cases) {
        QImage source(c.source, QImage::Format_RGBA8888_Premultiplied);
        source.fill(Qt::gray);
        const QImage out = ZBImageTools::convertImage(source, c.degrees, c.final);
        EXPECT_EQ(out.size(), c.final.toSize()) << c.source.width() << "x" << c.source.height() << " to "
                                                << c.final.width() << "x" << c.final.height();
    }
}

TEST(ImageToolsRender, StrongReductionAveragesInsteadOfAliasing)
{
    // One-pixel checkerboard: any point sampling gives black or white.
    QImage source(400, 400, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            source.setPixel(x, y, (x + y) % 2 ? kWhite : qRgb(0, 0, 0));
    const QImage out = ZBImageTools::convertImage(source, 0, QSizeF(40, 40));
    ASSERT_EQ(out.size(), QSize(40, 40));
    // Each output pixel stands for a 10 x 10 block with 50 black and 50 white pixels, whose mean
    // is 127.5. The tolerance accepts grays from 104 to 152, while a single picked pixel would
    // give 0 or 255 and fail.
    for (const QPoint p : {QPoint(20, 20), QPoint(5, 33), QPoint(31, 9)})
        EXPECT_NEAR(qGray(out.pixel(p)), 128, 24) << p.x() << "," << p.y();
}

TEST(ImageToolsRender, ObliqueTurnLeavesTransparentCorners)
{
    QImage source(100, 50, QImage::Format_RGBA8888_Premultiplied);
    source.fill(Qt::red);
    const QImage out = ZBImageTools::imageRotatedByAngle(source, 45);
    // The expected size is taken from calcRotatedSize with fractions cut off, so the two functions
    // must agree. Plain geometry gives (100 + 50) x 0.7071, about 106.07, for both sides.
    const QSizeF box = ZBImageTools::calcRotatedSize(QSizeF(100, 50), 45);
    EXPECT_EQ(out.size(), QSize(int(box.width()), int(box.height())));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(out.pixel(out.width() - 1, out.height() - 1)), 0);
    EXPECT_EQ(out.pixel(out.width() / 2, out.height() / 2), qRgb(255, 0, 0));
}

TEST(ImageToolsRender, UnusableInputsGiveNoImage)
{
    const QImage source = quadrantImage(8, 8);
    EXPECT_TRUE(ZBImageTools::convertImage(source, ZBImageRotateAngle(90, 0, 0), 0, 1).isNull());
    EXPECT_TRUE(ZBImageTools::convertImage(source, ZBImageRotateAngle(90, 0, 0), NAN, 1).isNull());
    // 1e9 x 1e9 would be 10 to the power of 18 pixels, so the call has to refuse such a size.
    EXPECT_TRUE(ZBImageTools::convertImage(source, ZBImageRotateAngle(0, 0, 0), 1e9, 1e9).isNull());
    EXPECT_TRUE(ZBImageTools::convertImage(source, 0, QSizeF(0, 10)).isNull());
    // An angle that is not a number turns by nothing (but still makes a copy).
    const QImage same = ZBImageTools::imageRotatedByAngle(source, ZBImageRotateAngle(NAN, 0, 0));
    ASSERT_EQ(same.size(), source.size());
    expectCorners(same, {kRed, kGreen, kBlue, kWhite}, "NaN angle");
}

} // namespace
