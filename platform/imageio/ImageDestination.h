#pragma once
// An image destination: writes one image as JPEG, JPEG 2000, PNG, TIFF or BMP
// with the given properties (orientation, resolution, {TIFF} Compression,
// LossyCompressionQuality) and carried metadata. Every write goes to a
// temporary file in the target's folder, is flushed and renamed over the
// target; on failure the target is left byte for byte as it was, with its
// permissions, and the temporary file is removed.
#include "ImageSource.h"
#include "PixelBuffer.h"

#include <QString>
#include <QVariantMap>

namespace imageio {

namespace key {
inline constexpr const char *LossyCompressionQuality = "LossyCompressionQuality";   // double 0..1, default 0.9
inline constexpr const char *TIFFCompression = "Compression";                      // in {TIFF}: 1, 5, 32773
} // namespace key

struct WriteRequest {
    PixelBuffer pixels;        // premultiplied RGBA, top row first
    QVariantMap properties;    // keys of ImageSource.h plus the two above
    RawMetadata metadata;      // carried blocks (the old thumbnail is dropped, sizes corrected)
};

class ImageDestination {
public:
    // type: a MIME name ("image/jpeg", "image/jp2", "image/png", "image/tiff", "image/bmp").
    static bool canWriteType(const QString &type);
    // Writes over path (atomically). False on any failure; the target is then unchanged.
    static bool writeImage(const QString &path, const QString &type, const WriteRequest &request,
                           QString *error = nullptr);
};

} // namespace imageio
