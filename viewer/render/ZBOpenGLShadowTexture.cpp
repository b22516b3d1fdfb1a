/*
 * Draws a stretchable frame around a rectangle from one small image held in a single tile texture.
 * setShadowData has to succeed first, since it uploads the texture and records the slice sizes.
 * drawShadowOnRect then gets the eight border pieces from parts() and hands them one by one to
 * drawShadowPartOnRect as textured quads. Target rectangles have y pointing up, source rectangles
 * have y pointing down.
 */
#include "viewer/render/ZBOpenGLShadowTexture.h"

#include "foundation/ZBImage.h"
#include "viewer/render/TileBuffer.h"
#include "viewer/render/ZBShareGLContext.h"

#include <QList>
#include <QOpenGLFunctions_2_1>

bool ZBOpenGLShadowTexture::setShadowData(const ZBImage *image, const QPointF &sliceSizeLeftTop,
                                          const QPointF &sliceSizeRightBottom, const ZBRendererInfo &rendererInfo)
{
    // Only one block is uploaded, so an image larger than a block in either direction is refused,
    // and the earlier slice sizes stay.
    if (!image || image->width() > quint64(TileBuffer::kBlockSize) || image->height() > quint64(TileBuffer::kBlockSize))
        return false;
    m_sliceLeftTop = sliceSizeLeftTop;
    m_sliceRightBottom = sliceSizeRightBottom;
    return setData(image, 0, 0, 0, qint64(image->width()), qint64(image->height()), rendererInfo);
}

// Corners keep their slice size and edges stretch along one axis. With rect (0, 0, 100, 80), a 40
// x 40 image and slices of 10 on all sides, the top part takes source (10, 0, 20, 10) to target
// (10, 70, 80, 10).
QList<ZBOpenGLShadowTexture::Part> ZBOpenGLShadowTexture::parts(const QRectF &rect, const QSizeF &imageSize,
                                                                const QPointF &sliceLeftTop,
                                                                const QPointF &sliceRightBottom)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const double TW = imageSize.width(), TH = imageSize.height();
    const double l = sliceLeftTop.x(), t = sliceLeftTop.y(), r = sliceRightBottom.x(), b = sliceRightBottom.y();
    return {
        {QRectF(x, y, l, b), QRectF(0, TH - b, l, b)},
        {QRectF(x, y + b, l, h - t - b), QRectF(0, t, l, TH - t - b)},
        {QRectF(x, y + h - t, l, t), QRectF(0, 0, l, t)},
        {QRectF(x + l, y + h - t, w - l - r, t), QRectF(l, 0, TW - l - r, t)},
        {QRectF(x + w - r, y + h - t, r, t), QRectF(TW - r, 0, r, t)},
        {QRectF(x + w - r, y + b, r, h - t - b), QRectF(TW - r, t, r, TH - t - b)},
        {QRectF(x + w - r, y, r, b), QRectF(TW - r, TH - b, r, b)},
        {QRectF(x + l, y, w - l - r, b), QRectF(l, TH - b, TW - l - r, b)},
    };
}

void ZBOpenGLShadowTexture::drawShadowOnRect(const QRectF &rect, const QRectF &visibleRect)
{
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f || !m_texID)
        return;
    f->glBindTexture(GL_TEXTURE_2D, m_texID);
    for (const Part &part : parts(rect, m_blockRect.size(), m_sliceLeftTop, m_sliceRightBottom)) {
        // A rect narrower or lower than its two slices gives edge parts of negative size, which
        // are dropped here.
        if (part.target.width() > 0 && part.target.height() > 0 && part.target.intersects(visibleRect))
            drawShadowPartOnRect(part.target, part.source);
    }
    f->glBindTexture(GL_TEXTURE_2D, 0);
}

void ZBOpenGLShadowTexture::drawShadowPartOnRect(const QRectF &target, const QRectF &source)
{
    // The caller has bound the texture; this only places and draws the quad.
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return;
    // Image pixel 0 lies at texel 1, behind a one-texel border, hence the + 1.
    const double u0 = (source.x() + 1) / TileBuffer::kTextureSize, v0 = (source.y() + 1) / TileBuffer::kTextureSize;
    const double du = source.width() / TileBuffer::kTextureSize, dv = source.height() / TileBuffer::kTextureSize;
    f->glPushMatrix();
    f->glTranslated(target.center().x(), target.center().y(), 0);
    f->glScaled(target.width() / 2, target.height() / 2, 1);
    f->glRotated(180, 1, 0, 0);   // the image's top row at the target's top
    f->glBegin(GL_QUADS);
    f->glTexCoord2d(u0, v0);
    f->glVertex2d(-1, -1);
    f->glTexCoord2d(u0 + du, v0);
    f->glVertex2d(1, -1);
    f->glTexCoord2d(u0 + du, v0 + dv);
    f->glVertex2d(1, 1);
    f->glTexCoord2d(u0, v0 + dv);
    f->glVertex2d(-1, 1);
    f->glEnd();
    f->glPopMatrix();
}
