// The quarter-turn transform of an angle value is the one the save's own
// renderer gives: every turn and flip combination checked against
// ZBImageTools on a picture of four coloured quadrants.
#include "foundation/ZBImageTools.h"
#include "foundation/ZBQuarterTurn.h"
#include "support/TurnReference.h"

#include <QImage>
#include <gtest/gtest.h>

using imageio::QuarterTurn;

namespace {

// Draws red and green above blue and white. Four different colours tell all eight orientations
// apart, and the unequal sides reveal a turn that fails to swap width and height.
QImage quadrants()
{
    QImage image(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, y < 4 ? (x < 8 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                       : (x < 8 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return image;
}

// The colours at the centres of the four quadrants.
std::vector<QRgb> corners(const QImage &image)
{
    // The order is top left, top right, bottom left, bottom right. On the 16 by 8 picture the
    // samples lie at (4,2), (12,2), (4,6) and (12,6), well away from the colour borders.
    std::vector<QRgb> out;
    for (int q = 0; q < 4; ++q) {
        const QRgb p = image.pixel((q % 2) ? image.width() * 3 / 4 : image.width() / 4,
                                   (q / 2) ? image.height() * 3 / 4 : image.height() / 4);
        // Snapping each channel to 0 or 255 keeps slight colour shifts from drawing out of the
        // comparison.
        out.push_back(qRgb(qRed(p) > 127 ? 255 : 0, qGreen(p) > 127 ? 255 : 0, qBlue(p) > 127 ? 255 : 0));
    }
    return out;
}

} // namespace

TEST(ZBQuarterTurn, EveryTurnAndFlipMatchesTheRenderer)
{
    const QImage image = quadrants();
    for (double turn : {0.0, 90.0, 180.0, 270.0})
        for (double h : {0.0, 180.0})
            for (double v : {0.0, 180.0}) {
                const ZBImageRotateAngle angle(turn, h, v);
                SCOPED_TRACE(testing::Message() << turn << " " << h << " " << v);
                const auto quarter = ZBQuarterTurn::of(angle);
                ASSERT_TRUE(quarter.has_value());
                // Without a turn or flip the renderer is not called and the picture stands for
                // itself.
                const QImage rendered = angle.isRotatedOrFlipped() ? ZBImageTools::imageRotatedByAngle(image, angle)
                                                                   : image;
                const QImage expected = turntest::turnedByQt(image, *quarter);
                ASSERT_EQ(rendered.size(), expected.size());
                EXPECT_EQ(corners(rendered), corners(expected));
            }
}

TEST(ZBQuarterTurn, AnglesBetweenQuarterTurnsHaveNone)
{
    EXPECT_FALSE(ZBQuarterTurn::of(ZBImageRotateAngle(45, 0, 0)).has_value());
    EXPECT_FALSE(ZBQuarterTurn::of(ZBImageRotateAngle(90.5, 0, 0)).has_value());
    // A flip angle must be a half turn or none, so 90 here rules out a result although the turn
    // itself is a quarter.
    EXPECT_FALSE(ZBQuarterTurn::of(ZBImageRotateAngle(90, 90, 0)).has_value());
    // Angles wrap around: -90 + 360 is 270, and 450 - 360 is 90, with the flip of 360 counting as
    // none.
    EXPECT_EQ(ZBQuarterTurn::of(ZBImageRotateAngle(-90, 0, 0)), QuarterTurn::Rotate270);
    EXPECT_EQ(ZBQuarterTurn::of(ZBImageRotateAngle(450, 360, 0)), QuarterTurn::Rotate90);
}
