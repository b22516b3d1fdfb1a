#pragma once
// The drop shadow: a nine-slice image of at most 510 x 510 pixels in one
// tile texture, drawn as eight border parts around a rectangle (the centre
// is left to the image).
#include "viewer/render/ZBOpenGLTexture.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

class ZBOpenGLShadowTexture : public ZBOpenGLTexture {
public:
    // NO without an image or for one wider or taller than 510 pixels.
    bool setShadowData(const ZBImage *image, const QPointF &sliceSizeLeftTop, const QPointF &sliceSizeRightBottom,
                       const ZBRendererInfo &rendererInfo);

    // Immediate-mode quads only.
    void createBuffer() override {}

    // Frames rect (y upwards, current modelview units); parts that miss
    // visibleRect are skipped.
    void drawShadowOnRect(const QRectF &rect, const QRectF &visibleRect);
    // One part: the target rectangle and its source in shadow-image pixels.
    void drawShadowPartOnRect(const QRectF &target, const QRectF &source);

    QPointF shadowImageSliceSizeLeftTop() const { return m_sliceLeftTop; }
    QPointF shadowImageSliceSizeRightBottom() const { return m_sliceRightBottom; }

    // The eight parts in drawing order, (target, source) pairs, for a target
    // rect and an image of the given size: bottom-left, left, top-left, top,
    // top-right, right, bottom-right, bottom.
    struct Part {
        QRectF target;
        QRectF source;
    };
    static QList<Part> parts(const QRectF &rect, const QSizeF &imageSize, const QPointF &sliceLeftTop,
                             const QPointF &sliceRightBottom);

private:
    QPointF m_sliceLeftTop;
    QPointF m_sliceRightBottom;
};
