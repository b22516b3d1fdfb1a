#include "fuzz/jp2_fuzz.h"
#include "platform/imageio/Codecs.h"
#include "platform/imageio/Jp2Source.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"

#include <QFileInfo>
#include <QHash>
#include <gtest/gtest.h>

using namespace imageio;
using namespace decodetest;

namespace {

// The reference decoder's verdict per file (REFERENCE-DECODERS.tsv): true
// when opj_decompress decoded it.
QHash<QString, bool> referenceVerdicts()
{
    QHash<QString, bool> verdicts;
    const QByteArray table = readFile(corpusPath("REFERENCE-DECODERS.tsv"));
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 4 && fields[2] == "opj_decompress")
            verdicts.insert(QString::fromUtf8(fields[0]), fields[3].startsWith("ok"));
    }
    return verdicts;
}

} // namespace

TEST(Jp2Source, ReductionFactorKeepsTheLongerSideLargeEnough)
{
    struct Case {
        int width, height, resolutions, maxPixelSize, expected;
    };
    const Case cases[] = {
        {4000, 3000, 6, 0, 0},       // full decode
        {4000, 3000, 6, 4000, 0},
        {4000, 3000, 6, 2000, 1},
        {4000, 3000, 6, 1999, 1},
        {4000, 3000, 6, 256, 3},     // 500 >= 256, 250 would be too small
        {4000, 3000, 6, 250, 4},     // ceil(4000 / 16) = 250
        {4000, 3000, 3, 16, 2},      // no more than resolutions - 1 levels
        {4000, 3000, 1, 16, 0},
        {3, 1000, 6, 100, 3},        // the longer side decides: ceil(1000 / 8) = 125
        {1, 1, 6, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jp2ReductionFor(c.width, c.height, c.resolutions, c.maxPixelSize), c.expected)
            << c.width << "x" << c.height << " levels " << c.resolutions << " max " << c.maxPixelSize;
}

TEST(Jp2Source, EveryConformanceAndValidFileDecodes)
{
    REQUIRE_IMAGE_CORPUS();
    QStringList files = corpusFiles("jp2/openjpeg-conformance/input", {"*.j2c", "*.j2k", "*.jp2"});
    ASSERT_GT(files.size(), 45);
    const QHash<QString, bool> verdicts = referenceVerdicts();
    for (const QString &f : corpusFiles("jp2/openjpeg-nonregression", {"*.jp2", "*.j2k", "*.jpc", "*.jph"}))
        if (verdicts.value(f, false))
            files.append(f);
    for (const QString &f : corpusFiles("jp2/pillow", {"*.jp2", "*.j2k", "*.jpf"}))
        if (verdicts.value(f, false))
            files.append(f);
    // Its header declares 203 x 2097304 pixels, above the frame limit: refused.
    files.removeAll("jp2/openjpeg-nonregression/broken.jpc");
    for (const QString &file : files)
        EXPECT_EQ(checkDecodes(openJp2, file).toStdString(), "") << file.toStdString();
}

TEST(Jp2Source, FilesTheReferenceDecoderRejectsGiveNone)
{
    REQUIRE_IMAGE_CORPUS();
    const QHash<QString, bool> verdicts = referenceVerdicts();
    QStringList files = corpusFiles("jp2", {"*.jp2", "*.j2k", "*.jpc", "*.jph", "*.jpf", "*.j2c"});
    files += corpusFiles("corrupt", {"*.jp2", "*.j2k", "*.jpc", "*.j2c"});
    int rejected = 0;
    for (const QString &file : files) {
        if (!verdicts.contains(file) || verdicts.value(file))
            continue;
        SCOPED_TRACE(file.toStdString());
        auto source = openJp2(readFile(corpusPath(file)));
        const bool decoded = source && source->createImageAtIndex(0);
        EXPECT_FALSE(decoded);
        ++rejected;
    }
    EXPECT_GT(rejected, 40);
}

namespace {

PixelBuffer decodeReference(const QString &relative)
{
    if (relative.endsWith(".tif")) {
        auto source = openTiff(readFile(corpusPath(relative)));
        auto image = source ? source->createImageAtIndex(0) : std::nullopt;
        return image ? *image : PixelBuffer();
    }
    return referenceImage(corpusPath(relative));
}

} // namespace

TEST(Jp2Source, ConformanceFilesMatchTheirBaselines)
{
    REQUIRE_IMAGE_CORPUS();
    const QString base = "jp2/openjpeg-conformance/";
    QList<QPair<QString, QString>> pairs;
    for (const QString &ref : corpusFiles(base + "baseline", {"*.ppm"}))
        pairs.append(qMakePair(base + "input/" + QFileInfo(ref).completeBaseName() + ".j2c", ref));
    for (const QString &ref : corpusFiles(base + "baseline", {"jp2_*.tif"}))
        pairs.append(qMakePair(base + "input/file" + QFileInfo(ref).completeBaseName().mid(4) + ".jp2", ref));
    ASSERT_GT(pairs.size(), 20);
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.first.toStdString());
        auto source = openJp2(readFile(corpusPath(pair.first)));
        ASSERT_TRUE(source);
        auto decoded = source->createImageAtIndex(0);
        ASSERT_TRUE(decoded);
        const PixelBuffer reference = decodeReference(pair.second);
        ASSERT_FALSE(reference.isNull());
        // Exact but for the rounding of precisions above 8 bits and of the
        // profiles' conversion to sRGB (file5: ROMM-RGB, file7: e-sRGB).
        const double mean = meanChannelDifference(*decoded, reference);
        EXPECT_GE(mean, 0.0);
        EXPECT_LT(mean, 0.5);
        EXPECT_EQ(firstDifference(*decoded, reference, 2).toStdString(), "");
    }
}

TEST(Jp2Source, ReducedDecodeUsesAResolutionLevel)
{
    REQUIRE_IMAGE_CORPUS();
    auto source = openJp2(readFile(corpusPath("jp2/openjpeg-conformance/input/file1.jp2")));
    ASSERT_TRUE(source);
    const QVariantMap p = source->propertiesAtIndex(0);
    const int width = p.value(key::PixelWidth).toInt();
    const int height = p.value(key::PixelHeight).toInt();
    ASSERT_EQ(width, 768);
    ASSERT_EQ(height, 512);

    auto full = source->createImageAtIndex(0);
    ASSERT_TRUE(full);
    EXPECT_EQ(jp2LastReduction(), 0);

    auto small = source->createThumbnailAtIndex(0, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(jp2LastReduction(), 2);   // 192 x 128 decoded, then reduced to 100 x 67
    EXPECT_EQ(small->width, 100);
    EXPECT_EQ(small->height, 67);
    // The same picture as the full decode reduced.
    const PixelBuffer expected = resample(*full, 100, 67);
    // (The wavelet low-pass and the area filter differ on fine detail.)
    EXPECT_LT(meanChannelDifference(*small, expected), 6.0);

    auto exact = source->createThumbnailAtIndex(0, 384);
    ASSERT_TRUE(exact);
    EXPECT_EQ(jp2LastReduction(), 1);
    EXPECT_EQ(exact->width, 384);
    EXPECT_EQ(exact->height, 256);
}

TEST(Jp2Source, FuzzEntryRunsOverTheCorpus)
{
    REQUIRE_IMAGE_CORPUS();
    EXPECT_GE(runFuzzEntry(fuzzentry::jp2, sniffJp2, {"jp2", "corrupt"}), 50);
}

TEST(Jp2Source, ParallelDecodesOfOneSourceAgree)
{
    REQUIRE_IMAGE_CORPUS();
    EXPECT_EQ(checkParallelDecodes(openJp2(readFile(corpusPath("jp2/openjpeg-conformance/input/file9.jp2")))).toStdString(), "");
}

TEST(Jp2Source, ResolutionComesFromTheHeaderBox)
{
    REQUIRE_IMAGE_CORPUS();
    // "resc" of 75/127 x 10^4 grid points per metre: 150 dpi.
    auto source = openJp2(readFile(corpusPath("jp2/openjpeg-nonregression/issue171.jp2")));
    ASSERT_TRUE(source);
    const QVariantMap p = source->propertiesAtIndex(0);
    EXPECT_NEAR(p.value(key::DPIWidth).toDouble(), 150.0, 0.01);
    EXPECT_NEAR(p.value(key::DPIHeight).toDouble(), 150.0, 0.01);
    // A raw codestream has no boxes, so no resolution.
    auto raw = openJp2(readFile(corpusPath("jp2/openjpeg-conformance/input/p0_01.j2k")));
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->propertiesAtIndex(0).contains(key::DPIWidth));
}

TEST(Jp2Source, SubsampledYccLooksLikeFullYcc)
{
    REQUIRE_IMAGE_CORPUS();
    // One picture stored as YCbCr 4:4:4, 4:2:2 and 4:2:0: the chroma is
    // upsampled and converted to the same colours.
    auto decode = [](const char *name) {
        auto source = openJp2(readFile(corpusPath(QString("jp2/openjpeg-nonregression/") + name)));
        auto image = source ? source->createImageAtIndex(0) : std::nullopt;
        return image ? *image : PixelBuffer();
    };
    const PixelBuffer full = decode("issue411-ycc444.jp2");
    ASSERT_FALSE(full.isNull());
    for (const char *name : {"issue411-ycc422.jp2", "issue411-ycc420.jp2"}) {
        const PixelBuffer sub = decode(name);
        const double mean = meanChannelDifference(sub, full);
        EXPECT_GE(mean, 0.0) << name;
        // A 33 x 33 picture: halving the chroma costs a few levels on average,
        // never a wrong colour.
        EXPECT_LT(mean, 8.0) << name;
        EXPECT_EQ(firstDifference(sub, full, 32).toStdString(), "") << name;
    }
}

TEST(Jp2Source, CieLabIsConvertedToSrgb)
{
    REQUIRE_IMAGE_CORPUS();
    // A photograph of brown brushes on a dark ground: turned into sRGB its
    // average colour is a dark brown. (Shown as they are, the a and b
    // samples sit near mid-level and the average would be grey-green.)
    for (const char *name : {"issue559-eci-090-CIELab.jp2", "issue559-eci-091-CIELab.jp2"}) {
        SCOPED_TRACE(name);
        auto source = openJp2(readFile(corpusPath(QString("jp2/openjpeg-nonregression/") + name)));
        ASSERT_TRUE(source);
        auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        double sum[3] = {0, 0, 0};
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += image->row(y)[4 * x + c];
        const double n = double(image->width) * image->height;
        EXPECT_NEAR(sum[0] / n, 96, 10);
        EXPECT_NEAR(sum[1] / n, 65, 10);
        EXPECT_NEAR(sum[2] / n, 45, 10);
    }
}
