/*
 * Checks the WBMP decoder on a real picture, on a tiny bitmap written out by hand, and on data
 * that must be refused. The format has no signature beyond two zero bytes, so openWbmp has to
 * judge the header fields and the exact data length together, and much of the testing aims at that
 * decision. Accepted files decode to opaque pixels that are pure black or pure white.
 */
#include "fuzz/wbmp_fuzz.h"
#include "platform/imageio/Codecs.h"
#include "support/DecodeReference.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace imageio;
using namespace decodetest;

TEST(WbmpSource, CorpusFileDecodesAsBlackAndWhite)
{
    REQUIRE_IMAGE_CORPUS();
    const QString file = "wbmp/reshane-wbmp/sample_640x426.wbmp";
    EXPECT_EQ(checkDecodes(openWbmp, file).toStdString(), "");
    auto source = openWbmp(readFile(corpusPath(file)));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), "image/vnd.wap.wbmp");
    EXPECT_EQ(source->propertiesAtIndex(0).value(key::PixelWidth).toInt(), 640);
    EXPECT_EQ(source->propertiesAtIndex(0).value(key::PixelHeight).toInt(), 426);
    auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    int black = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const uint8_t *p = image->row(y) + 4 * x;
            // The decoder must not produce greys or transparency, so each pixel is held to the two
            // permitted values.
            ASSERT_TRUE((p[0] == 0 || p[0] == 255) && p[1] == p[0] && p[2] == p[0] && p[3] == 255);
            black += p[0] == 0;
        }
    // Together the two bounds prove that both colours occur; an all-white or all-black result
    // would pass the check in the loop.
    EXPECT_GT(black, 0);
    EXPECT_LT(black, 640 * 426);
}

TEST(WbmpSource, DecodesBitsMostSignificantFirst)
{
    // 10 x 2: two bytes a row; 1 is white.
    const QByteArray file("\x00\x00\x0a\x02\xa0\x40\x01\x80", 8);
    auto source = openWbmp(file);
    ASSERT_TRUE(source);
    auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 10);
    // Row 0 is a0 40, or 10100000 01000000 in bits: white at 0, 2 and 9. Row 1 is 01 80, white at
    // 7 and 8, across the byte boundary. The last six bits of each row are padding.
    const int row0[10] = {255, 0, 255, 0, 0, 0, 0, 0, 0, 255};
    const int row1[10] = {0, 0, 0, 0, 0, 0, 0, 255, 255, 0};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(image->row(0)[4 * x], row0[x]) << x;
        EXPECT_EQ(image->row(1)[4 * x], row1[x]) << x;
    }
}

TEST(WbmpSource, HeaderChecksRejectLookalikes)
{
    struct Case {
        const char *what;
        QByteArray data;
    };
    // Most cases alter one thing in a valid 8 x 1 file, 00 00 08 01 ff. Lengths are explicit
    // because the data contains zero bytes. Sizes are stored seven bits to a byte with the top bit
    // meaning "more follows", so 80 08 is 8 with a needless leading group.
    const Case cases[] = {
        {"type 1", QByteArray("\x01\x00\x08\x01\xff", 5)},
        {"extension headers", QByteArray("\x00\x80\x08\x01\xff", 5)},
        {"zero width", QByteArray("\x00\x00\x00\x01", 4)},
        {"zero height", QByteArray("\x00\x00\x08\x00", 4)},
        {"non-minimal width", QByteArray("\x00\x00\x80\x08\x01\xff", 6)},
        {"unterminated width", QByteArray("\x00\x00\x81\x81\x81\x81\x01", 7)},
        {"one byte short", QByteArray("\x00\x00\x08\x02\xff", 5)},
        {"trailing data", QByteArray("\x00\x00\x08\x01\xff", 5) + QByteArray(4, '\0')},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(openWbmp(c.data)) << c.what;

    // Random data is not taken for a WBMP; with the two zero bytes in front
    // only a rare block whose length happens to fit the header passes.
    QRandomGenerator random(7);
    int accepted = 0;
    int acceptedWithZeros = 0;
    for (int i = 0; i < 4000; ++i) {
        // Between 4 and 401 bytes, enough for the two leading bytes and at least two more.
        QByteArray data(2 + int(random.bounded(2, 400)), Qt::Uninitialized);
        for (char &c : data)
            c = char(random.bounded(256));
        accepted += openWbmp(data) != nullptr;
        data[0] = 0;
        data[1] = 0;
        acceptedWithZeros += openWbmp(data) != nullptr;
    }
    EXPECT_EQ(accepted, 0);
    // Fewer than 1 in 100 of the 4000 blocks.
    EXPECT_LT(acceptedWithZeros, 40);
}

TEST(WbmpSource, FuzzEntryRunsOverTheCorpus)
{
    REQUIRE_IMAGE_CORPUS();
    EXPECT_GE(runFuzzEntry(fuzzentry::wbmp, sniffWbmp, {"wbmp", "corrupt"}), 1);
}
