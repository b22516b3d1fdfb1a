#pragma once
// Shared pieces of the image writers: the options read from a write
// request's properties, row conversion out of premultiplied RGBA, the
// per-format encoders (each encodes into memory) and the metadata pass.
#include "ImageDestination.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace imageio::writer {

struct EncodeOptions {
    int orientation = 0;        // EXIF orientation 1..8 to record; 0: none given
    double dpiX = 0;            // 0: none given
    double dpiY = 0;
    double quality = 0.9;       // 0..1
    int tiffCompression = 1;    // 1 none, 5 LZW, 32773 PackBits
    bool alpha = false;         // some pixel is not opaque
};

EncodeOptions optionsFor(const WriteRequest &request);

// A file growing in memory behind an encoder's write callbacks.
struct MemoryOutput {
    QByteArray *data;
    qint64 position = 0;
    bool failed = false;   // memory ran out during a write

    // Writes size bytes at the position, growing the file as needed, and
    // moves past them; false (failed set) when memory runs out.
    bool write(const void *bytes, qint64 size);
};

// True when any pixel's alpha is below 255.
bool hasTranslucency(const PixelBuffer &pixels);

// One row of premultiplied RGBA to straight RGBA (channels 4) or RGB (channels 3).
void unpremultiplyRow(const uint8_t *src, uint8_t *dst, int width, int channels);

// The test seam: true when the encoder must fail on reaching this row.
bool encoderFailsAtRow(int row);

// Encoders: false on failure (error set when given), out holds the file.
bool encodeJpeg(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error);
bool encodePng(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error);
bool encodeTiff(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error);
bool encodeBmp(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error);
bool encodeJp2(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error);

// Puts the carried EXIF/IPTC/XMP back into an encoded file (not BMP) with the
// orientation, resolution and pixel size corrected and the old thumbnail
// dropped. Leaves the file as it is when there is nothing to write.
bool applyMetadata(QByteArray *file, const QString &type, const PixelBuffer &pixels, const RawMetadata &metadata,
                   const EncodeOptions &options, QString *error);

} // namespace imageio::writer
