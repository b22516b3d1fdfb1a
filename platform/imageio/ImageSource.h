#pragma once
// An image source: a file or data block recognised by its content (magic bytes,
// never the extension). Its type is the canonical MIME name ("image/jpeg").
// Properties, decoding and thumbnails as the application expects of its
// platform's image I/O. Every call is safe on any thread; distinct sources
// may be used at once. No call throws.
#include "PixelBuffer.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace imageio {

// Keys of the properties map (the values of the other platform's constants).
namespace key {
inline constexpr const char *PixelWidth = "PixelWidth";        // int, as stored
inline constexpr const char *PixelHeight = "PixelHeight";      // int, as stored
inline constexpr const char *Orientation = "Orientation";      // int 1..8, only when present
inline constexpr const char *DPIWidth = "DPIWidth";            // double
inline constexpr const char *DPIHeight = "DPIHeight";          // double
inline constexpr const char *HasAlpha = "HasAlpha";            // bool
inline constexpr const char *ColorModel = "ColorModel";        // "RGB", "Gray", "CMYK"
inline constexpr const char *Depth = "Depth";                  // bits per sample
inline constexpr const char *ProfileName = "ProfileName";      // ICC description, when embedded
inline constexpr const char *TIFFDictionary = "{TIFF}";        // Make, Model, Software, DateTime, Compression, XResolution, ...
inline constexpr const char *ExifDictionary = "{Exif}";        // DateTimeOriginal, ExposureTime, FNumber, ISOSpeedRatings (list), ...
inline constexpr const char *ExifAuxDictionary = "{ExifAux}";  // LensModel, ...
inline constexpr const char *GIFDictionary = "{GIF}";          // DelayTime, UnclampedDelayTime, LoopCount
inline constexpr const char *IPTCDictionary = "{IPTC}";
inline constexpr const char *PNGDictionary = "{PNG}";
inline constexpr const char *JFIFDictionary = "{JFIF}";
} // namespace key

// Metadata blocks carried along so that a writer can put back what is not mapped.
struct RawMetadata {
    QByteArray exif;   // TIFF-structured EXIF block (starts with the byte order mark), no "Exif\0\0" header
    QByteArray iptc;   // IPTC-IIM records
    QByteArray xmp;    // XMP packet (UTF-8)
    QByteArray icc;    // ICC profile as embedded
    bool isEmpty() const { return exif.isEmpty() && iptc.isEmpty() && xmp.isEmpty() && icc.isEmpty(); }
};

// Polled between decoding steps; returning true stops the decode (the result is none).
using CancelCheck = std::function<bool()>;

class ImageSource {
public:
    // None when the file cannot be read or its content is not a recognised image.
    static std::shared_ptr<ImageSource> createWithPath(const QString &path);
    static std::shared_ptr<ImageSource> createWithData(const QByteArray &data);

    virtual ~ImageSource();

    // Canonical MIME name of the content ("image/jpeg", "image/png", "image/gif",
    // "image/tiff", "image/bmp", "image/jp2", "image/vnd.microsoft.icon", "image/vnd.wap.wbmp",
    // "image/webp"): the canonical names of the shared-MIME database.
    virtual QString type() const = 0;
    // GIF image descriptors, TIFF directories, ICO entries; 1 for the rest.
    virtual int count() const = 0;
    // Properties of one image (keys above); empty for an index out of range.
    virtual QVariantMap propertiesAtIndex(int index) const = 0;
    // Properties of the container ({GIF} LoopCount and the like).
    virtual QVariantMap properties() const = 0;
    virtual RawMetadata rawMetadata() const = 0;

    // Full-size decode of one image (for a GIF: frame index composed on the canvas).
    virtual std::optional<PixelBuffer> createImageAtIndex(int index, const CancelCheck &cancelled = {}) = 0;

    // A reduced image whose longer side is maxPixelSize (never larger than the
    // image; the shorter side follows the aspect), made with the codec's own
    // reduction (DCT scaling, resolution levels) and never through a full-size frame
    // when the codec can reduce. allowEmbedded: the embedded thumbnail may serve
    // when it is at least that large.
    virtual std::optional<PixelBuffer> createThumbnailAtIndex(int index, int maxPixelSize,
                                                              const CancelCheck &cancelled = {}) = 0;

    // The embedded thumbnail (EXIF IFD1, TIFF sub-image, ...), reduced so that its
    // longer side is at most maxPixelSize; none when the file embeds none.
    virtual std::optional<PixelBuffer> copyEmbeddedThumbnail(int maxPixelSize) = 0;
};

// Reads a file whole into memory, refusing files above the limit.
std::optional<QByteArray> readFileLimited(const QString &path, qint64 limit = qint64(2) << 30);

} // namespace imageio
