// Batch resize arithmetic and naming by tables.
#include "editing/batch/BatchResizeRules.h"

#include <gtest/gtest.h>

namespace {

using namespace BatchResizeKeys;

// Checks by tables what a batch resize decides before it touches a file: the box and target size,
// copying or encoding, the output name, the decode reduction and the clamping of stored settings.
// The functions under test take plain values and settings maps, so no image is needed. classic()
// and percent() build those maps for two ways of giving a size, and ClassicSizeType tells them
// apart. The last test feeds in an empty and an out-of-range store.
QVariantMap classic(int w, int h, bool notEnlarge = true)
{
    return {{ClassicSizeType, true}, {ClassicSizeWidth, w}, {ClassicSizeHeight, h}, {NotEnlarge, notEnlarge}};
}

// ClassicSizeType false selects the custom size, where unit type 1 reads the percentage; the
// "custom pixels" case below uses 0 for a width and height.
QVariantMap percent(int p, bool notEnlarge)
{
    return {{ClassicSizeType, false}, {CustomSizeUnitType, 1}, {CustomSizePercent, p}, {NotEnlarge, notEnlarge}};
}

TEST(BatchResizeRules, BoxesAndTargets)
{
    // box is the limit after it has been turned to suit the source, and target is the source
    // fitted into it with its proportions kept.
    struct Case {
        const char *name;
        QVariantMap settings;
        QSizeF raw;
        QSizeF box;
        QSizeF target;
    };
    // For the portrait, 1024 x 768 is turned to 768 x 1024, and 3000 x 4000 times 0.256 fills it.
    // The square is limited by the narrower side, 768. Not enlarging acts on the target only: at
    // 200 percent the box is still 2000 x 1200 while the target stays at 1000 x 600.
    const QList<Case> cases = {
        {"portrait source turns the box", classic(1024, 768), {3000, 4000}, {768, 1024}, {768, 1024}},
        {"landscape source", classic(1024, 768), {4000, 3000}, {1024, 768}, {1024, 768}},
        {"square source takes the upright box", classic(1024, 768), {2000, 2000}, {768, 1024}, {768, 768}},
        {"half", percent(50, true), {1000, 600}, {500, 300}, {500, 300}},
        {"double, not enlarged", percent(200, true), {1000, 600}, {2000, 1200}, {1000, 600}},
        {"double, enlarged", percent(200, false), {1000, 600}, {2000, 1200}, {2000, 1200}},
        {"small image, not enlarged", classic(800, 600), {640, 480}, {800, 600}, {640, 480}},
        {"custom pixels", QVariantMap{{ClassicSizeType, false}, {CustomSizeUnitType, 0}, {CustomSizeWidth, 300},
                                      {CustomSizeHeight, 300}, {NotEnlarge, true}},
         {1200, 600}, {300, 300}, {300, 150}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BatchResizeRules::boxForSource(c.settings, c.raw), c.box) << c.name;
        EXPECT_EQ(BatchResizeRules::targetSize(c.settings, c.raw), c.target) << c.name;
    }
    // A source of 0 x 0 has no proportions to fit, so the answer is an empty size that a caller
    // can test for.
    EXPECT_TRUE(BatchResizeRules::targetSize(classic(1024, 768), {0, 0}).isEmpty());
}

TEST(BatchResizeRules, CopyOrEncode)
{
    using A = BatchResizeRules::Action;
    struct Case {
        const char *name;
        bool gif;
        quint64 kj;
        QSizeF target;
        qint64 dpi;
        bool keepAlpha;
        A expected;
    };
    // Cases whose target equals raw change no pixels, which leaves the format, the resolution and
    // keepAlpha to decide.
    const QSizeF raw(640, 480);
    // A resolution of 0 asks for no change, and 72 matches the {72, 72} passed for the file below,
    // so both allow a copy while 300 forces encoding. GIF goes first: it is copied even with a
    // smaller target and a new resolution.
    const QList<Case> cases = {
        {"same size JPEG", false, 2, raw, 0, false, A::Copy},
        {"new resolution", false, 2, raw, 300, false, A::Encode},
        {"same resolution", false, 2, raw, 72, false, A::Copy},
        {"smaller", false, 2, {320, 240}, 0, false, A::Encode},
        {"GIF always copied", true, 4, {320, 240}, 300, false, A::Copy},
        {"PNG without keep alpha", false, 8, raw, 0, false, A::Encode},
        {"PNG with keep alpha", false, 8, raw, 0, true, A::Copy},
        {"TIFF with keep alpha", false, 1024, raw, 0, true, A::Copy},
        {"BMP with keep alpha", false, 1, raw, 0, true, A::Copy},
        {"WebP is never kept", false, 0, raw, 0, true, A::Encode},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BatchResizeRules::actionFor(c.gif, c.kj, raw, c.target, c.dpi, {72, 72}, c.keepAlpha), c.expected)
            << c.name;
}

TEST(BatchResizeRules, NamesAndDecodeScale)
{
    struct Case {
        const char *old;
        const char *base;
        bool keepAlpha;
        qint64 n;
        const char *expected;
    };
    // An empty base keeps the old stem and ignores the number; otherwise the name is base plus
    // number. JPEG and GIF keep their extension as spelled, PNG and TIFF only with keepAlpha, and
    // the rest become jpg, WebP even with keepAlpha. An empty old name gives an empty result.
    const Case cases[] = {
        {"IMG_1.JPEG", "", false, 1, "IMG_1.JPEG"},   {"a.png", "Trip", false, 1, "Trip1.jpg"},
        {"a.png", "Trip", true, 1, "Trip1.png"},      {"scan.TIF", "", false, 1, "scan.jpg"},
        {"scan.TIF", "", true, 1, "scan.TIF"},        {"anim.gif", "Photo_", false, 7, "Photo_7.gif"},
        {"noext", "", false, 1, "noext.jpg"},         {"pic.webp", "", true, 1, "pic.jpg"},
        {"", "x", false, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BatchResizeRules::newFileName(c.old, c.base, c.keepAlpha, c.n), QString(c.expected)) << c.old;

    // Largest reduction whose longer side still reaches the target's.
    EXPECT_EQ(BatchResizeRules::decodeScaleType({1024, 768}, {6000, 4000}), 3);   // 6000/4 = 1500 >= 1024
    // 1 stands for no reduction: half of 6000 is 3000, short of the 6000 wanted. It is also the
    // answer when the target is larger than the source, as no reduction can reach it.
    EXPECT_EQ(BatchResizeRules::decodeScaleType({6000, 4000}, {6000, 4000}), 1);
    EXPECT_EQ(BatchResizeRules::decodeScaleType({10, 10}, {6000, 4000}), 7);
    EXPECT_EQ(BatchResizeRules::decodeScaleType({9000, 6000}, {6000, 4000}), 1);   // enlarging

    for (const char *bad : {"a/b", ".x", ".."})
        EXPECT_FALSE(BatchResizeRules::usableNameBase(bad)) << bad;
    // Unlike in batch rename, an empty base is usable here, because it means that the files keep
    // their own names.
    EXPECT_TRUE(BatchResizeRules::usableNameBase(""));
}

TEST(BatchResizeRules, StoredSettingsAreClampedAndDefaultsFillAnEmptyStore)
{
    // The second argument is only the fallback for a missing destination folder; the stored "/d"
    // further down wins over "/p".
    const QVariantMap defaults = BatchResizeRules::settingsWithDefaults({}, "/home/u/Pictures");
    EXPECT_TRUE(defaults.value(ClassicSizeType).toBool());
    EXPECT_EQ(defaults.value(ClassicSizeWidth).toInt(), 1024);
    EXPECT_EQ(defaults.value(DestFolderPath).toString(), "/home/u/Pictures");

    // Numbers out of range go to the nearest limit: unit type 9 to 1, 100000 percent to 500, width
    // -5 to 1. The base is cut from 100 characters to 32.
    const QVariantMap hostile{{ClassicSizeType, false}, {CustomSizeUnitType, 9}, {CustomSizePercent, 100000},
                              {CustomSizeWidth, -5}, {CustomSizeHeight, "many"}, {Dpi, "99999999"},
                              {NewNameBase, QString(100, 'x')}, {DestFolderPath, "/d"}};
    const QVariantMap s = BatchResizeRules::settingsWithDefaults(hostile, "/p");
    EXPECT_EQ(s.value(CustomSizeUnitType).toInt(), 1);
    EXPECT_EQ(s.value(CustomSizePercent).toInt(), 500);
    EXPECT_EQ(s.value(CustomSizeWidth).toInt(), 1);
    // Text that is no number falls back to the default height of 768. Read as 0 and clamped like
    // the width, it would have ended at 1.
    EXPECT_EQ(s.value(CustomSizeHeight).toInt(), 768);
    EXPECT_EQ(s.value(Dpi).toString(), "9999");
    EXPECT_EQ(s.value(NewNameBase).toString().size(), 32);
    EXPECT_EQ(s.value(DestFolderPath).toString(), "/d");
}

} // namespace
