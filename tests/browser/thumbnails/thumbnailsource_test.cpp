// Cell images from the photo loader on the shared queue: upright (and
// unmirrored) for every EXIF orientation, a reduced decode when the embedded
// thumbnail is too small, a null image for an unreadable file, and nothing
// for a request called off.
#include "browser/thumbnails/BrowserThumbnailSource.h"
#include "platform/OperationQueue.h"
#include "support/NavTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::optional<QImage> load(BrowserThumbnailSource &source, const QString &path, int side = 192)
{
    std::optional<std::optional<QImage>> got;
    auto request = source.requestThumbnail(path, side, true, [&](const std::optional<QImage> &image) { got = image; });
    NavHarness::waitFor([&] { return got.has_value(); });
    return got ? *got : std::nullopt;
}

// Mean absolute difference of two images scaled to 16 x 16, 0 to 255.
double difference(const QImage &a, const QImage &b)
{
    const QImage x = a.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            sum += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j)));
    return sum / 256;
}

}

TEST(BrowserThumbnailSource, CellImagesAreUprightForEveryTurn)
{
    const QString dir = QStringLiteral(VITRINE_CORPUS_DIR) + "/exif-orientation/recurser";
    if (!QFileInfo(dir + "/Landscape_1.jpg").exists())
        GTEST_SKIP() << "corpus missing";
    NavHarness h;
    BrowserThumbnailSource source;
    for (const char *kind : {"Landscape", "Portrait"}) {
        const std::optional<QImage> upright = load(source, dir + QStringLiteral("/%1_1.jpg").arg(kind));
        ASSERT_TRUE(upright && !upright->isNull());
        EXPECT_LE(std::max(upright->width(), upright->height()), 192);
        for (int n = 0; n <= 8; ++n) {
            const std::optional<QImage> turned = load(source, dir + QStringLiteral("/%1_%2.jpg").arg(kind).arg(n));
            ASSERT_TRUE(turned && !turned->isNull()) << kind << n;
            EXPECT_EQ(turned->width() > turned->height(), upright->width() > upright->height()) << kind << n;
            EXPECT_LT(difference(*upright, *turned), 20) << kind << n;
        }
    }
}

TEST(BrowserThumbnailSource, SmallEmbeddedThumbnailsBadFilesAndCancelledRequests)
{
    NavHarness h;
    BrowserThumbnailSource source;
    QTemporaryDir dir;
    // A plain JPEG without embedded thumbnail: the loader's small thumbnail
    // when it comes within a quarter of the side asked for, else a reduced
    // decode as large as that side (never beyond the file's own size);
    // proportions kept.
    const QString big = navMakeJpegFolder(dir.path(), 1, 1200, 800).first();
    struct Case {
        int side, minWidth, maxWidth;
    };
    for (const Case &c : {Case{192, 144, 192}, Case{320, 240, 320}, Case{640, 640, 640}, Case{2000, 1200, 1200}}) {
        const int side = c.side;
        const std::optional<QImage> image = load(source, big, side);
        ASSERT_TRUE(image && !image->isNull()) << side;
        EXPECT_GE(image->width(), c.minWidth) << side;
        EXPECT_LE(image->width(), c.maxWidth) << side;
        EXPECT_NEAR(double(image->width()) / image->height(), 1.5, 0.02) << side;
    }
    // An unreadable file gives a null image (a failure the grid remembers).
    QFile bad(dir.filePath("bad.jpg"));
    bad.open(QIODevice::WriteOnly);
    bad.write("not a picture");
    bad.close();
    const std::optional<QImage> none = load(source, bad.fileName());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isNull());
    // A request the grid called off delivers nothing.
    h.holdQueue();
    bool delivered = false;
    auto request = source.requestThumbnail(big, 192, true, [&](const std::optional<QImage> &) { delivered = true; });
    request->cancel();
    h.release();
    h.drain();
    QTest::qWait(50);
    EXPECT_FALSE(delivered);
    // One called off by someone else (the shared queue cancelled) asks again.
    h.holdQueue();
    std::optional<std::optional<QImage>> got;
    auto other = source.requestThumbnail(big, 192, true, [&](const std::optional<QImage> &i) { got = i; });
    h.queue()->cancelAllOperations();
    h.release();
    ASSERT_TRUE(NavHarness::waitFor([&] { return got.has_value(); }));
    EXPECT_FALSE(got->has_value());
}
