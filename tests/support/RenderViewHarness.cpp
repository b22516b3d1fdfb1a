/*
 * Builds pictures with known pixels, wraps them as images with a header, and reads back what the
 * view draws. A test usually goes from a picture through makeImage() and showView() to grab(),
 * then uses frameRectOfImage() to find where to call pixelAt(). The last three share one
 * coordinate system: device pixels with y growing downwards.
 */
#include "support/RenderViewHarness.h"

#include <QPainter>
#include <QTest>

namespace render_test {

ZBImagePtr makeImageWithRawSize(const QImage &picture, const QSizeF &rawSize)
{
    auto header = ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(rawSize, {});
    return std::make_shared<ZBImage>(picture, header);
}

ZBImagePtr makeImage(const QImage &picture, qint64 orientation)
{
    auto header = ZBFileImgBaseInfo::create(ZBPathString::memoryFilePathString(), QString(), 0, std::nullopt,
                                            QSizeF(picture.size()), orientation, {});
    return std::make_shared<ZBImage>(picture, header);
}

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    QPainter p(&image);
    // With odd sizes the right and bottom parts take the extra pixel: a width of 5 splits into 2
    // and 3.
    const int hw = width / 2, hh = height / 2;
    p.fillRect(0, 0, hw, hh, Qt::red);
    p.fillRect(hw, 0, width - hw, hh, Qt::green);
    p.fillRect(0, hh, hw, height - hh, Qt::blue);
    p.fillRect(hw, hh, width - hw, height - hh, Qt::yellow);
    return image;
}

QImage checkerboard(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255));
    return image;
}

bool showView(ZBOpenGLView &view, int width, int height)
{
    view.resize(width, height);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

QImage grab(ZBOpenGLView &view)
{
    // pixelAt() reads raw bytes and depends on this format.
    return view.grabFramebuffer().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

QRectF frameRectOfImage(const ZBOpenGLView &view)
{
    const double m = view.devicePixelRatioF();
    const QRectF r = view.imageVisibleViewRect();   // points, y up
    // Flips y and scales to device pixels: for a view 600 high, a rectangle at y 100 with height
    // 200 and a ratio of 2 starts at (600 - 100 - 200) * 2 = 600.
    return QRectF(r.x() * m, (view.height() - r.y() - r.height()) * m, r.width() * m, r.height() * m);
}

QColor pixelAt(const QImage &frame, int x, int y)
{
    // Four bytes per pixel in the order r, g, b, a; x and y must lie inside the frame.
    const uchar *p = frame.constScanLine(y) + x * 4;
    return QColor(p[0], p[1], p[2], p[3]);
}

} // namespace render_test
