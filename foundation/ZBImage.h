#pragma once
// A decoded image: one frame, or every frame of an animation, of 8-bit RGBA
// premultiplied pixels (4 x width bytes per row, top row first, the EXIF
// orientation not applied), with the header of the file it came from.
// Frames are shared blocks: bitmaps and platform images (QImage) made from an
// image use the same block without copying; only cropping copies rows.
// Built on the decoding thread, read-only afterwards.
#include "foundation/ZBBitmap.h"
#include "foundation/ZBFileImgBaseInfo.h"
#include "platform/imageio/PixelBuffer.h"

#include <QColorSpace>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <memory>

class ZBImage;
using ZBImagePtr = std::shared_ptr<ZBImage>;

class ZBImage {
public:
    // No frames, zero sizes, no header.
    ZBImage() = default;
    // One frame per bitmap (blocks shared); the layout comes from the first
    // bitmap. A missing or empty list stores nothing.
    ZBImage(const QList<ZBBitmapPtr> &bitmaps, const ZBFileImgBaseInfoPtr &originalImgBaseInfo);
    // Every value as given.
    ZBImage(quint32 bitmapInfo, const QColorSpace &colorSpace, quint64 bitsPerPixel, quint64 bytesPerRow,
            quint64 width, quint64 height, const QList<imageio::PixelBuffer> &frameDatas,
            const ZBFileImgBaseInfoPtr &originalImgBaseInfo);
    // One frame drawn from a platform image (see createImageBitmapByImageRef).
    ZBImage(const QImage &imageRef, const ZBFileImgBaseInfoPtr &originalImgBaseInfo);
    // One frame drawn from a platform picture.
    ZBImage(const QPixmap &image, const ZBFileImgBaseInfoPtr &originalImgBaseInfo);

    // A zero-filled bitmap of the image's pixel size with the image drawn into
    // it (transparent parts stay transparent black); none unless both the
    // image and the header are given, or when allocation fails.
    static ZBBitmapPtr createImageBitmapByImageRef(const QImage &imageRef, const ZBFileImgBaseInfoPtr &imageBaseInfo);

    // Decoded width / the file's raw frame width.
    double scaleOfOriginal() const;

    // A copy of the rows of frame 0 inside rect (pixels, origin at the top-left
    // pixel), intersected with the image and truncated toward zero; a null
    // image when nothing is left.
    QImage cropImage(const QRectF &rect) const;
    // Frame 0 as a platform image over the same block (no copy; read-only:
    // a writer of the QImage detaches). Null when there is no frame.
    QImage convertToImage() const;
    // A bitmap over frame 0's block (shared); none when there is no frame.
    ZBBitmapPtr preferredBitmap() const;

    // A platform image over one frame's block (no copy); null when the frame is
    // missing or its block is smaller than the layout needs.
    QImage imageForFrame(qsizetype index) const;

    const ZBFileImgBaseInfoPtr &originalImgBaseInfo() const { return m_originalImgBaseInfo; }
    void setOriginalImgBaseInfo(const ZBFileImgBaseInfoPtr &info) { m_originalImgBaseInfo = info; }
    quint32 bitmapInfo() const { return m_bitmapInfo; }
    void setBitmapInfo(quint32 v) { m_bitmapInfo = v; }
    quint64 bitsPerPixel() const { return m_bitsPerPixel; }
    void setBitsPerPixel(quint64 v) { m_bitsPerPixel = v; }
    quint64 bytesPerRow() const { return m_bytesPerRow; }
    void setBytesPerRow(quint64 v) { m_bytesPerRow = v; }
    quint64 width() const { return m_width; }
    void setWidth(quint64 v) { m_width = v; }
    quint64 height() const { return m_height; }
    void setHeight(quint64 v) { m_height = v; }
    const QList<imageio::PixelBuffer> &frameDatas() const { return m_frameDatas; }
    void setFrameDatas(const QList<imageio::PixelBuffer> &frames) { m_frameDatas = frames; }
    qsizetype frameCount() const { return m_frameDatas.size(); }
    // Each frame's own delay in seconds (animated GIFs); a frame without one
    // takes the header's delayTime.
    void setFrameDelayTimes(const QList<double> &delays) { m_frameDelayTimes = delays; }
    const QList<double> &frameDelayTimes() const { return m_frameDelayTimes; }
    double delayTimeOfFrame(qsizetype index) const;

private:
    bool frameUsable(qsizetype index) const;

    quint32 m_bitmapInfo = 0;
    QColorSpace m_colorSpace;
    quint64 m_bitsPerPixel = 0;
    quint64 m_bytesPerRow = 0;
    quint64 m_width = 0;
    quint64 m_height = 0;
    QList<imageio::PixelBuffer> m_frameDatas;
    QList<double> m_frameDelayTimes;
    ZBFileImgBaseInfoPtr m_originalImgBaseInfo;
};
