// The histogram's counting, the full-height count and the rendering of the
// three curves, on small pixel blocks whose counts are known.
#include "shell/ZBGrayHistogram.h"
#include "shell/ZBGrayHistogramView.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Pixel {
    uchar r, g, b, a;
};

std::vector<uchar> block(const std::vector<Pixel> &pixels)
{
    std::vector<uchar> out;
    for (const Pixel &p : pixels)
        out.insert(out.end(), {p.r, p.g, p.b, p.a});
    return out;
}

ZBGrayHistogramDataInfos countOf(const std::vector<uchar> &bytes, int width, int height, int bytesPerRow = 0)
{
    const auto infos = ZBGrayHistogram::countPixels(bytes.data(), width, height,
                                                    bytesPerRow ? bytesPerRow : width * 4, 32);
    EXPECT_TRUE(infos.has_value());
    return infos.value_or(ZBGrayHistogramDataInfos());
}

}

TEST(GrayHistogram, CountsEachChannelOfSmallFixtures)
{
    struct Case {
        const char *name;
        std::vector<Pixel> pixels;
        int width;
        // (channel, bin, count) that must hold; every other bin is 0.
        std::vector<std::tuple<int, int, qint64>> bins;
        qint64 maxGrayValue;
    };
    std::vector<Pixel> gradient;
    for (int i = 0; i < 256; ++i)
        gradient.push_back({uchar(i), uchar(255 - i), 7, 255});
    std::vector<std::tuple<int, int, qint64>> gradientBins;
    for (int i = 0; i < 256; ++i) {
        gradientBins.emplace_back(0, i, 1);
        gradientBins.emplace_back(1, i, 1);
    }
    gradientBins.emplace_back(2, 7, 256);
    const std::vector<Case> cases = {
        {"solid red 3x2", std::vector<Pixel>(6, {255, 0, 0, 255}), 3, {{0, 255, 6}, {1, 0, 6}, {2, 0, 6}}, 6},
        // Premultiplied: a fully transparent pixel's colour bytes are 0.
        {"transparent 2x2", std::vector<Pixel>(4, {0, 0, 0, 0}), 2, {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}}, 4},
        {"half-transparent white", std::vector<Pixel>(2, {128, 128, 128, 128}), 2,
         {{0, 128, 2}, {1, 128, 2}, {2, 128, 2}}, 2},
        // 511 bins of count 1 and one of 256: the 16th tallest is 1, so 2 is drawn at full height.
        {"gradient 256x1", gradient, 256, gradientBins, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int height = int(c.pixels.size()) / c.width;
        const ZBGrayHistogramDataInfos infos = countOf(block(c.pixels), c.width, height);
        std::array<std::array<qint64, 256>, 3> expected{};
        for (const auto &[channel, bin, count] : c.bins)
            expected[channel][bin] = count;
        EXPECT_EQ(infos.data, expected);
        EXPECT_EQ(infos.maxGrayValue, c.maxGrayValue);
        EXPECT_FALSE(infos.isDataEmpty);
    }
}

TEST(GrayHistogram, RowPaddingIsSkippedAndBadLayoutsGiveTheZeroRecord)
{
    // Two rows of one red pixel, each row padded with 4 bytes of white that must not count.
    const std::vector<uchar> padded = {255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    const ZBGrayHistogramDataInfos infos = countOf(padded, 1, 2, 8);
    EXPECT_EQ(infos.data[0][255], 2);
    EXPECT_EQ(infos.data[1][0], 2);
    EXPECT_EQ(infos.data[1][255], 0);

    for (const auto &[bytesPerRow, bitsPerPixel] : std::vector<std::pair<int, int>>{{4, 32}, {8, 16}}) {
        // A row shorter than its pixels, or a pixel step below 3 bytes.
        const auto bad = ZBGrayHistogram::countPixels(padded.data(), 2, 2, bytesPerRow, bitsPerPixel);
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->maxGrayValue, 0);
        EXPECT_EQ(bad->data[0][255], 0);
    }
    EXPECT_EQ(ZBGrayHistogram::countPixels(nullptr, 2, 2, 8, 32)->maxGrayValue, 0);
}

TEST(GrayHistogram, ACancelledCountGivesNothing)
{
    const std::vector<uchar> bytes(4 * 16, 200);
    int asked = 0;
    const auto infos = ZBGrayHistogram::countPixels(bytes.data(), 4, 4, 16, 32, [&] { return ++asked > 2; });
    EXPECT_FALSE(infos.has_value());
    EXPECT_EQ(asked, 3);   // asked after each row: stopped after the third
}

TEST(GrayHistogram, FullHeightCountCutsTheFewTallestBins)
{
    struct Case {
        const char *name;
        std::vector<qint64> counts;   // placed into the first bins of red, then green, then blue
        qint64 expected;
    };
    std::vector<qint64> sixteenEqual(16, 50);
    std::vector<qint64> photo = {1000, 900, 800};   // three tall bins
    for (int i = 0; i < 20; ++i)
        photo.push_back(100);                         // the 16th tallest is 100
    const std::vector<Case> cases = {
        {"all zero", {}, 0},
        {"one bin", {9}, 9},
        {"sixteen bins share the largest count", sixteenEqual, 50},
        {"tallest bins cut at twice the 16th", photo, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZBGrayHistogramDataInfos infos;
        for (size_t i = 0; i < c.counts.size(); ++i)
            infos.data[i / 256][i % 256] = c.counts[i];
        EXPECT_EQ(ZBGrayHistogram::fullHeightCount(infos), c.expected);
    }
}

TEST(GrayHistogram, RenderingFillsEachCurveWithItsChannelAt204)
{
    // Red and green full height at value 10, blue half height at value 200.
    ZBGrayHistogramDataInfos infos;
    infos.data[0][10] = 100;
    infos.data[1][10] = 100;
    infos.data[2][200] = 50;
    infos.maxGrayValue = 100;
    const QImage image = ZBGrayHistogram::renderImage(infos, 40);
    ASSERT_EQ(image.size(), QSize(256, 40));
    auto at = [&](int x, int y) {
        const uchar *p = image.constScanLine(y) + 4 * x;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Near the top of column 10: red and green overlap (yellow), at 80 % opacity.
    EXPECT_EQ(at(10, 1), (std::array<int, 4>{204, 204, 0, 204}));
    // Column 200: blue only in the bottom half.
    EXPECT_EQ(at(200, 35), (std::array<int, 4>{0, 0, 204, 204}));
    EXPECT_EQ(at(200, 5), (std::array<int, 4>{0, 0, 0, 0}));
    // Far from every peak nothing is covered.
    EXPECT_EQ(at(100, 10), (std::array<int, 4>{0, 0, 0, 0}));

    // Nothing to draw: fully transparent; no height: no image.
    infos.maxGrayValue = 0;
    const QImage empty = ZBGrayHistogram::renderImage(infos, 40);
    ASSERT_FALSE(empty.isNull());
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(empty.pixel(x, y), 0u);
    EXPECT_TRUE(ZBGrayHistogram::renderImage(infos, 0).isNull());
}

TEST(GrayHistogram, TheViewKeepsItsRecordWhenBothAreEmptyAndRendersIntoItsInsetRect)
{
    ZBGrayHistogramView view;
    view.resize(258, 62);
    EXPECT_EQ(view.histogramRect(), QRectF(1, 1, 256, 60));
    ZBGrayHistogramDataInfos solid;
    solid.data[0][255] = 6;
    solid.maxGrayValue = 6;
    view.setGrayHistogramDataInfos(solid);
    EXPECT_EQ(view.grayHistogramDataInfos().maxGrayValue, 6);
    EXPECT_EQ(view.createGrayHistogramImage().size(), QSize(256, 60));

    ZBGrayHistogramDataInfos empty;
    empty.isDataEmpty = true;
    view.setGrayHistogramDataInfos(empty);   // taken: the shown record is not marked empty
    EXPECT_EQ(view.grayHistogramDataInfos().maxGrayValue, 0);
    ZBGrayHistogramDataInfos another = empty;
    another.maxGrayValue = 3;
    view.setGrayHistogramDataInfos(another);   // both marked empty: nothing changes
    EXPECT_EQ(view.grayHistogramDataInfos().maxGrayValue, 0);

    // Drawn through the widget: the cached image is made on the first paint.
    view.setGrayHistogramDataInfos(solid);
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(view.imageGrayHistogram().size(), QSize(256, 60));
    // The red line at value 255 (the curve's last point, drawn in column 254)
    // reaches the top at the right edge of the curve area.
    const QColor c = shot.pixelColor(1 + 254, 5);
    EXPECT_GT(c.red(), 150);
    EXPECT_LT(c.green(), 60);
}
