// The slideshow shows every picture upright, as the viewer does: each EXIF
// orientation turns and mirrors as its number says.
#include "platform/Slideshow.h"

#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Mean absolute difference per channel of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // One common format lets the pixels be compared directly. Both pictures must have the same
    // size, since b is read at a's coordinates, and must not be empty, since the sum is divided by
    // the pixel count.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The scale is 0 to 255: a picture that is off by 36 in one channel everywhere gives 36 / 3 =
    // 12.
    return sum / (3.0 * x.width() * x.height());
}

}

TEST(SlideshowOrientation, EachOrientationMovesTheStoredCornersWhereItsNumberSays)
{
    // Stored 3 x 2: red at the top left, green at the top right, blue at the bottom left.
    QImage stored(3, 2, QImage::Format_RGB32);
    // The remaining pixels are white, so none of them can pass for one of the three marks.
    stored.fill(Qt::white);
    stored.setPixel(0, 0, qRgb(255, 0, 0));
    stored.setPixel(2, 0, qRgb(0, 255, 0));
    stored.setPixel(0, 1, qRgb(0, 0, 255));
    struct Case { int orientation; QSize size; QPoint red, green, blue; };
    // Three corners are enough to tell all eight orientations apart. For 6, a clockwise quarter
    // turn, stored (x, y) lands at (1 - y, x): green moves from (2, 0) to (1, 2). The last row
    // shows that 0 is treated like 1.
    const Case cases[] = {
        {1, {3, 2}, {0, 0}, {2, 0}, {0, 1}},
        {2, {3, 2}, {2, 0}, {0, 0}, {2, 1}},
        {3, {3, 2}, {2, 1}, {0, 1}, {2, 0}},
        {4, {3, 2}, {0, 1}, {2, 1}, {0, 0}},
        {5, {2, 3}, {0, 0}, {0, 2}, {1, 0}},
        {6, {2, 3}, {1, 0}, {1, 2}, {0, 0}},
        {7, {2, 3}, {1, 2}, {1, 0}, {0, 2}},
        {8, {2, 3}, {0, 2}, {0, 0}, {1, 2}},
        {0, {3, 2}, {0, 0}, {2, 0}, {0, 1}},
    };
    for (const Case &c : cases) {
        const QImage shown = Slideshow::orientedImage(stored, c.orientation);
        // Fatal, because the positions below lie outside a picture whose sides were not swapped.
        ASSERT_EQ(shown.size(), c.size) << c.orientation;
        EXPECT_EQ(shown.pixel(c.red), qRgb(255, 0, 0)) << c.orientation;
        EXPECT_EQ(shown.pixel(c.green), qRgb(0, 255, 0)) << c.orientation;
        EXPECT_EQ(shown.pixel(c.blue), qRgb(0, 0, 255)) << c.orientation;
    }
}

TEST(SlideshowOrientation, RealFilesOfEveryOrientationShowAsTheirUntaggedReference)
{
    const QString folder = QStringLiteral(VITRINE_CORPUS_DIR) + "/exif-orientation/imaging";
    // The pictures live outside the test, so a machine without them skips instead of failing.
    if (!QFileInfo(folder + "/orientation_0.jpg").isFile())
        GTEST_SKIP() << "corpus missing";
    const QSize box(512, 512);
    const QImage reference = Slideshow::slideImage(QUrl::fromLocalFile(folder + "/orientation_0.jpg"), box);
    ASSERT_FALSE(reference.isNull());
    for (int n = 1; n <= 8; ++n) {
        const QImage shown =
            Slideshow::slideImage(QUrl::fromLocalFile(folder + QStringLiteral("/orientation_%1.jpg").arg(n)), box);
        // meanDifference relies on equal sizes, so a mismatch ends the test here.
        ASSERT_EQ(shown.size(), reference.size()) << n;
        // JPEG is lossy, so the pictures are compared by a small average difference rather than
        // pixel by pixel.
        EXPECT_LT(meanDifference(shown, reference), 12.0) << "orientation " << n;
    }
}
