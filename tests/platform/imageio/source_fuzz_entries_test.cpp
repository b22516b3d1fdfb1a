// Runs the JPEG, PNG and GIF fuzz entries once over every corpus file of
// their format (and the damaged ones), as the fuzzers start from them.
#include "fuzz/gif_fuzz.h"
#include "fuzz/jpeg_fuzz.h"
#include "fuzz/png_fuzz.h"
#include "support/DecodeReference.h"

#include <gtest/gtest.h>

namespace {

void runOver(int (*entry)(const uint8_t *, size_t), bool (*sniff)(const QByteArray &), const QStringList &folders)
{
    int runs = 0;
    for (const QString &folder : folders) {
        for (const QString &file : decodetest::corpusFiles(folder, {QStringLiteral("*")})) {
            const QByteArray data = decodetest::readFile(decodetest::corpusPath(file));
            if (!sniff(data.left(64)))
                continue;
            EXPECT_EQ(entry(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())), 0);
            // The same data cut in half, as a fuzzer's first mutations do.
            entry(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()) / 2);
            ++runs;
        }
    }
    EXPECT_GT(runs, 50);
}

TEST(FuzzEntries, RunOverTheCorpus)
{
    REQUIRE_IMAGE_CORPUS();
    runOver(fuzzentry::jpeg, imageio::sniffJpeg,
            {QStringLiteral("jpeg"), QStringLiteral("exif-orientation/goexif"), QStringLiteral("corrupt")});
    runOver(fuzzentry::png, imageio::sniffPng, {QStringLiteral("pngsuite/png"), QStringLiteral("png"), QStringLiteral("corrupt")});
    runOver(fuzzentry::gif, imageio::sniffGif, {QStringLiteral("gif"), QStringLiteral("corrupt")});
}

} // namespace
