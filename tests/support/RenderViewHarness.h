#pragma once
// Helpers of the image-view rendering tests: images with a header, a shown
// view of a fixed size, the rendered frame read back, and the on-screen
// rectangle of the image in frame pixels (top row first).
#include "foundation/ZBImage.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <memory>
#include <ostream>

// Readable colours in test failures.
inline void PrintTo(const QColor &c, std::ostream *os)
{
    *os << "rgba(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
}

namespace render_test {

// A decoded image of picture with a header of the same raw size and the
// given EXIF orientation.
ZBImagePtr makeImage(const QImage &picture, qint64 orientation = 1);
// The same, with a header of another raw size (a reduced decode).
ZBImagePtr makeImageWithRawSize(const QImage &picture, const QSizeF &rawSize);
// A picture of one colour.
QImage solid(int width, int height, QColor color);
// Four quadrants: top-left red, top-right green, bottom-left blue, bottom-right yellow.
QImage quadrants(int width, int height);
// One-pixel checkerboard, black at (0, 0), white next to it.
QImage checkerboard(int width, int height);

// Shows the view at (width, height) points in its own window and waits until exposed.
bool showView(ZBOpenGLView &view, int width, int height);
// The rendered frame (device pixels, top row first), premultiplied RGBA.
QImage grab(ZBOpenGLView &view);
// The image's on-screen rectangle in frame pixels.
QRectF frameRectOfImage(const ZBOpenGLView &view);
// Premultiplied pixel as (r, g, b, a).
QColor pixelAt(const QImage &frame, int x, int y);

} // namespace render_test
