// The image view where no OpenGL is available (the offscreen platform of
// the controller tests): nothing is uploaded or drawn, the scale model works.
// (The view is not shown: Qt itself cannot show an OpenGL widget on the
// offscreen platform.)
#include "foundation/ZBImage.h"
#include "viewer/render/ZBOpenGLView.h"

#include <gtest/gtest.h>

TEST(ViewWithoutOpenGL, ScaleModelWorksAndNothingIsUploaded)
{
    ZBOpenGLView view;
    view.resize(400, 300);
    QImage picture(800, 600, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::red);
    auto header = ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(QSizeF(800, 600), {});
    view.setImage(std::make_shared<ZBImage>(picture, header), ZBOpenGLView::ImageModeNormal);
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);
    EXPECT_EQ(view.imageVisibleViewRect(), QRectF(0, 0, 400, 300));
    view.setAnimationZoom(false);
    view.switchToScaleMode(2);
    EXPECT_DOUBLE_EQ(view.scale(), 1.0);
    view.didChangeFile();
    EXPECT_TRUE(view.fitinMode());
}

TEST(ViewWithoutOpenGL, RectanglesOfAnotherImageIgnoreTheCurrentZoomAndPan)
{
    ZBOpenGLView view;
    view.resize(400, 300);
    view.setAnimationZoom(false);
    QImage picture(800, 600, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::red);
    auto header = ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(QSizeF(800, 600), {});
    view.setImage(std::make_shared<ZBImage>(picture, header), ZBOpenGLView::ImageModeNormal);
    view.switchToScaleMode(2);
    view.moveImageByDeltaPoint(QPointF(-60, 40));
    ASSERT_NE(view.offset(), QPointF());

    QImage other(200, 400, QImage::Format_RGBA8888_Premultiplied);
    auto otherHeader = ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(QSizeF(200, 400), {});
    const auto image = std::make_shared<ZBImage>(other, otherHeader);
    // Centred in the fit-in area at the given scale, whatever the view shows.
    EXPECT_EQ(view.calcVisibleViewRectForImageWithoutModified(image, 0.5), QRectF(150, 50, 100, 200));
    EXPECT_EQ(view.calcFitinVisibleViewRectForImageWithoutModified(image), QRectF(125, 0, 150, 300));
    EXPECT_EQ(view.calcVisibleViewRectForImageWithoutModified(nullptr, 1.0), QRectF());
}
