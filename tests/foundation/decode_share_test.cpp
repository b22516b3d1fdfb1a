// One decode per file and size: the loader makes smaller sizes of a file from
// a decode of it that is done or in flight, reads the file once per load, and
// never serves the pixels of an older state of the file.
#include "foundation/PublicObject.h"
#include "foundation/ZBDecodeShare.h"
#include "foundation/ZBPhotoLoader.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A fresh loader and fresh counters for each test. Members are destroyed in reverse order, so the
// registry goes before the temporary folder that holds the photos.
class DecodeShare : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PublicObject registry;
    ZBPhotoLoader *loader = nullptr;

    void SetUp() override
    {
        loader = registry.photoLoader();
        loader->setSizeForCheckLargeFitin(QSizeF(1920, 1080));
        // The decode share and the decode records are reached through static calls and outlive a
        // test. Without these resets, decodes of an earlier test would be counted in the next one.
        ZBDecodeShare::shared().clear();
        ZBPhotoLoader::resetDecodeRecords();
        ZBPhotoLoader::setDecodeCountingEnabled(true);
    }
    // Counting is a static switch, so it is turned off again for whatever runs later in the
    // process.
    void TearDown() override { ZBPhotoLoader::setDecodeCountingEnabled(false); }

    // A 2400 x 1600 photograph-like JPEG without an embedded thumbnail.
    ZBPathString photo(const QString &name, QColor tint = QColor(30, 80, 160))
    {
        QImage image(2400, 1600, QImage::Format_RGB32);
        QPainter p(&image);
        // The gradient starts with the tint in the top left corner, so the first pixel of row 0 is
        // close to it. AFileReadAgainIsDecodedAgain relies on that to tell two versions of a file
        // apart.
        QLinearGradient g(0, 0, 2400, 1600);
        g.setColorAt(0, tint);
        g.setColorAt(1, QColor(220, 170, 60));
        p.fillRect(image.rect(), g);
        // The painter has to finish before the image is saved.
        p.end();
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns one.
        EXPECT_TRUE(image.save(path, "JPEG", 90));
        return ZBPathString(path);
    }

    // Counts the records that were made from another decode (true) or from the file (false).
    // Records marked embedded are left out of both.
    static int count(bool derived)
    {
        int n = 0;
        for (const ZBPhotoLoader::DecodeRecord &r : ZBPhotoLoader::decodeRecords())
            n += (r.derived == derived && !r.embedded) ? 1 : 0;
        return n;
    }

    static int maxChannelDifference(const ZBImagePtr &a, const ZBImagePtr &b)
    {
        const imageio::PixelBuffer &pa = a->frameDatas().first();
        const imageio::PixelBuffer &pb = b->frameDatas().first();
        // 256 is more than two bytes can differ by, so images of unequal size fail against every
        // tolerance up to 255.
        if (pa.width != pb.width || pa.height != pb.height)
            return 256;
        int most = 0;
        // The bytes are widened to int before subtracting, so 3 against 5 gives -2 and then 2.
        for (size_t i = 0; i < pa.byteCount(); ++i)
            most = std::max(most, std::abs(int(pa.data[i]) - int(pb.data[i])));
        return most;
    }
};

TEST_F(DecodeShare, SmallSizesComeFromOneDecodeOfTheFile)
{
    const ZBPathString path = photo(QStringLiteral("a.jpg"));
    // The scope lives to the end of the test, so the header and both loads fall inside it. The
    // single file read expected below covers all three.
    const ZBPhotoLoader::ReadOnceScope readOnce;
    const ZBFileImgBaseInfoPtr header = loader->loadImgBaseInfo(path, nullptr);
    ASSERT_TRUE(header);
    const ZBImagePtr small = loader->loadImage(path, ImageScaleTypeSmallThumb, header, nullptr, nullptr);
    const ZBImagePtr fit256 = loader->loadImage(path, ImageScaleTypeFit256, header, nullptr, nullptr);
    ASSERT_TRUE(small && fit256);
    EXPECT_EQ(small->width(), fit256->width());
    EXPECT_EQ(count(false), 1);
    EXPECT_EQ(count(true), 1);
    // Header and decode: the file's bytes were read once.
    EXPECT_EQ(ZBPhotoLoader::fileReadCount(), 1);
}

TEST_F(DecodeShare, SmallerSizesAreMadeFromALargerDecodeCloseToTheirOwn)
{
    const ZBPathString path = photo(QStringLiteral("b.jpg"));
    const ZBFileImgBaseInfoPtr header = loader->loadImgBaseInfo(path, nullptr);
    const ZBImagePtr screen = loader->loadImage(path, ImageScaleTypeFitScreen, header, nullptr, nullptr);
    ASSERT_TRUE(screen);
    const ImageScaleType smaller[] = {ImageScaleTypeFit256, ImageScaleTypeSmallThumb, 4};
    std::vector<ZBImagePtr> derived;
    for (ImageScaleType t : smaller)
        derived.push_back(loader->loadImage(path, t, header, nullptr, nullptr));
    // Checked before the direct decodes below, which would add to the count of decodes from the
    // file.
    EXPECT_EQ(count(false), 1) << "only the screen fit was decoded";
    EXPECT_EQ(count(true), 3);
    // The same sizes decoded from the file (a header of its own shares nothing).
    const ZBFileImgBaseInfoPtr own = loader->loadImgBaseInfo(path, nullptr);
    for (size_t i = 0; i < std::size(smaller); ++i) {
        const ZBImagePtr direct = loader->loadImage(path, smaller[i], own, nullptr, nullptr);
        ASSERT_TRUE(direct && derived[i]) << smaller[i];
        // Scaling from pixels and decoding from the file need not agree to the byte, so each
        // channel may be off by up to 3 of 255.
        EXPECT_LE(maxChannelDifference(derived[i], direct), 3) << "type " << smaller[i];
    }
}

TEST_F(DecodeShare, RequestsOfASizeInFlightWaitForIt)
{
    const ZBPathString path = photo(QStringLiteral("c.jpg"));
    const ZBFileImgBaseInfoPtr header = loader->loadImgBaseInfo(path, nullptr);
    // Sized before the threads start, so that each writes its own slot and the vector never
    // reallocates under them. The index is captured by value because the loop goes on changing it.
    std::vector<ZBImagePtr> results(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = loader->loadImage(path, ImageScaleTypeFit256, header, nullptr, nullptr); });
    // The results may be read only after all threads are joined.
    for (std::thread &t : threads)
        t.join();
    for (const ZBImagePtr &r : results)
        ASSERT_TRUE(r);
    // Six requests, whatever their order: one decodes the file and the other five take their
    // picture from it.
    EXPECT_EQ(count(false), 1);
    EXPECT_EQ(count(true), 5);
}

TEST_F(DecodeShare, AFileReadAgainIsDecodedAgain)
{
    const ZBPathString path = photo(QStringLiteral("d.jpg"), Qt::red);
    const ZBFileImgBaseInfoPtr first = loader->loadImgBaseInfo(path, nullptr);
    const ZBImagePtr before = loader->loadImage(path, ImageScaleTypeFit256, first, nullptr, nullptr);
    ASSERT_TRUE(before);
    // Rewritten at once with the same size (the time stamp may not even change).
    photo(QStringLiteral("d.jpg"), Qt::green);
    // The header loaded anew is what sets the second load apart from the first; path, size type
    // and perhaps the time stamp are the same.
    const ZBFileImgBaseInfoPtr second = loader->loadImgBaseInfo(path, nullptr);
    const ZBImagePtr after = loader->loadImage(path, ImageScaleTypeFit256, second, nullptr, nullptr);
    ASSERT_TRUE(after);
    EXPECT_EQ(count(false), 2);
    const uint8_t *b = before->frameDatas().first().row(0);
    const uint8_t *a = after->frameDatas().first().row(0);
    // Red is about (255, 0, 0) and green about (0, 255, 0). The wide limits leave room for JPEG
    // loss and for the start of the gradient.
    EXPECT_GT(b[0], 200);
    EXPECT_LT(a[0], 60);
    EXPECT_GT(a[1], 200);
}

} // namespace
