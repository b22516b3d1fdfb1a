// The edit panel's pixel operations on small RGBA fixtures: neutral values
// change nothing, known values give known pixels, results clip at 0 and 255,
// alpha is kept, and an edit is always computed from the buffer handed in.
#include "platform/ImageEditOps.h"

#include <QImage>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using imageedit::Adjustments;
using imageedit::Effect;

namespace {

using Pixel = std::array<int, 4>;

std::vector<uint8_t> buffer(const std::vector<Pixel> &pixels)
{
    std::vector<uint8_t> out;
    for (const Pixel &p : pixels)
        for (int c : p)
            out.push_back(uint8_t(c));
    return out;
}

Pixel adjustOne(const Pixel &in, const Adjustments &a)
{
    std::vector<uint8_t> src = buffer({in}), dst(4);
    imageedit::applyAdjustments(src.data(), 4, dst.data(), 4, 1, 1, a);
    return {dst[0], dst[1], dst[2], dst[3]};
}

Pixel effectOne(const Pixel &in, Effect e)
{
    std::vector<uint8_t> b = buffer({in});
    imageedit::applyEffect(b.data(), 4, 1, 1, e);
    return {b[0], b[1], b[2], b[3]};
}

// A small picture with every kind of value: black, white, greys, primaries,
// a half-transparent pixel.
const std::vector<Pixel> kPalette = {
    {0, 0, 0, 255},     {255, 255, 255, 255}, {128, 128, 128, 255}, {255, 0, 0, 255},
    {0, 255, 0, 255},   {0, 0, 255, 255},     {30, 90, 200, 128},   {250, 240, 10, 0},
    {64, 64, 64, 255},  {192, 32, 96, 255},   {1, 2, 3, 4},         {254, 253, 252, 251},
};

Adjustments with(double Adjustments::*field, double value)
{
    Adjustments a;
    a.*field = value;
    return a;
}

TEST(ImageEditOps, NeutralValuesChangeNoPixel)
{
    const std::vector<uint8_t> src = buffer(kPalette);
    std::vector<uint8_t> dst(src.size());
    // 4 x 3 so that sharpening (off here) would see neighbours.
    imageedit::applyAdjustments(src.data(), 16, dst.data(), 16, 4, 3, Adjustments{});
    EXPECT_EQ(dst, src);
    std::vector<uint8_t> same = src;
    imageedit::applyEffect(same.data(), 16, 4, 3, Effect::None);
    EXPECT_EQ(same, src);
    EXPECT_TRUE(Adjustments{}.isNeutral());
    EXPECT_FALSE(with(&Adjustments::tint, 0.01).isNeutral());
}

TEST(ImageEditOps, AdjustmentsGiveKnownPixels)
{
    struct Case {
        const char *name;
        Adjustments adjustments;
        Pixel in;
        Pixel out;
    };
    const Case cases[] = {
        // One stop doubles each channel and clips at 255; alpha untouched.
        {"exposure +1", with(&Adjustments::exposure, 1), {100, 50, 200, 77}, {200, 100, 255, 77}},
        {"exposure -1", with(&Adjustments::exposure, -1), {100, 50, 200, 77}, {50, 25, 100, 77}},
        {"exposure -2 on white", with(&Adjustments::exposure, -2), {255, 255, 255, 255}, {64, 64, 64, 255}},
        // Contrast spreads about mid grey: x2 sends 64 to 0 (clipped) and 191 to 255-ish.
        {"contrast +1", with(&Adjustments::contrast, 1), {64, 191, 255, 255}, {1, 255, 255, 255}},
        {"contrast -1 flattens to grey", with(&Adjustments::contrast, -1), {0, 100, 255, 255}, {128, 128, 128, 255}},
        // Saturation -1 gives the luma (54, 183, 19 of 256) on every channel.
        {"saturation -1", with(&Adjustments::saturation, -1), {255, 0, 0, 255}, {54, 54, 54, 255}},
        {"saturation +1 on grey", with(&Adjustments::saturation, 1), {90, 90, 90, 255}, {90, 90, 90, 255}},
        {"saturation +1 clips", with(&Adjustments::saturation, 1), {200, 100, 100, 255}, {255, 79, 79, 255}},
        // Temperature: red x 1.2 and blue x 0.8 at +1; tint: green x 0.8 at +1.
        {"temperature +1", with(&Adjustments::temperature, 1), {100, 100, 100, 255}, {120, 100, 80, 255}},
        {"temperature -1", with(&Adjustments::temperature, -1), {100, 100, 100, 255}, {80, 100, 120, 255}},
        {"tint +1", with(&Adjustments::tint, 1), {100, 100, 100, 255}, {100, 80, 100, 255}},
        {"tint -1 clips", with(&Adjustments::tint, -1), {100, 230, 100, 255}, {100, 255, 100, 255}},
        // Shadows and highlights keep black and white where they are.
        {"shadows +1 ends fixed", with(&Adjustments::shadows, 1), {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"shadows +1 lifts a dark grey", with(&Adjustments::shadows, 1), {64, 64, 64, 255}, {136, 136, 136, 255}},
        {"highlights -1 pulls a light grey", with(&Adjustments::highlights, -1), {191, 191, 191, 255},
         {119, 119, 119, 255}},
        {"highlights +1 ends fixed", with(&Adjustments::highlights, 1), {0, 255, 255, 255}, {0, 255, 255, 255}},
    };
    for (const Case &c : cases) {
        const Pixel got = adjustOne(c.in, c.adjustments);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(got[size_t(ch)], c.out[size_t(ch)], 1) << c.name << " channel " << ch;
    }
}

TEST(ImageEditOps, ToneCurveIsMonotonicAndClampedForExtremeValues)
{
    for (double exposure : {-2.0, 0.0, 2.0}) {
        for (double contrast : {-1.0, 1.0}) {
            for (double tone : {-1.0, 1.0}) {
                Adjustments a;
                a.exposure = exposure;
                a.contrast = contrast;
                a.shadows = tone;
                a.highlights = tone;
                double previous = -1;
                for (int i = 0; i < 256; ++i) {
                    const double v = imageedit::toneValue(i / 255.0, a, 1.2);
                    ASSERT_GE(v, 0.0);
                    ASSERT_LE(v, 1.0);
                    ASSERT_GE(v, previous - 1e-12) << exposure << " " << contrast << " " << tone << " at " << i;
                    previous = v;
                }
            }
        }
    }
}

TEST(ImageEditOps, SharpnessRaisesEdgesAndLeavesFlatAreas)
{
    // A flat field stays flat; a lone bright pixel gets brighter and its
    // neighbours darker; the edges of the buffer are handled (no reads outside).
    const int w = 5, h = 4;
    std::vector<Pixel> flat(size_t(w * h), Pixel{120, 60, 30, 200});
    std::vector<uint8_t> src = buffer(flat), dst(src.size());
    const Adjustments sharp = with(&Adjustments::sharpness, 1);
    imageedit::applyAdjustments(src.data(), w * 4, dst.data(), w * 4, w, h, sharp);
    EXPECT_EQ(dst, src);

    std::vector<Pixel> spot(size_t(w * h), Pixel{100, 100, 100, 255});
    spot[size_t(1 * w + 2)] = {160, 100, 40, 255};
    src = buffer(spot);
    imageedit::applyAdjustments(src.data(), w * 4, dst.data(), w * 4, w, h, sharp);
    const auto at = [&](int x, int y, int ch) { return int(dst[size_t((y * w + x) * 4 + ch)]); };
    // Centre: 160 + 2 x (160 - mean); mean = (8 x 100 + 160) / 9 = 106.7.
    EXPECT_NEAR(at(2, 1, 0), 255, 0);   // clipped
    EXPECT_NEAR(at(2, 1, 2), 0, 0);     // 40 + 2 x (40 - 93.3) clips at 0
    EXPECT_NEAR(at(2, 1, 1), 100, 0);
    EXPECT_NEAR(at(1, 1, 0), 87, 1);    // 100 + 2 x (100 - 106.7)
    EXPECT_NEAR(at(3, 2, 2), 113, 1);   // 100 + 2 x (100 - 93.3)
    EXPECT_EQ(at(0, 3, 0), 100);        // out of reach of the spot
    EXPECT_EQ(at(2, 1, 3), 255);
}

TEST(ImageEditOps, EffectsGiveKnownPixels)
{
    struct Case {
        Effect effect;
        Pixel in;
        Pixel out;
    };
    const Case cases[] = {
        {Effect::BlackAndWhite, {255, 0, 0, 90}, {54, 54, 54, 90}},
        {Effect::BlackAndWhite, {0, 255, 0, 255}, {182, 182, 182, 255}},
        {Effect::BlackAndWhite, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {Effect::Sepia, {100, 100, 100, 255}, {135, 120, 94, 255}},
        {Effect::Sepia, {255, 255, 255, 255}, {255, 255, 94 + 145, 255}},
        {Effect::BlueTone, {255, 255, 255, 255}, {170, 205, 255, 255}},
        {Effect::BlueTone, {0, 0, 0, 7}, {0, 0, 0, 7}},
        {Effect::GreenTone, {255, 255, 255, 255}, {185, 255, 190, 255}},
        {Effect::Invert, {0, 100, 255, 33}, {255, 155, 0, 33}},
    };
    for (const Case &c : cases) {
        const Pixel got = effectOne(c.in, c.effect);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(got[size_t(ch)], c.out[size_t(ch)], 1) << int(c.effect) << " channel " << ch;
    }
}

TEST(ImageEditOps, VignetteDarkensCornersOnlyAndKeepsAlpha)
{
    const int w = 9, h = 9;
    std::vector<uint8_t> b = buffer(std::vector<Pixel>(size_t(w * h), Pixel{200, 200, 200, 150}));
    imageedit::applyEffect(b.data(), w * 4, w, h, Effect::Vignette);
    const auto at = [&](int x, int y, int ch) { return int(b[size_t((y * w + x) * 4 + ch)]); };
    EXPECT_EQ(at(4, 4, 0), 200);
    EXPECT_NEAR(at(0, 0, 0), 111, 1);   // factor 1 - 0.7 t², t = (0.889 - 0.45) / 0.55
    EXPECT_EQ(at(0, 0, 0), at(8, 8, 0));   // symmetric
    EXPECT_EQ(at(8, 0, 1), at(0, 8, 1));
    EXPECT_GT(at(4, 0, 0), at(0, 0, 0));   // edge centre lighter than the corner
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(b[size_t(i * 4 + 3)], 150);
}

TEST(ImageEditOps, RenderEditStartsFromTheBaseEveryTime)
{
    // The same edit of the same base twice gives the same pixels: a second
    // change is not applied to the result of the first.
    QImage base(6, 4, QImage::Format_RGBA8888);
    base.fill(QColor(100, 80, 60, 255));
    base.setPixelColor(2, 2, QColor(10, 200, 30, 128));
    Adjustments a = with(&Adjustments::exposure, 1);
    const QImage once = imageedit::renderEdit(base, a, Effect::None);
    const QImage again = imageedit::renderEdit(base, a, Effect::None);
    EXPECT_EQ(once, again);
    EXPECT_EQ(once.pixelColor(0, 0), QColor(200, 160, 120, 255));
    EXPECT_EQ(base.pixelColor(0, 0), QColor(100, 80, 60, 255));   // the base is never changed
    // Neutral edits hand the base back; a null base gives a null image.
    EXPECT_EQ(imageedit::renderEdit(base, {}, Effect::None).cacheKey(), base.cacheKey());
    EXPECT_TRUE(imageedit::renderEdit(QImage(), a, Effect::Invert).isNull());
    // A premultiplied input is edited on straight colour: the half-transparent
    // pixel inverts to its own colour's inverse, not to that of the premultiplied values.
    const QImage premul = base.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage inverted = imageedit::renderEdit(imageedit::toWorkingFormat(premul), {}, Effect::Invert);
    const QColor c = inverted.pixelColor(2, 2);
    EXPECT_NEAR(c.red(), 245, 2);
    EXPECT_NEAR(c.green(), 55, 2);
    EXPECT_EQ(c.alpha(), 128);
}

TEST(ImageEditOps, LargeBuffersGiveTheSameResultAsSmallOnes)
{
    // Big enough to be cut into bands on several threads: every row must come
    // out as it does when its three rows are edited as a picture of their
    // own, also for the sharpening that reads across band borders.
    const int w = 1400, h = 1200;
    QImage base(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            base.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 255));
    Adjustments a;
    a.exposure = 0.3;
    a.saturation = 0.4;
    a.sharpness = 0.8;
    const QImage whole = imageedit::renderEdit(base, a, Effect::None);
    for (int y = 1; y < h - 1; ++y) {
        const QImage strip = imageedit::renderEdit(base.copy(0, y - 1, w, 3), a, Effect::None);
        ASSERT_EQ(0, memcmp(whole.constScanLine(y), strip.constScanLine(1), size_t(w) * 4)) << "row " << y;
    }
}

} // namespace
