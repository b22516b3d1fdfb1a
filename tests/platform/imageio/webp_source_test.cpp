/*
 * Decodes WebP files from an image corpus and checks the result against reference pictures,
 * expected properties and a computed reduced size. File bytes go through openWebp into a source,
 * which then hands out properties, metadata blocks and images by index. Each test starts with
 * REQUIRE_IMAGE_CORPUS because its input comes from corpus files. Most checking is done by helpers
 * that return a text, where an empty text means agreement, so a failure prints its own
 * explanation.
 */
#include "fuzz/webp_fuzz.h"
#include "platform/imageio/Codecs.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace imageio;
using namespace decodetest;

TEST(WebpSource, EveryCorpusFileDecodes)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = corpusFiles("webp", {"*.webp"});
    // An empty or partly fetched corpus would let the loop below pass without testing much.
    ASSERT_GT(files.size(), 100);
    for (const QString &file : files)
        EXPECT_EQ(checkDecodes(openWebp, file).toStdString(), "") << file.toStdString();
}

TEST(WebpSource, MatchesReferenceImages)
{
    REQUIRE_IMAGE_CORPUS();
    struct Pair {
        QString webp;
        QString reference;
        bool lossy;
    };
    QList<Pair> pairs;
    for (const QString &f : corpusFiles("webp/go-x-image", {"*.lossless.webp"})) {
        // Drops the last two dot-separated fields: "blue-purple-pink-large.lossless.webp" becomes
        // "blue-purple-pink-large".
        const QString stem = QFileInfo(f).fileName().section('.', 0, -3);
        pairs.append({f, "webp/go-x-image/" + stem + ".png", false});
    }
    // Lossy files against the pictures they were made from (the suite's
    // .ycbcr.png files hold the raw planes, not colours).
    // yellow_rose.lossy.webp is left out: it was made without its picture's alpha channel.
    for (const QString &f : corpusFiles("webp/go-x-image", {"*.lossy.webp"}))
        if (!f.contains("yellow_rose"))
            pairs.append({f, "webp/go-x-image/" + QFileInfo(f).fileName().section('.', 0, 0) + ".png", true});
    for (const QString &ref : corpusFiles("webp/image-rs-reference", {"*.png"})) {
        // The reference name is the WebP name plus ".png", so cutting four characters gives the
        // WebP file in the sibling folder.
        const QString webp = QString(ref).replace("image-rs-reference", "image-rs").chopped(4);
        pairs.append({webp, ref, webp.contains("lossy")});
    }
    pairs.append({"webp/libwebp-test-data/lossless_color_transform.webp",
                  "webp/libwebp-test-data/lossless_color_transform.ppm", false});
    // Guards against patterns that match nothing, which would leave only the pair appended by
    // hand.
    ASSERT_GT(pairs.size(), 15);
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.webp.toStdString());
        auto source = openWebp(readFile(corpusPath(pair.webp)));
        ASSERT_TRUE(source);
        auto decoded = source->createImageAtIndex(0);
        ASSERT_TRUE(decoded);
        const PixelBuffer reference = referenceImage(corpusPath(pair.reference));
        ASSERT_FALSE(reference.isNull());
        if (pair.lossy) {
            // Lossy pixels cannot match exactly, so the average error is bounded instead. The
            // lower bound catches a negative result, which the upper bound alone would accept.
            const double mean = meanChannelDifference(*decoded, reference);
            EXPECT_GE(mean, 0.0);
            EXPECT_LT(mean, 4.0) << firstDifference(*decoded, reference, 40).toStdString();
        } else {
            // The animation's first frame is blended onto the canvas: its
            // translucent pixels may round one level apart.
            const int tolerance = pair.webp.contains("anim") ? 1 : 0;
            EXPECT_EQ(firstDifference(*decoded, reference, tolerance).toStdString(), "");
        }
    }
}

TEST(WebpSource, FuzzEntryRunsOverTheCorpus)
{
    REQUIRE_IMAGE_CORPUS();
    EXPECT_GE(runFuzzEntry(fuzzentry::webp, sniffWebp, {"webp", "corrupt"}), 50);
}

TEST(WebpSource, ExifOrientationAndXmpReachTheProperties)
{
    REQUIRE_IMAGE_CORPUS();
    // Starts at 2 because 1 means upright, which a missing orientation could be mistaken for.
    for (int n = 2; n <= 8; ++n) {
        auto source = openWebp(readFile(corpusPath(QString("exif-orientation/pillow/hopper_orientation_%1.webp").arg(n))));
        ASSERT_TRUE(source) << n;
        EXPECT_EQ(source->propertiesAtIndex(0).value(key::Orientation).toInt(), n);
        EXPECT_FALSE(source->rawMetadata().exif.isEmpty());
    }
    auto xmp = openWebp(readFile(corpusPath("webp/image-rs/lossless_images/simple_xmp.webp")));
    ASSERT_TRUE(xmp);
    EXPECT_TRUE(xmp->rawMetadata().xmp.contains("x:xmpmeta"));
}

TEST(WebpSource, ReducedDecodeHasTheFitSizeAndParallelDecodesAgree)
{
    REQUIRE_IMAGE_CORPUS();
    auto source = openWebp(readFile(corpusPath("webp/go-x-image/blue-purple-pink-large.lossless.webp")));
    ASSERT_TRUE(source);
    const QVariantMap p = source->propertiesAtIndex(0);
    auto small = source->createThumbnailAtIndex(0, 100);
    ASSERT_TRUE(small);
    // The expected size is computed from the full size the source reports, so both sides of the
    // thumbnail are checked and not just the longer one.
    const QSize expected = fitSize(p.value(key::PixelWidth).toInt(), p.value(key::PixelHeight).toInt(), 100);
    EXPECT_EQ(small->width, expected.width());
    EXPECT_EQ(small->height, expected.height());
    EXPECT_EQ(checkParallelDecodes(source).toStdString(), "");
}
