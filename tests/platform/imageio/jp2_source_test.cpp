#include "platform/imageio/Codecs.h"
#include "platform/imageio/Jp2Source.h"
#include "support/DecodeReference.h"

#include <QFileInfo>
#include <QHash>
#include <gtest/gtest.h>

using namespace imageio;
using namespace decodetest;

namespace {

#define REQUIRE_CORPUS()                                   \
    do {                                                   \
        if (!corpusAvailable())                            \
            GTEST_SKIP() << "image corpus not available";  \
    } while (0)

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
    REQUIRE_CORPUS();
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
    REQUIRE_CORPUS();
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
