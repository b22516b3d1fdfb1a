/*
 * Serves images, thumbnails and properties by checking the request, handing the decoding to the
 * subclass's decode or decodeEmbeddedThumbnail, and bringing thumbnails to their final size.
 * Subclasses must fill m_frames first, since it sets both the valid index range and the size a
 * thumbnail is fitted to.
 */
#include "FrameListSource.h"

#include "PixelOps.h"

#include <cmath>

namespace imageio {

QVariantMap FrameListSource::propertiesAtIndex(int index) const
{
    if (index < 0 || index >= m_frames.size())
        return {};
    return m_frames[index];
}

std::optional<PixelBuffer> FrameListSource::createImageAtIndex(int index, const CancelCheck &cancelled)
{
    if (index < 0 || index >= m_frames.size() || isCancelled(cancelled))
        return std::nullopt;
    std::optional<PixelBuffer> image = decode(index, 0, cancelled);
    // Cancellation is asked again after decoding, so a picture completed or cut short after the
    // request was dropped is not handed out.
    if (!image || image->isNull() || isCancelled(cancelled))
        return std::nullopt;
    return image;
}

std::optional<PixelBuffer> FrameListSource::createThumbnailAtIndex(int index, int maxPixelSize,
                                                                   const CancelCheck &cancelled)
{
    if (index < 0 || index >= m_frames.size() || maxPixelSize <= 0 || isCancelled(cancelled))
        return std::nullopt;
    std::optional<PixelBuffer> image = decode(index, maxPixelSize, cancelled);
    if (!image || image->isNull() || isCancelled(cancelled))
        return std::nullopt;
    // The fit of the stored size: a codec's reduced size may round its sides
    // on its own.
    const QVariantMap &p = m_frames[index];
    // Fitting an already rounded size could shift a side by a pixel, so the decoded size is used
    // only when the properties give no positive dimensions.
    const int width = p.value(key::PixelWidth).toInt();
    const int height = p.value(key::PixelHeight).toInt();
    const QSize size = width > 0 && height > 0 ? fitSize(width, height, maxPixelSize)
                                               : fitSize(image->width, image->height, maxPixelSize);
    PixelBuffer reduced = resample(*image, size.width(), size.height());
    if (reduced.isNull())
        return std::nullopt;
    return reduced;
}

std::optional<PixelBuffer> FrameListSource::copyEmbeddedThumbnail(int maxPixelSize)
{
    std::optional<PixelBuffer> thumb = decodeEmbeddedThumbnail({});
    if (!thumb || thumb->isNull())
        return std::nullopt;
    // A limit of zero or less returns the thumbnail at its stored size, unlike
    // createThumbnailAtIndex, which refuses it.
    if (maxPixelSize > 0) {
        PixelBuffer reduced = resampleToFit(*thumb, maxPixelSize);
        if (reduced.isNull())
            return std::nullopt;
        return reduced;
    }
    return thumb;
}

QVariantMap FrameListSource::basicProperties(int width, int height, bool hasAlpha, const QString &colorModel,
                                             int depth)
{
    QVariantMap p;
    p.insert(key::PixelWidth, width);
    p.insert(key::PixelHeight, height);
    p.insert(key::HasAlpha, hasAlpha);
    p.insert(key::ColorModel, colorModel);
    p.insert(key::Depth, depth);
    return p;
}

void FrameListSource::setResolution(QVariantMap &properties, double dpiX, double dpiY)
{
    // One bad value discards both: 300 by 0 inserts nothing, and entries already in the map stay.
    // The finite test also turns away NaN and infinity.
    auto plausible = [](double d) { return std::isfinite(d) && d >= 1.0 && d <= 100000.0; };
    if (!plausible(dpiX) || !plausible(dpiY))
        return;
    properties.insert(key::DPIWidth, dpiX);
    properties.insert(key::DPIHeight, dpiY);
}

} // namespace imageio
