/*
 * Checks the texts made from photo metadata: each test wraps one raw value in the nested map the
 * formatter reads and compares the result with an exact string. Unit words come from the same
 * resource lookup as the program's own, so the expectations don't depend on their wording. Number
 * and date texts do depend on the default locale, which the fixture pins to US English for each
 * test. A missing or unusable value must give no text at all, not an empty or odd one.
 */
#include "foundation/ZBExifInfoFormat.h"
#include "platform/Resources.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Fills only the {Exif} group, with a single key. Values from other groups, such as {TIFF}, need a
// map written out by hand.
ZBExifInfoFormat exif(const char *key, const QVariant &value)
{
    return ZBExifInfoFormat({{QStringLiteral("{Exif}"), QVariantMap{{QString::fromLatin1(key), value}}}});
}

QString S(const char *key) { return Resources::string(QString::fromLatin1(key)); }

class ExifFormatTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale is process-wide; this also undoes the German one set by
    // DecimalCommaLocale.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(ExifFormatTest, ExposureTime)
{
    // Short times read as a fraction (0.25 is 1/4) and longer ones as a decimal (0.3333 is 0.3).
    // The digits are not rounded to the nearest: 1.3 must read 1.2, so ordinary rounding would
    // break the table.
    const struct { double v; const char *text; } cases[] = {
        {0.004, "1/250"}, {0.25, "1/4"}, {0.3333, "0.3"}, {0.5, "0.5"}, {2, "2"},
        {1.3, "1.2"}, {90, "90"}, {60.4, "60"}, {60, "60"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exif("ExposureTime", c.v).stringFromExposureTime(), QString::fromLatin1(c.text) + S("s")) << c.v;
    EXPECT_FALSE(exif("ExposureTime", 0.0).stringFromExposureTime()) << "no 1/infs";
    EXPECT_FALSE(exif("ExposureTime", -1.0).stringFromExposureTime());
    EXPECT_FALSE(exif("ExposureTime", std::numeric_limits<double>::infinity()).stringFromExposureTime());
    EXPECT_FALSE(ZBExifInfoFormat({}).stringFromExposureTime());
}

TEST_F(ExifFormatTest, BiasFocalLengthAndFNumber)
{
    EXPECT_EQ(exif("ExposureBiasValue", -0.7).stringFromExposureBias(), QStringLiteral("-0.7") + S("EV"));
    // One third is -0.333, yet the text is -0.4: the first decimal goes down, away from zero,
    // while -0.7 stays as it is.
    EXPECT_EQ(exif("ExposureBiasValue", -1.0 / 3).stringFromExposureBias(), QStringLiteral("-0.4") + S("EV"));
    EXPECT_EQ(exif("ExposureBiasValue", 0.0).stringFromExposureBias(), QStringLiteral("0") + S("EV"));
    EXPECT_EQ(exif("FocalLength", 50).stringFromFocalLength(), QStringLiteral("50") + S("IDS_PROPERTIES_MM"));
    EXPECT_EQ(exif("FocalLength", 4.2).stringFromFocalLength(), QStringLiteral("4.2") + S("IDS_PROPERTIES_MM"));
    // The number of decimals varies with the value: 2.8 gets two, 3.5 one and 4 none.
    EXPECT_EQ(exif("FNumber", 2.8).stringFromFNumber(), QStringLiteral("F/2.80"));
    EXPECT_EQ(exif("FNumber", 3.5).stringFromFNumber(), QStringLiteral("F/3.5"));
    EXPECT_EQ(exif("FNumber", 4).stringFromFNumber(), QStringLiteral("F/4"));
    EXPECT_FALSE(exif("FNumber", 0).stringFromFNumber()) << "no F/0";
    EXPECT_EQ(exif("BrightnessValue", 5.6).stringFromBrightness(), QStringLiteral("5.60"));
}

TEST_F(ExifFormatTest, DecimalCommaLocale)
{
    // Only the f-number and the file size take the decimal comma; brightness and exposure bias
    // keep the point in every locale tested here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(exif("FNumber", 2.8).stringFromFNumber(), QStringLiteral("F/2,80"));
    EXPECT_EQ(exif("BrightnessValue", 2.8).stringFromBrightness(), QStringLiteral("2.80")) << "brightness is not localised";
    EXPECT_EQ(exif("ExposureBiasValue", -0.7).stringFromExposureBias(), QStringLiteral("-0.7") + S("EV"));
    EXPECT_EQ(ZBExifInfoFormat::stringFromFileSize(1250000), QStringLiteral("1,3 ") + S("IDS_UNIT_MB"));
}

TEST_F(ExifFormatTest, CodesAndLists)
{
    // Of a list of speeds only the first counts, and an empty list gives no text. The flag only
    // decides whether the ISO word stands in front.
    EXPECT_EQ(exif("ISOSpeedRatings", QVariantList{200, 400}).stringFromISOWithISOPrefix(true), S("ISO") + QStringLiteral("200"));
    EXPECT_EQ(exif("ISOSpeedRatings", QVariantList{200, 400}).stringFromISOWithISOPrefix(false), QStringLiteral("200"));
    EXPECT_FALSE(exif("ISOSpeedRatings", QVariantList{}).stringFromISOWithISOPrefix(true));
    // The lowest bit of the flash value says whether it fired: 16 has it clear, 25 is 16 + 8 + 1
    // and has it set.
    EXPECT_EQ(exif("Flash", 16).stringFromFlash(), S("IDS_PROPERTIES_OFF"));
    EXPECT_EQ(exif("Flash", 25).stringFromFlash(), S("IDS_PROPERTIES_ON"));
    EXPECT_EQ(exif("MeteringMode", 255).stringFromMeteringMode(), S("IDS_PROPERTIES_OTHER"));
    EXPECT_EQ(exif("MeteringMode", 3).stringFromMeteringMode(), S("IDS_PROPERTIES_SPOT"));
    // Program 0 reads the same as program 2.
    EXPECT_EQ(exif("ExposureProgram", 0).stringFromExposureProgram(), S("IDS_PROPERTIES_NORMAL"));
    EXPECT_EQ(exif("ExposureProgram", 2).stringFromExposureProgram(), S("IDS_PROPERTIES_NORMAL"));
    EXPECT_EQ(exif("ExposureProgram", 5).stringFromExposureProgram(), S("IDS_PROPERTIES_MINI"));
    EXPECT_EQ(exif("WhiteBalance", 1).stringFromWhiteBalance(), S("IDS_PROPERTIES_MANUAL"));
    EXPECT_EQ(exif("Saturation", 2).stringFromSaturation(), S("IDS_PROPERTIES_HIGHSTATURATION"));
    // Blanks and tabs are cut from both ends of the maker, and the model, which is absent here,
    // gives no text.
    const ZBExifInfoFormat tiff({{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Make"), QStringLiteral(" \tCanon  ")}}}});
    EXPECT_EQ(tiff.maker(), QStringLiteral("Canon"));
    EXPECT_FALSE(tiff.model());
}

TEST_F(ExifFormatTest, FileSizes)
{
    // Units step by 1000, and the unit is chosen before rounding: 999500 bytes are 999.5 KB and
    // become 1,000 KB, not 1 MB. KB has no decimals, MB up to one (1.25 becomes 1.3) and GB up to
    // two (1.23), without trailing zeros.
    const struct { quint64 n; const char *number; const char *unit; } cases[] = {
        {999, "999", "IDS_UNIT_B"}, {1000, "1", "IDS_UNIT_KB"}, {999499, "999", "IDS_UNIT_KB"},
        {999500, "1,000", "IDS_UNIT_KB"}, {1250000, "1.3", "IDS_UNIT_MB"}, {2000000, "2", "IDS_UNIT_MB"},
        {1500000000, "1.5", "IDS_UNIT_GB"}, {1234567890, "1.23", "IDS_UNIT_GB"}, {3000000000ull, "3", "IDS_UNIT_GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZBExifInfoFormat::stringFromFileSize(c.n), QString::fromLatin1(c.number) + u' ' + S(c.unit)) << c.n;
}

TEST_F(ExifFormatTest, TakenTime)
{
    const auto text = exif("DateTimeOriginal", QStringLiteral("2019:05:04 13:22:10")).stringFromTakenTime();
    // The optional must hold a text before the next line takes it out.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("May 4, 2019"));
    // The date has to be written with colons, as Exif does; the form with dashes gives no text.
    EXPECT_FALSE(exif("DateTimeOriginal", QStringLiteral("2019-05-04")).stringFromTakenTime());
}

} // namespace
