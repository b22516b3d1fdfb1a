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
// Carried metadata inside a properties map, for callers that hand over only
// properties: a QVariantMap of QByteArray blocks under "Exif", "IPTC", "XMP".
inline constexpr const char *RawMetadataBlocks = "{RawMetadata}";
} // namespace key

// The carried blocks of a properties map (key::RawMetadataBlocks); empty when absent.
RawMetadata rawMetadataFromProperties(const QVariantMap &properties);
// A copy of properties that carries the EXIF, IPTC and XMP blocks (the ICC
// profile is not carried: decoded pixels are already sRGB).
QVariantMap propertiesWithRawMetadata(const QVariantMap &properties, const RawMetadata &metadata);

struct WriteRequest {
    PixelBuffer pixels;        // premultiplied RGBA, top row first
    QVariantMap properties;    // keys of ImageSource.h plus the two above
    RawMetadata metadata;      // carried blocks (the old thumbnail is dropped, sizes corrected);
                               // when empty, those carried in properties (key::RawMetadataBlocks)
};

class ImageDestination {
public:
    // type: a MIME name ("image/jpeg", "image/jp2", "image/png", "image/tiff", "image/bmp").
    static bool canWriteType(const QString &type);
    // Writes over path (atomically). False on any failure; the target is then unchanged.
    static bool writeImage(const QString &path, const QString &type, const WriteRequest &request,
                           QString *error = nullptr);
    // The bytes writeImage would write, for a caller that places them itself.
    static bool encodeImage(const QString &type, const WriteRequest &request, QByteArray *file,
                            QString *error = nullptr);

    // Test-only seam, process-wide: every encoder fails on reaching this row
    // (-1: off). Reset it after use.
    static void setEncoderFailsAtRowForTesting(int row);
};

} // namespace imageio
