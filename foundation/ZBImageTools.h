#pragma once
// Turning, mirroring and scaling platform images (QImage), the size
// arithmetic behind them, writing an image in the format of its file name's
// extension, and rebuilding the property dictionary written with it.
// No shared state: every operation may run on any thread. The property
// dictionaries handed in are never changed; results are copies.
#include "foundation/ZBImageRotateAngle.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <optional>

// How a source size is fitted to a destination size.
using ImageScaling = qint64;
inline constexpr ImageScaling ImageScalingFitInsideNoEnlarge = 0;   // fit inside, never larger than the source
inline constexpr ImageScaling ImageScalingStretch = 1;              // the destination size
inline constexpr ImageScaling ImageScalingSourceSize = 2;           // the source size
inline constexpr ImageScaling ImageScalingFitInside = 3;            // fit inside keeping the aspect
inline constexpr ImageScaling ImageScalingFill = 4;                 // cover the destination keeping the aspect

class ZBImageTools {
public:
    // ---- Turning, mirroring and scaling (a null image for none) ----

    // The image turned by rotate's angle about its centre (positive turns
    // clockwise on screen), scaled by (scaleX, scaleY) in the turned frame,
    // then mirrored on screen axes by rotate's flips. The result's pixel size
    // is the turned bounding box times the scales, truncated.
    static QImage convertImage(const QImage &image, const ZBImageRotateAngle &rotate, double scaleX, double scaleY);
    // Turned and flipped by the value; the very same image when it neither turns nor flips.
    static QImage imageRotatedByAngle(const QImage &image, const ZBImageRotateAngle &angleObject);
    // Turned by whole degrees; the very same image for 0.
    static QImage imageRotatedByAngle(const QImage &image, qint64 angle);
    // Turned by whole degrees and scaled so that its turned bounding box is finalSize.
    static QImage convertImage(const QImage &image, qint64 rotate, const QSizeF &finalSize);

    // ---- Sizes (not rounded) ----

    static QSizeF calcScalingSize(const QSizeF &source, const QSizeF &destination, ImageScaling scaling);
    // The bounding box of (0, 0, w, h) turned by whole degrees (exact at multiples of 90).
    static QSizeF calcRotatedSize(const QSizeF &size, qint64 rotate);
    // 0 when fitSize is strictly larger than the turned size in both
    // dimensions, else 1 when either dimension is equal, else 2.
    static qint64 compareImageWithSize(const QSizeF &size, qint64 imageAngle, const QSizeF &toFitSize);

    // ---- Writing ----

    // The MIME type written for a path's lower-cased extension ("jpg",
    // "jpeg", "jp2", "png", "bmp", "tif", "tiff"); empty for any other.
    static QString imageTypeForPath(const QString &path);
    // Writes the image to the path in the format of its extension, with the
    // properties (orientation, resolution, {TIFF} Compression,
    // LossyCompressionQuality, carried metadata). The target is replaced
    // atomically: on failure it is left as it was. False for a null image, an
    // extension not in the table or a failed write.
    static bool saveImage(const QImage &image, const QString &toFile, const std::optional<QVariantMap> &properties);
    // The same; on failure *error (when given) holds the reason, such as the
    // system's "No space left on device" or "Permission denied".
    static bool saveImage(const QImage &image, const QString &toFile, const std::optional<QVariantMap> &properties,
                          QString *error);
    // The bytes saveImage would write for a file of this name (its extension
    // chooses the format), for a caller that writes them itself.
    static bool encodeImage(const QImage &image, const QString &fileName, const std::optional<QVariantMap> &properties,
                            QByteArray *file, QString *error);

    // ---- Property dictionaries (none for missing properties) ----

    static std::optional<QVariantMap> createPropertiesFrom(const std::optional<QVariantMap> &properties,
                                                           qint32 setOrientation);
    // The orientation replaced wherever an orientation entry exists (top
    // level, {TIFF}, {IPTC}); a resolution other than 0 written as DPIWidth,
    // DPIHeight and, when there is a {TIFF} dictionary, its X/YResolution
    // with ResolutionUnit 2. No entry is added otherwise.
    static std::optional<QVariantMap> createPropertiesFrom(const std::optional<QVariantMap> &properties,
                                                           qint32 setOrientation, double setDpi);
    // When fromOldProperties has a dictionary under the key, a copy of it is
    // stored under the key in newProperties and returned; else none.
    static std::optional<QVariantMap> rebuildPropertyDictForNewProperties(QVariantMap &newProperties,
                                                                          const QVariantMap &fromOldProperties,
                                                                          const QString &forKey);
    // The properties themselves without save parameters; else a copy with
    // the parameters' {TIFF} Compression merged into its {TIFF} dictionary
    // and their LossyCompressionQuality at the top level.
    static std::optional<QVariantMap> createPropertiesFrom(const std::optional<QVariantMap> &properties,
                                                           const std::optional<QVariantMap> &mergeBySaveParameters);

    // Plain pixel steps of the rendering, in place on a 32-bit image.
    static void flipRowsHorizontally(QImage &image);
    static void flipRowsVertically(QImage &image);
};
