/*
 * Turns one block of premultiplied pixels and a property map into a complete image file in memory,
 * then optionally puts it on disk. encodeImage checks the type and size, has optionsFor reduce the
 * properties to EncodeOptions, runs the encoder for the type and, except for BMP, passes the
 * result through applyMetadata. The caller's buffer is assigned only after all of that has
 * succeeded. The writer functions at the end are helpers for reading options, collecting output
 * bytes and converting pixel rows.
 */
#include "ImageDestination.h"

#include "AtomicFile.h"
#include "WriterSupport.h"

#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>

namespace imageio {

namespace {
std::atomic<int> g_failAtRow{-1};

// Keep this in step with the branches in encodeImage: a type listed here without a branch there
// passes the check, then fails with no error text.
const char *const kTypes[] = {"image/jpeg", "image/jp2", "image/png", "image/tiff", "image/bmp"};
} // namespace

RawMetadata rawMetadataFromProperties(const QVariantMap &properties)
{
    RawMetadata metadata;
    const QVariantMap blocks = properties.value(QLatin1String(key::RawMetadataBlocks)).toMap();
    metadata.exif = blocks.value(QStringLiteral("Exif")).toByteArray();
    metadata.iptc = blocks.value(QStringLiteral("IPTC")).toByteArray();
    metadata.xmp = blocks.value(QStringLiteral("XMP")).toByteArray();
    return metadata;
}

QVariantMap propertiesWithRawMetadata(const QVariantMap &properties, const RawMetadata &metadata)
{
    QVariantMap result = properties;
    QVariantMap blocks;
    if (!metadata.exif.isEmpty())
        blocks.insert(QStringLiteral("Exif"), metadata.exif);
    if (!metadata.iptc.isEmpty())
        blocks.insert(QStringLiteral("IPTC"), metadata.iptc);
    if (!metadata.xmp.isEmpty())
        blocks.insert(QStringLiteral("XMP"), metadata.xmp);
    // The new blocks replace the old ones as a whole, with no merging. With nothing to carry the
    // key is removed, so blocks already in properties cannot be mistaken for this image's.
    if (blocks.isEmpty())
        result.remove(QLatin1String(key::RawMetadataBlocks));
    else
        result.insert(QLatin1String(key::RawMetadataBlocks), blocks);
    return result;
}

bool ImageDestination::canWriteType(const QString &type)
{
    return std::any_of(std::begin(kTypes), std::end(kTypes),
                       [&](const char *t) { return type == QLatin1String(t); });
}

void ImageDestination::setEncoderFailsAtRowForTesting(int row)
{
    g_failAtRow = row;
}

bool writer::encoderFailsAtRow(int row)
{
    const int at = g_failAtRow.load(std::memory_order_relaxed);
    // At or past the row, not equal to it, so an encoder that checks only some rows still fails:
    // with 10 set, a check at row 16 trips.
    return at >= 0 && row >= at;
}

bool ImageDestination::writeImage(const QString &path, const QString &type, const WriteRequest &request,
                                  QString *error)
{
    QByteArray file;
    // Encoding comes first, so a failed encode never reaches the target path.
    return encodeImage(type, request, &file, error) && AtomicFile::writeFile(path, file, error);
}

bool ImageDestination::encodeImage(const QString &type, const WriteRequest &request, QByteArray *out,
                                   QString *error)
{
    using namespace writer;
    if (!canWriteType(type)) {
        if (error)
            *error = QStringLiteral("cannot write the type ") + type;
        return false;
    }
    const PixelBuffer &pixels = request.pixels;
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int and could slip under
    // the limit.
    if (pixels.isNull() || int64_t(pixels.width) * pixels.height > kMaxFramePixels) {
        if (error)
            *error = QStringLiteral("no image to write");
        return false;
    }
    // Exceptions, such as a failed allocation, end here as false plus an error text and do not
    // reach the caller.
    try {
        const EncodeOptions options = optionsFor(request);
        QByteArray file;
        bool ok = false;
        if (type == QLatin1String("image/jpeg"))
            ok = encodeJpeg(pixels, options, &file, error);
        else if (type == QLatin1String("image/png"))
            ok = encodePng(pixels, options, &file, error);
        else if (type == QLatin1String("image/tiff"))
            ok = encodeTiff(pixels, options, &file, error);
        else if (type == QLatin1String("image/bmp"))
            ok = encodeBmp(pixels, options, &file, error);
        else if (type == QLatin1String("image/jp2"))
            ok = encodeJp2(pixels, options, &file, error);
        if (!ok)
            return false;
        if (type != QLatin1String("image/bmp")) {
            // One source or the other, never a mix: if the request carries any block, those in
            // properties are ignored.
            const RawMetadata metadata =
                request.metadata.isEmpty() ? rawMetadataFromProperties(request.properties) : request.metadata;
            if (!applyMetadata(&file, type, pixels, metadata, options, error))
                return false;
        }
        *out = std::move(file);
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("unexpected failure");
    }
    return false;
}

namespace writer {

namespace {

// Returns 0 for a missing, non-numeric or out-of-range value, which optionsFor takes as "not
// given".
int orientationValue(const QVariant &v)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n >= 1 && n <= 8 ? n : 0;
}

double positive(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) && d > 0 ? d : 0;
}

} // namespace

EncodeOptions optionsFor(const WriteRequest &request)
{
    EncodeOptions o;
    const QVariantMap &p = request.properties;
    const QVariantMap tiff = p.value(QLatin1String(key::TIFFDictionary)).toMap();

    o.orientation = orientationValue(p.value(QLatin1String(key::Orientation)));
    if (o.orientation == 0)
        o.orientation = orientationValue(tiff.value(QStringLiteral("Orientation")));

    o.dpiX = positive(p.value(QLatin1String(key::DPIWidth)));
    o.dpiY = positive(p.value(QLatin1String(key::DPIHeight)));
    // Both axes must be valid. If only one is, it is dropped and the pair comes from the {TIFF}
    // dictionary, or becomes 0 and 0.
    if (o.dpiX == 0 || o.dpiY == 0) {
        // Resolution of the {TIFF} dictionary, in its unit (2 inch, 3 centimetre).
        const int unit = tiff.value(QStringLiteral("ResolutionUnit"), 2).toInt();
        // Converts to dots per inch: 100 per centimetre gives 254. Any other unit gets factor 0,
        // which fails the test below and leaves no resolution.
        const double factor = unit == 2 ? 1.0 : unit == 3 ? 2.54 : 0.0;
        const double x = positive(tiff.value(QStringLiteral("XResolution"))) * factor;
        const double y = positive(tiff.value(QStringLiteral("YResolution"))) * factor;
        if (x > 0 && y > 0) {
            o.dpiX = x;
            o.dpiY = y;
        } else {
            o.dpiX = o.dpiY = 0;
        }
    }

    bool ok = false;
    const double q = p.value(QLatin1String(key::LossyCompressionQuality)).toDouble(&ok);
    // NaN has to be kept out beforehand because clamp would let it through. A value such as 90
    // becomes 1.0; an unusable one keeps the default of EncodeOptions.
    if (ok && std::isfinite(q))
        o.quality = std::clamp(q, 0.0, 1.0);

    const int c = tiff.value(QLatin1String(key::TIFFCompression)).toInt();
    // Only the three offered compressions; anything else (the source file's
    // own, say JPEG-in-TIFF) writes uncompressed.
    o.tiffCompression = (c == 5 || c == 32773) ? c : 1;

    o.alpha = hasTranslucency(request.pixels);
    return o;
}

bool MemoryOutput::write(const void *bytes, qint64 size)
{
    try {
        const qint64 end = position + size;
        // Grows only when the write passes the end, so writing at an earlier position overwrites
        // bytes in place and keeps the rest.
        if (end > data->size())
            data->resize(qsizetype(end));
        std::memcpy(data->data() + position, bytes, size_t(size));
        position = end;
        return true;
    } catch (...) {
        // An exception while growing the buffer becomes a flag and a false return; position has
        // not moved.
        failed = true;
        return false;
    }
}

bool hasTranslucency(const PixelBuffer &pixels)
{
    const size_t count = size_t(pixels.width) * size_t(pixels.height);
    const uint8_t *p = pixels.data.get();
    for (size_t i = 0; i < count; ++i)
        if (p[i * 4 + 3] != 255)
            return true;
    return false;
}

void unpremultiplyRow(const uint8_t *src, uint8_t *dst, int width, int channels)
{
    for (int x = 0; x < width; ++x, src += 4, dst += channels) {
        const unsigned a = src[3];
        if (a == 255) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        } else if (a == 0) {
            dst[0] = dst[1] = dst[2] = 0;
        } else {
            // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives 16384 / 128 = 128. The
            // cap handles a colour above its alpha: 200 at alpha 100 would give 510.
            for (int c = 0; c < 3; ++c)
                dst[c] = uint8_t(std::min(255u, (src[c] * 255u + a / 2) / a));
        }
        // With three channels alpha is dropped and the colour is not blended with any background.
        if (channels == 4)
            dst[3] = uint8_t(a);
    }
}

} // namespace writer

} // namespace imageio
