/*
 * Holds decoded frames as shared pixel blocks with one common layout, and hands them out as
 * QImages, bitmaps or crops. Platform images enter through createImageBitmapByImageRef, which
 * copies them into a fresh block, and then take the bitmap list constructor. The layout can be set
 * freely, so imageForFrame and cropImage first ask frameUsable whether the block really covers it.
 * A QImage made here holds its own reference to the block and may outlive the ZBImage.
 */
#include "foundation/ZBImage.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Keeps a frame's block alive while a QImage uses it.
void releaseBlock(void *info)
{
    // Drops one reference, not the pixels themselves; the block goes when its last owner does.
    delete static_cast<std::shared_ptr<uint8_t[]> *>(info);
}

} // namespace

ZBImage::ZBImage(const QList<ZBBitmapPtr> &bitmaps, const ZBFileImgBaseInfoPtr &originalImgBaseInfo)
{
    // Leaves the object as default-constructed, so the header is not stored either.
    if (bitmaps.isEmpty() || !bitmaps.first())
        return;
    const ZBBitmap &first = *bitmaps.first();
    m_bitmapInfo = first.bitmapInfo();
    m_colorSpace = first.colorSpace();
    m_bitsPerPixel = first.bitsPerPixel();
    m_bytesPerRow = first.bytesPerRow();
    // A negative size would turn into a huge number in the unsigned field, so it is raised to 0
    // first.
    m_width = quint64(std::max<qint64>(first.width(), 0));
    m_height = quint64(std::max<qint64>(first.height(), 0));
    // A missing bitmap still adds an empty buffer, which keeps frame indexes in step with the
    // delay list; frameUsable later rejects that frame.
    for (const ZBBitmapPtr &bitmap : bitmaps)
        m_frameDatas.append(bitmap ? bitmap->dataBits() : imageio::PixelBuffer());
    m_originalImgBaseInfo = originalImgBaseInfo;
}

ZBImage::ZBImage(quint32 bitmapInfo, const QColorSpace &colorSpace, quint64 bitsPerPixel, quint64 bytesPerRow,
                 quint64 width, quint64 height, const QList<imageio::PixelBuffer> &frameDatas,
                 const ZBFileImgBaseInfoPtr &originalImgBaseInfo)
    : m_bitmapInfo(bitmapInfo)
    , m_colorSpace(colorSpace)
    , m_bitsPerPixel(bitsPerPixel)
    , m_bytesPerRow(bytesPerRow)
    , m_width(width)
    , m_height(height)
    , m_frameDatas(frameDatas)
    , m_originalImgBaseInfo(originalImgBaseInfo)
{
}

// The delay list may be shorter than the frame list: with three delays, frame 3 takes the header's
// delay, or 0 when there is no header.
double ZBImage::delayTimeOfFrame(qsizetype index) const
{
    if (index >= 0 && index < m_frameDelayTimes.size())
        return m_frameDelayTimes.at(index);
    return m_originalImgBaseInfo ? m_originalImgBaseInfo->delayTime() : 0.0;
}

// If the conversion fails, the list holds one null bitmap and the delegated constructor leaves the
// image empty.
ZBImage::ZBImage(const QImage &imageRef, const ZBFileImgBaseInfoPtr &originalImgBaseInfo)
    : ZBImage(QList<ZBBitmapPtr>{createImageBitmapByImageRef(imageRef, originalImgBaseInfo)}, originalImgBaseInfo)
{
}

ZBImage::ZBImage(const QPixmap &image, const ZBFileImgBaseInfoPtr &originalImgBaseInfo)
    : ZBImage(image.toImage(), originalImgBaseInfo)
{
}

ZBBitmapPtr ZBImage::createImageBitmapByImageRef(const QImage &imageRef, const ZBFileImgBaseInfoPtr &imageBaseInfo)
{
    // The header is merely required to be there; none of its values are used for the bitmap.
    if (imageRef.isNull() || !imageBaseInfo)
        return nullptr;
    imageio::PixelBuffer pixels = ZBBitmap::allocatePixels(imageRef.width(), imageRef.height());
    if (!pixels.data)
        return nullptr;
    const QImage converted = imageRef.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (converted.isNull())
        return nullptr;
    const size_t rowBytes = pixels.bytesPerRow();
    // Copies row by row, so the two blocks may differ in the spacing of their rows.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(pixels.row(y), converted.constScanLine(y), rowBytes);
    return std::make_shared<ZBBitmap>(ZBBitmap::pixelArrayFormatFromCGBitmapInfo(ZBBitmap::kBitmapInfoPremultipliedLast),
                                      pixels.width, pixels.height, pixels);
}

double ZBImage::scaleOfOriginal() const
{
    const double rawWidth = m_originalImgBaseInfo ? m_originalImgBaseInfo->rawFrameSize().width() : 0.0;
    // A file 4000 pixels wide that was decoded to 1000 gives 0.25.
    return double(m_width) / rawWidth;
}

// Checks that reading every row stays inside the block. The sizes must fit the int parameters of
// QImage, and pixels must be 4 bytes: a 100 x 50 frame needs at least 400 bytes per row and, at
// that spacing, 20000 bytes in all.
bool ZBImage::frameUsable(qsizetype index) const
{
    if (index < 0 || index >= m_frameDatas.size())
        return false;
    const imageio::PixelBuffer &frame = m_frameDatas.at(index);
    if (!frame.data || m_width == 0 || m_height == 0 || m_width > INT_MAX || m_height > INT_MAX)
        return false;
    if (m_bitsPerPixel != 32 || m_bytesPerRow < m_width * 4)
        return false;
    return frame.byteCount() >= m_bytesPerRow * m_height;
}

QImage ZBImage::imageForFrame(qsizetype index) const
{
    if (!frameUsable(index))
        return QImage();
    const imageio::PixelBuffer &frame = m_frameDatas.at(index);
    // The extra shared_ptr on the heap belongs to the QImage, which passes it to releaseBlock once
    // its last copy is gone.
    auto *keeper = new std::shared_ptr<uint8_t[]>(frame.data);
    QImage image(static_cast<const uchar *>(frame.data.get()), int(m_width), int(m_height), qsizetype(m_bytesPerRow),
                 QImage::Format_RGBA8888_Premultiplied, releaseBlock, keeper);
    // A null QImage has not taken over the keeper, so it must be freed here or the block would
    // leak.
    if (image.isNull()) {
        delete keeper;
        return QImage();
    }
    return image;
}

QImage ZBImage::convertToImage() const
{
    return imageForFrame(0);
}

ZBBitmapPtr ZBImage::preferredBitmap() const
{
    if (m_frameDatas.isEmpty())
        return nullptr;
    return std::make_shared<ZBBitmap>(ZBBitmap::pixelArrayFormatFromCGBitmapInfo(m_bitmapInfo), qint64(m_width),
                                      qint64(m_height), m_frameDatas.first());
}

QImage ZBImage::cropImage(const QRectF &rect) const
{
    // NaN and infinity are refused first, since converting them to int below would be undefined.
    if (!frameUsable(0) || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return QImage();
    // normalized() turns negative extents round, so (10, 10, -5, -5) selects (5, 5, 5, 5).
    const QRectF inside = rect.normalized().intersected(QRectF(0, 0, double(m_width), double(m_height)));
    if (inside.isEmpty())
        return QImage();
    // Origin and size are truncated separately, so their sum cannot pass the image edge: x 1.6
    // with width 2.8 copies pixels 1 and 2. A side below one pixel becomes 0 and gives a null
    // image.
    const int x = int(std::trunc(inside.x()));
    const int y = int(std::trunc(inside.y()));
    const int w = int(std::trunc(inside.width()));
    const int h = int(std::trunc(inside.height()));
    if (w <= 0 || h <= 0)
        return QImage();
    QImage out(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return QImage();
    const uint8_t *base = m_frameDatas.first().data.get();
    // The source offset uses the stored row spacing: at 400 bytes per row, x 10 and y 2 start at 2
    // * 400 + 10 * 4 = 840. The size_t casts keep the products from overflowing int in large
    // images.
    for (int row = 0; row < h; ++row)
        std::memcpy(out.scanLine(row), base + size_t(y + row) * m_bytesPerRow + size_t(x) * 4, size_t(w) * 4);
    return out;
}
