/*
 * Checks how images are measured, fitted into a box and scaled, mostly with 2:1 or 1:2 shapes so
 * that a crop on the wrong axis or side shows. The fitting arithmetic is first pinned down as
 * plain rectangles in a table. The same methods are then run on two-coloured images, where one
 * sampled pixel tells which part survived. Null images and empty sizes are expected to give null
 * or empty results.
 */
#include "foundation/ImageAdditions.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(ImageAdditions, LargestRepresentation)
{
    // All three areas are 100, so only the tie rule decides.
    EXPECT_EQ(ImageAdditions::largestRepresentation({QSize(10, 10), QSize(20, 5), QSize(5, 20)}), 0);   // first of equals
    EXPECT_EQ(ImageAdditions::largestRepresentation({QSize(1, 1), QSize(3, 3), QSize(2, 4)}), 1);
    // A zero or negative side disqualifies a size, and -1 means that no candidate was left.
    EXPECT_EQ(ImageAdditions::largestRepresentation({QSize(0, 10), QSize(-5, 5)}), -1);
    EXPECT_EQ(ImageAdditions::largestRepresentation({}), -1);
    EXPECT_EQ(ImageAdditions::sizeLargestRepresentation(QImage(30, 20, QImage::Format_RGBA8888)), QSizeF(30, 20));
}

TEST(ImageAdditions, FitRectsTable)
{
    struct Case { QSizeF source; int method; QRectF src, dst; };
    const QRectF box(0, 0, 100, 100);
    // For 400x200 in the square box, methods 0 to 2 cut a 200x200 square: centred at (400-200)/2 =
    // 100, at the start, or at the end. Method 3 keeps the whole source and scales by 100/400,
    // giving 100x50 placed (100-50)/2 = 25 from the edge. The unlisted method 9 lands on the same
    // rectangle as 1.
    const Case cases[] = {
        {{400, 200}, 0, {100, 0, 200, 200}, box},
        {{400, 200}, 1, {0, 0, 200, 200}, box},
        {{400, 200}, 2, {200, 0, 200, 200}, box},
        {{400, 200}, 3, {0, 0, 400, 200}, {0, 25, 100, 50}},
        {{400, 200}, 9, {0, 0, 200, 200}, box},
        {{200, 400}, 0, {0, 100, 200, 200}, box},
        {{200, 400}, 1, {0, 200, 200, 200}, box},   // keeps the top (source origin bottom left)
        {{200, 400}, 2, {0, 0, 200, 200}, box},
        {{200, 400}, 3, {0, 0, 200, 400}, {25, 0, 50, 100}},
    };
    for (const Case &c : cases) {
        const auto r = ImageAdditions::fitRects(c.source, box, c.method);
        EXPECT_EQ(r.source, c.src) << c.source.width() << "x" << c.source.height() << " method " << c.method;
        EXPECT_EQ(r.destination, c.dst) << c.source.width() << "x" << c.source.height() << " method " << c.method;
    }
    EXPECT_TRUE(ImageAdditions::fitRects(QSizeF(0, 10), box, 0).source.isEmpty());
    EXPECT_TRUE(ImageAdditions::fitRects(QSizeF(10, 10), QRectF(0, 0, 0, 10), 3).destination.isEmpty());
}

TEST(ImageAdditions, CropToFitKeepsTheChosenSide)
{
    // Left half red, right half blue.
    QImage source(40, 20, QImage::Format_RGBA8888);
    source.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            source.setPixelColor(x, y, Qt::blue);
    EXPECT_EQ(ImageAdditions::imageToFitSize(source, QSize(10, 10), 1).pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(ImageAdditions::imageToFitSize(source, QSize(10, 10), 2).pixelColor(5, 5), QColor(Qt::blue));
    // Scaled by 10/40 the picture is 10x5 inside a 10x10 result, so row 0 lies in the margin while
    // row 5 lies in the picture.
    const QImage fitted = ImageAdditions::imageScaledToFitSize(source, QSize(10, 10));
    EXPECT_EQ(fitted.pixelColor(5, 0).alpha(), 0);    // letterboxed
    EXPECT_EQ(fitted.pixelColor(1, 5), QColor(Qt::red));
    EXPECT_EQ(fitted.pixelColor(8, 5), QColor(Qt::blue));

    // Top half green, bottom half black: keeping the start of a tall image keeps the top.
    QImage tall(20, 40, QImage::Format_RGBA8888);
    tall.fill(Qt::black);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            tall.setPixelColor(x, y, Qt::green);
    // QImage counts rows from the top, while the table's rectangles count from the bottom. This
    // fails if the vertical flip between them is lost.
    EXPECT_EQ(ImageAdditions::imageToFitSize(tall, QSize(10, 10), 1).pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(ImageAdditions::imageToFitSize(tall, QSize(10, 10), 2).pixelColor(5, 5), QColor(Qt::black));
    EXPECT_TRUE(ImageAdditions::imageCroppedToFitSize(QImage(), QSize(10, 10)).isNull());
}

TEST(ImageAdditions, ScalingProportionally)
{
    QImage source(40, 20, QImage::Format_RGBA8888_Premultiplied);
    source.fill(Qt::white);
    const QImage same = ImageAdditions::imageByScalingProportionallyToSize(source, QSizeF(100, 100));
    // Equal data pointers show that an image already within the limit is returned sharing its
    // pixels, neither copied nor enlarged.
    EXPECT_EQ(same.constBits(), source.constBits());
    QImage retina = source;
    retina.setDevicePixelRatio(2.0);
    // At ratio 2 the image measures 20x10 device-independent units, yet the result has to measure
    // 40x20, its size in pixels.
    EXPECT_EQ(ImageAdditions::imageByScalingProportionallyToSize(retina, QSizeF(40, 20)).deviceIndependentSize(),
              QSizeF(40, 20));

    const QImage half = ImageAdditions::imageByScalingProportionallyToSize(source, QSizeF(20, 20));
    // The tighter side sets the scale: 20/40 = 0.5, so the height becomes 10 and not the 20
    // allowed.
    EXPECT_EQ(half.size(), QSize(20, 10));
    const QImage onGrey = ImageAdditions::imageByScalingProportionallyToSize(QImage(), QSizeF(20, 20), Qt::gray);
    EXPECT_TRUE(onGrey.isNull());
}
