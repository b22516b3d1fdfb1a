// Conversion of embedded ICC profiles to sRGB.
#include "platform/imageio/ColorManagement.h"
#include "platform/imageio/ImageSource.h"
#include "support/DecodeReference.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <thread>
#include <vector>

using namespace imageio;

namespace {

// Takes over the profile: it is closed here and must not be used by the caller afterwards.
QByteArray saveProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // With a null buffer lcms just reports the size needed; the second call then fills a buffer of
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// sRGB primaries with a linear tone curve: mid-gray 128 is sRGB ~188.
QByteArray linearRgbProfile()
{
    cmsCIExyY white;
    // 6504 K gives a white close to D65, the white point of sRGB. With the same primaries as well,
    // the tone curve is what sets this profile apart from sRGB.
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    // One curve stands in all three slots, so it is freed once. The profile holds its own copies
    // of the curve and of the description, which is why both can be freed before it is saved.
    cmsToneCurve *curves[3] = {linear, linear, linear};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsMLU *description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Linear test RGB");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsFreeToneCurve(linear);
    return saveProfile(p);
}

QByteArray linearGrayProfile()
{
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    // cmsD50_xyY() points to a constant inside lcms and is not freed.
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return saveProfile(p);
}

// The expected 188 follows from the sRGB curve: 128 / 255 is 0.502 in linear light, and 1.055 *
// 0.502^(1/2.4) - 0.055 is about 0.737, which times 255 gives 188.
TEST(ColorManagement, ConvertsRgbAndGrayProfilesToSrgb)
{
    const QByteArray rgb = linearRgbProfile();
    EXPECT_EQ(iccColorModel(rgb), QStringLiteral("RGB"));
    EXPECT_EQ(iccDescription(rgb), QStringLiteral("Linear test RGB"));
    uint8_t px[8] = {128, 128, 128, 200, 255, 0, 0, 255};
    // Two pixels in one row of 8 bytes, converted in place.
    ASSERT_TRUE(convertRgbaToSrgb(rgb, px, 2, 1, 8));
    EXPECT_NEAR(px[0], 188, 2);
    EXPECT_NEAR(px[1], 188, 2);
    EXPECT_NEAR(px[2], 188, 2);
    EXPECT_EQ(px[3], 200);   // alpha kept
    // Pure red stays red: the primaries agree, and the linear curve and the sRGB curve both keep 0
    // and 255 where they are.
    EXPECT_GE(px[4], 250);
    EXPECT_LE(px[5], 3);

    const QByteArray gray = linearGrayProfile();
    EXPECT_EQ(iccColorModel(gray), QStringLiteral("Gray"));
    uint8_t g[4] = {128, 128, 128, 77};
    ASSERT_TRUE(convertRgbaToSrgb(gray, g, 1, 1, 4));
    EXPECT_NEAR(g[0], 188, 3);
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[3], 77);

    // sRGB to sRGB changes nothing; a broken profile leaves the pixels alone.
    uint8_t same[4] = {10, 100, 200, 255};
    ASSERT_TRUE(convertRgbaToSrgb(saveProfile(cmsCreate_sRGBProfile()), same, 1, 1, 4));
    EXPECT_NEAR(same[0], 10, 1);
    EXPECT_NEAR(same[1], 100, 1);
    EXPECT_NEAR(same[2], 200, 1);
    uint8_t kept[4] = {1, 2, 3, 4};
    // 200 bytes are more than the 128 of an ICC header, so the block has to be refused for its
    // content and not for being too short.
    EXPECT_FALSE(convertRgbaToSrgb(QByteArray(200, '\x55'), kept, 1, 1, 4));
    EXPECT_EQ(kept[0], 1);
    EXPECT_FALSE(ColorTransform::create(rgb, IccInput::Cmyk));   // wrong space for the input
    EXPECT_FALSE(ColorTransform::create(gray, IccInput::Rgba));
}

// With the last argument false, 0 is no ink and 255 is full ink. The four pixels are no ink, cyan,
// black, and magenta with yellow, which give white, cyan, black and red. Alpha is written as 255.
TEST(ColorManagement, PlainCmykConversion)
{
    const uint8_t cmyk[16] = {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 255, 255, 0};
    uint8_t rgba[16];
    cmykRowToRgba(cmyk, rgba, 4, false);
    EXPECT_EQ(std::vector<int>(rgba, rgba + 16),
              (std::vector<int>{255, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 255, 255, 0, 0, 255}));
    const uint8_t inverted[4] = {255, 255, 255, 255};   // Adobe: 255 is no ink
    cmykRowToRgba(inverted, rgba, 1, true);
    EXPECT_EQ(std::vector<int>(rgba, rgba + 4), (std::vector<int>{255, 255, 255, 255}));
}

TEST(ColorManagement, TransformsRunInParallel)
{
    const QByteArray rgb = linearRgbProfile();
    std::vector<int> results(16, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint8_t> px(4 * 1000, 128);
            bool ok = true;
            for (int i = 0; i < 20; ++i) {
                // The conversion works in place, so the row is filled again before every round.
                // Otherwise the second round would take the 188 of the first as its linear input.
                std::fill(px.begin(), px.end(), 128);
                ok = ok && convertRgbaToSrgb(rgb, px.data(), 1000, 1, px.size());
            }
            results[size_t(t)] = ok ? px[0] : -1;
        });
    for (std::thread &t : threads)
        t.join();
    // Equal results alone would also hold if all 16 threads had failed with -1; the check against
    // 188 below rules that out.
    for (int r : results)
        EXPECT_EQ(r, results[0]);
    EXPECT_NEAR(results[0], 188, 2);
}

TEST(ColorManagement, DecodersApplyEmbeddedProfiles)
{
    REQUIRE_IMAGE_CORPUS();
    // PngSuite's iCCP file and a JPEG with a profile report its name.
    for (const char *file : {"png/pillow/icc_profile.png", "jpeg/gdk-pixbuf/icc-profile.jpeg"}) {
        std::shared_ptr<ImageSource> source = ImageSource::createWithPath(decodetest::corpusPath(QString::fromLatin1(file)));
        ASSERT_TRUE(source) << file;
        // The raw profile must be exposed, its name must reach the properties, and the image must
        // still decode with the profile in place.
        EXPECT_FALSE(source->rawMetadata().icc.isEmpty()) << file;
        EXPECT_FALSE(source->propertiesAtIndex(0).value(key::ProfileName).toString().isEmpty()) << file;
        EXPECT_TRUE(source->createImageAtIndex(0)) << file;
    }
}

} // namespace
