#pragma once
// A source whose images are decoded one at a time from an in-memory file,
// each described up front by its properties: the common frame of the
// sources that have no container state of their own (BMP, TIFF, JPEG 2000,
// ICO, WBMP, WebP). The file's bytes are never changed after opening and
// every decode builds its own decoder state, so one source may be used from
// several threads at once.
#include "ImageSource.h"

#include <QVector>

namespace imageio {

class FrameListSource : public ImageSource {
public:
    QString type() const override { return m_type; }
    int count() const override { return int(m_frames.size()); }
    QVariantMap propertiesAtIndex(int index) const override;
    QVariantMap properties() const override { return {}; }   // no container-level properties
    RawMetadata rawMetadata() const override { return m_raw; }

    std::optional<PixelBuffer> createImageAtIndex(int index, const CancelCheck &cancelled = {}) override;
    std::optional<PixelBuffer> createThumbnailAtIndex(int index, int maxPixelSize,
                                                      const CancelCheck &cancelled = {}) override;
    std::optional<PixelBuffer> copyEmbeddedThumbnail(int maxPixelSize) override;

protected:
    FrameListSource(const QString &type, const QByteArray &data) : m_type(type), m_data(data) {}

    // Decodes image index (in range). maxPixelSize 0: full size. Otherwise a
    // codec that can reduce on its own may return any size between the fit
    // size and the full size; the caller resamples to the exact fit.
    virtual std::optional<PixelBuffer> decode(int index, int maxPixelSize, const CancelCheck &cancelled) = 0;
    // The embedded thumbnail, none by default.
    virtual std::optional<PixelBuffer> decodeEmbeddedThumbnail(const CancelCheck &) { return std::nullopt; }

    // The properties every image carries: size, alpha, colour model, depth.
    static QVariantMap basicProperties(int width, int height, bool hasAlpha, const QString &colorModel, int depth);
    // DPIWidth/DPIHeight, when both are plausible (positive, finite, not absurd).
    static void setResolution(QVariantMap &properties, double dpiX, double dpiY);

    const QByteArray &data() const { return m_data; }

    QString m_type;
    QByteArray m_data;
    QVector<QVariantMap> m_frames;
    RawMetadata m_raw;
};

// True when the callback asks to stop.
inline bool isCancelled(const CancelCheck &cancelled) { return cancelled && cancelled(); }

} // namespace imageio
