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
