// The eight border parts of the nine-slice drop shadow.
#include "viewer/render/ZBOpenGLShadowTexture.h"

#include <gtest/gtest.h>

TEST(ShadowParts, EightPartsAroundTheRectangle)
{
    // Target (y up) 300 x 150 at (100, 200); shadow image 40 x 50; slices
    // left 9, top 12, right 12, bottom 21.
    const auto parts = ZBOpenGLShadowTexture::parts(QRectF(100, 200, 300, 150), QSizeF(40, 50), QPointF(9, 12),
                                                    QPointF(12, 21));
    ASSERT_EQ(parts.size(), 8);
    const QRectF expected[8][2] = {
        {QRectF(100, 200, 9, 21), QRectF(0, 29, 9, 21)},      // bottom-left
        {QRectF(100, 221, 9, 117), QRectF(0, 12, 9, 17)},     // left
        {QRectF(100, 338, 9, 12), QRectF(0, 0, 9, 12)},       // top-left
        {QRectF(109, 338, 279, 12), QRectF(9, 0, 19, 12)},    // top
        {QRectF(388, 338, 12, 12), QRectF(28, 0, 12, 12)},    // top-right
        {QRectF(388, 221, 12, 117), QRectF(28, 12, 12, 17)},  // right
        {QRectF(388, 200, 12, 21), QRectF(28, 29, 12, 21)},   // bottom-right
        {QRectF(109, 200, 279, 21), QRectF(9, 29, 19, 21)},   // bottom
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(parts[i].target, expected[i][0]) << i;
        EXPECT_EQ(parts[i].source, expected[i][1]) << i;
    }
}
