/*
 * Checks how pixel blocks are allocated, described and passed on between bitmaps, images and
 * platform images. Most tests fill a bitmap with its own coordinates, so that a pixel read later
 * tells where it came from, and compare block addresses to tell sharing from copying. Frames and
 * converted images share one block, while a crop and a write to a platform image get their own.
 * The rest covers refusals: impossible sizes, blocks that are too small, a missing header and
 * rectangles without usable area end in a null pointer or an empty image, not in a crash.
 */
#include "foundation/ZBBitmap.h"
#include "foundation/ZBImage.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The raw size is that of the original picture, which scaleOfOriginal divides by; it need not
// match the pixels held.
ZBFileImgBaseInfoPtr header(double rawWidth = 40, double rawHeight = 20)
{
    return ZBFileImgBaseInfo::create(ZBPathString(QStringLiteral("/p/a.png")), QStringLiteral("image/png"), 8,
                                     ZBFileDate{1, 0}, QSizeF(rawWidth, rawHeight), 1, {});
}

// A 40 x 20 bitmap whose pixel (x, y) holds (x, y, 7, 255).
ZBBitmapPtr coordinateBitmap(int w = 40, int h = 20)
{
    auto bitmap = ZBBitmap::initEmptyBitmapWithPixelArrayFormat(ZBBitmap::kPixelArrayFormatRGBA8888, w, h);
    uint8_t *p = bitmap->bitmap()->pPlane[0];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows follow each other without padding, so the stride is w x 4 bytes. Coordinates go
            // into single bytes, so they stay distinct only up to 256 pixels a side.
            uint8_t *px = p + (size_t(y) * w + x) * 4;
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = 7;
            px[3] = 255;
        }
    return bitmap;
}

} // namespace

TEST(ZBBitmap, RecordAndAllocation)
{
    const auto b = ZBBitmap::initEmptyBitmapWithPixelArrayFormat(ZBBitmap::kPixelArrayFormatRGBA8888, 3, 2);
    const MBITMAP *r = b->bitmap();
    EXPECT_EQ(r->dwPixelArrayFormat, 0x37001777u);
    EXPECT_EQ(r->lWidth, 3);
    EXPECT_EQ(r->lHeight, 2);
    // Three pixels of four bytes make a pitch of 12, and two such rows make the 24 zero bytes
    // checked below.
    EXPECT_EQ(r->lPitch[0], 12);
    EXPECT_EQ(r->lPitch[1], 0);
    EXPECT_EQ(r->pPlane[1], nullptr);
    ASSERT_NE(r->pPlane[0], nullptr);
    // The record points into the block that the bitmap holds, so it is valid only as long as that
    // block is.
    EXPECT_EQ(r->pPlane[0], b->dataBits().data.get());
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(r->pPlane[0][i], 0);
    EXPECT_EQ(b->bytesPerRow(), 12u);
    EXPECT_EQ(b->bitsPerPixel(), 32u);
    EXPECT_EQ(b->bitmapInfo(), 1u);
    EXPECT_EQ(ZBBitmap::pixelArrayFormatFromCGBitmapInfo(77), 0x37001777u);
    EXPECT_EQ(ZBBitmap::pixelArrayFormatToCGBitmapInfo(5), 1u);
}

TEST(ZBBitmap, RefusesSizesItCannotHold)
{
    struct Case { qint64 w, h; };
    // In the third case both sides fit in 32 bits but the byte count, 2^42, does not. In the last,
    // the width itself would become 0 if cut to 32 bits.
    const Case cases[] = {{-1, 10}, {10, -1}, {1 << 20, 1 << 20}, {qint64(1) << 40, 1}};
    for (const Case &c : cases) {
        const ZBBitmap b(ZBBitmap::kPixelArrayFormatRGBA8888, c.w, c.h);
        // A refused size still gives a usable object; the null block is the only sign, so callers
        // have to look at it before touching pixels.
        EXPECT_EQ(b.dataBits().data, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(b.bitmap()->pPlane[0], nullptr);
    }
    // A given block too small for the size is not taken.
    const imageio::PixelBuffer small = ZBBitmap::allocatePixels(2, 2);
    // 4 x 4 pixels need 64 bytes, but the block was allocated for 16.
    const ZBBitmap tooBig(ZBBitmap::kPixelArrayFormatRGBA8888, 4, 4, small);
    EXPECT_EQ(tooBig.bitmap()->pPlane[0], nullptr);
    // 2 x 1 pixels need 8 of the 16 bytes. A block larger than needed is accepted, and is adopted
    // rather than copied.
    const ZBBitmap fits(ZBBitmap::kPixelArrayFormatRGBA8888, 2, 1, small);
    EXPECT_EQ(fits.bitmap()->pPlane[0], small.data.get());
}

TEST(ZBImage, FramesChangeHandsWithoutCopies)
{
    const auto first = coordinateBitmap();
    const auto second = coordinateBitmap();
    const uint8_t *block = first->dataBits().data.get();
    // Declared outside the inner scope so that it can be read after the ZBImage has been
    // destroyed.
    QImage platform;
    {
        ZBImage image(QList<ZBBitmapPtr>{first, second}, header());
        ASSERT_EQ(image.frameCount(), 2);
        EXPECT_EQ(image.width(), 40u);
        EXPECT_EQ(image.height(), 20u);
        EXPECT_EQ(image.bytesPerRow(), 160u);
        EXPECT_EQ(image.bitsPerPixel(), 32u);
        EXPECT_EQ(image.bitmapInfo(), 1u);
        EXPECT_EQ(image.frameDatas().at(0).data.get(), block);
        EXPECT_EQ(image.frameDatas().at(1).data.get(), second->dataBits().data.get());

        const ZBBitmapPtr preferred = image.preferredBitmap();
        ASSERT_TRUE(preferred);
        EXPECT_EQ(preferred->bitmap()->pPlane[0], block);
        EXPECT_EQ(preferred->width(), 40);

        platform = image.convertToImage();
        ASSERT_FALSE(platform.isNull());
        // constBits does not detach, so the address is that of the shared block; bits() could make
        // a copy and spoil the comparison.
        EXPECT_EQ(platform.constBits(), block);
        EXPECT_EQ(platform.format(), QImage::Format_RGBA8888_Premultiplied);
    }
    // The platform image keeps the block alive after the image is gone.
    EXPECT_EQ(platform.pixelColor(5, 3), QColor(5, 3, 7, 255));

    // A writer of the platform image gets its own copy; the frame stays as it was.
    QImage writable = platform;
    writable.setPixelColor(5, 3, QColor(0, 0, 0, 255));
    // Byte (3 x 40 + 5) x 4 = 500 is the red value of pixel (5, 3), which holds its x. It would be
    // 0 had the write reached the frame.
    EXPECT_EQ(first->bitmap()->pPlane[0][(3 * 40 + 5) * 4], 5);
}

TEST(ZBImage, CropCopiesTheInsideRows)
{
    const ZBImage image(QList<ZBBitmapPtr>{coordinateBitmap()}, header());
    // Origin and size are cut to whole numbers separately: 10.7 becomes 10 and 5.9 becomes 5.
    // Cutting the right edge instead, 16.6 to 16, would give a width of 6.
    const QImage crop = image.cropImage(QRectF(10.7, 3.2, 5.9, 2.5));
    ASSERT_EQ(crop.size(), QSize(5, 2));
    EXPECT_EQ(crop.pixelColor(0, 0), QColor(10, 3, 7, 255));
    EXPECT_EQ(crop.pixelColor(4, 1), QColor(14, 4, 7, 255));
    EXPECT_NE(crop.constBits(), image.frameDatas().first().data.get());

    // The part outside the picture is clipped: 40 - 35 and 20 - 15 leave 5 x 5.
    const QImage partly = image.cropImage(QRectF(35, 15, 20, 20));
    ASSERT_EQ(partly.size(), QSize(5, 5));
    EXPECT_EQ(partly.pixelColor(0, 0), QColor(35, 15, 7, 255));
    EXPECT_EQ(partly.pixelColor(4, 4), QColor(39, 19, 7, 255));

    EXPECT_TRUE(image.cropImage(QRectF(50, 0, 10, 10)).isNull());
    EXPECT_TRUE(image.cropImage(QRectF(-20, -20, 10, 10)).isNull());
    // A width of 0.5 is cut to 0, which leaves nothing to copy.
    EXPECT_TRUE(image.cropImage(QRectF(1, 1, 0.5, 3)).isNull());
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(image.cropImage(QRectF(nan, 0, 10, 10)).isNull());
    EXPECT_TRUE(image.cropImage(QRectF(0, 0, nan, 10)).isNull());
    // Here the right edge is -inf + inf, which is NaN, so testing the edges by comparison alone
    // would not catch it.
    EXPECT_TRUE(image.cropImage(QRectF(-inf, 0, inf, 10)).isNull());
}

TEST(ZBImage, FromPlatformImageIsPremultipliedAndNeedsAHeader)
{
    QImage source(2, 1, QImage::Format_ARGB32);
    // The source has straight alpha, so the stored red becomes 255 x 128 / 255 = 128, give or take
    // rounding. The second pixel loses its green altogether, being multiplied by 0.
    source.setPixelColor(0, 0, QColor(255, 0, 0, 128));
    source.setPixelColor(1, 0, QColor(0, 255, 0, 0));
    const ZBImage image(source, header(2, 1));
    ASSERT_EQ(image.frameCount(), 1);
    const uint8_t *p = image.frameDatas().first().data.get();
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 128);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(p[i], 0) << "transparent pixels are four zero bytes";

    EXPECT_EQ(ZBImage::createImageBitmapByImageRef(source, nullptr), nullptr);
    // Without a header the pixels are dropped as well, and the image reports no frames and no
    // size.
    const ZBImage headless(source, nullptr);
    EXPECT_EQ(headless.frameCount(), 0);
    EXPECT_EQ(headless.width(), 0u);
    EXPECT_EQ(headless.height(), 0u);
    EXPECT_EQ(headless.originalImgBaseInfo(), nullptr);
    EXPECT_TRUE(headless.convertToImage().isNull());
    EXPECT_EQ(headless.preferredBitmap(), nullptr);
    EXPECT_TRUE(ZBImage(QList<ZBBitmapPtr>{}, header()).convertToImage().isNull());
}

TEST(ZBImage, ScaleOfOriginal)
{
    const ZBImage image(QList<ZBBitmapPtr>{coordinateBitmap(20, 10)}, header(4001, 2000));
    // The scale comes from the widths: 2001 / 4001 is slightly above one half, whereas the heights
    // would give exactly 0.5. No frames are needed, as the stated width is used.
    ZBImage reduced(1, QColorSpace(QColorSpace::SRgb), 32, 2001 * 4, 2001, 1000, {}, header(4001, 2000));
    EXPECT_DOUBLE_EQ(reduced.scaleOfOriginal(), 2001.0 / 4001.0);
    EXPECT_DOUBLE_EQ(image.scaleOfOriginal(), 20.0 / 4001.0);
}

TEST(ZBImage, LayoutLargerThanItsBlockIsNeverRead)
{
    const imageio::PixelBuffer small = ZBBitmap::allocatePixels(4, 4);
    // The layout claims 400 x 100 = 40000 bytes while the block was allocated for 64. The crop
    // below lies inside the claimed size, so clipping cannot be what rejects it.
    const ZBImage image(1, QColorSpace(QColorSpace::SRgb), 32, 400, 100, 100, {small}, header());
    EXPECT_TRUE(image.convertToImage().isNull());
    EXPECT_TRUE(image.cropImage(QRectF(0, 0, 50, 50)).isNull());
    // A bitmap does come back, but with a null plane, so a non-null result does not mean there are
    // pixels.
    const ZBBitmapPtr preferred = image.preferredBitmap();
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->bitmap()->pPlane[0], nullptr);
}
