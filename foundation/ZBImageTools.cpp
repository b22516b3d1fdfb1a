#include "foundation/ZBImageTools.h"

#include "foundation/ZBMatrix.h"
#include "platform/imageio/AtomicFile.h"
#include "platform/imageio/ImageDestination.h"

#include <QFileInfo>
#include <QPainter>
#include <QtMath>

#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

namespace {

const QString kTIFFDictionary = QStringLiteral("{TIFF}");
const QString kIPTCDictionary = QStringLiteral("{IPTC}");
const QString kOrientation = QStringLiteral("Orientation");
const QString kIPTCOrientation = QStringLiteral("ImageOrientation");
const QString kCompression = QStringLiteral("Compression");
const QString kQuality = QStringLiteral("LossyCompressionQuality");

// Output sides are truncated; a side computed as 149.99999999 for an asked
// 150 must not lose its last pixel to rounding.
// -1 for a side that is not a usable pixel count.
qint64 truncatedSide(double side)
{
    if (!std::isfinite(side) || side > double(1 << 30))
        return -1;
    return qint64(std::floor(side + 1e-6));
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// ---- Sizes ----

QSizeF ZBImageTools::calcScalingSize(const QSizeF &source, const QSizeF &destination, ImageScaling scaling)
{
    const double sw = source.width(), sh = source.height();
    const double dw = destination.width(), dh = destination.height();
    if (dw == 0 || dh == 0)
        return QSizeF(0, 0);
    switch (scaling) {
    case ImageScalingFitInsideNoEnlarge: {
        const QSizeF fit = calcScalingSize(source, destination, ImageScalingFitInside);
        return fit.width() > sw ? QSizeF(sw, sh) : fit;
    }
    case ImageScalingStretch:
        return QSizeF(dw, dh);
    case ImageScalingSourceSize:
        return QSizeF(sw, sh);
    case ImageScalingFitInside:
        if (sw / dw > sh / dh)
            return QSizeF(dw, dw * sh / sw);
        return QSizeF(sw / sh * dh, dh);
    case ImageScalingFill:
        if (sw / dw > sh / dh)
            return QSizeF(sw / sh * dh, dh);
        return QSizeF(dw, sh / sw * dw);
    default:
        return QSizeF(0, 0);
    }
}

QSizeF ZBImageTools::calcRotatedSize(const QSizeF &size, qint64 rotate)
{
    const auto [c, s] = ZBCosSinFromDegrees(double(rotate));
    const double w = size.width(), h = size.height();
    return QSizeF(std::abs(w * c) + std::abs(h * s), std::abs(w * s) + std::abs(h * c));
}

qint64 ZBImageTools::compareImageWithSize(const QSizeF &size, qint64 imageAngle, const QSizeF &toFitSize)
{
    const QSizeF r = calcRotatedSize(size, imageAngle);
    if (toFitSize.width() > r.width() && toFitSize.height() > r.height())
        return 0;
    if (toFitSize.width() == r.width() || toFitSize.height() == r.height())
        return 1;
    return 2;
}

// ---- Turning, mirroring and scaling ----

void ZBImageTools::flipRowsHorizontally(QImage &image)
{
    if (image.depth() != 32)
        return;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int i = 0; i < w / 2; ++i)
            std::swap(row[i], row[w - 1 - i]);
    }
}

void ZBImageTools::flipRowsVertically(QImage &image)
{
    const int h = image.height();
    const qsizetype bytes = image.bytesPerLine();
    QByteArray buffer(bytes, Qt::Uninitialized);
    for (int i = 0; i < h / 2; ++i) {
        uchar *top = image.scanLine(i);
        uchar *bottom = image.scanLine(h - 1 - i);
        std::memcpy(buffer.data(), top, size_t(bytes));
        std::memcpy(top, bottom, size_t(bytes));
        std::memcpy(bottom, buffer.constData(), size_t(bytes));
    }
}

QImage ZBImageTools::convertImage(const QImage &image, const ZBImageRotateAngle &rotate, double scaleX, double scaleY)
{
    if (image.isNull() || !std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX <= 0 || scaleY <= 0)
        return QImage();
    try {
        const double w = image.width(), h = image.height();
        const double angle = finiteOrZero(rotate.angleRotate());
        const QSizeF r = calcRotatedSize(QSizeF(w, h), qint64(std::trunc(angle)));
        const double W = r.width() * scaleX, H = r.height() * scaleY;
        const qint64 pw = truncatedSide(W), ph = truncatedSide(H);
        if (pw < 1 || ph < 1 || pw * ph > imageio::kMaxFramePixels)   // sides below 2^30: no overflow
            return QImage();

        // A quarter turn at scale 1 maps pixels onto pixels: moved directly,
        // every value stays exact (filtering would round) and it is faster.
        if (std::fmod(angle, 90.0) == 0 && scaleX == 1.0 && scaleY == 1.0) {
            const int quarter = int(((qint64(angle) / 90) % 4 + 4) % 4);
            QImage turned = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            if (quarter != 0)
                turned = turned.transformed(QTransform().rotate(90.0 * quarter));
            else
                turned.detach();
            if (turned.width() == pw && turned.height() == ph) {
                if (rotate.isHorizontalFlipped())
                    flipRowsHorizontally(turned);
                if (rotate.isVerticalFlipped())
                    flipRowsVertically(turned);
                return turned;
            }
        }

        QImage out(int(pw), int(ph), QImage::Format_RGBA8888_Premultiplied);
        if (out.isNull())
            return QImage();
        out.fill(Qt::transparent);

        // A strong reduction is taken in one smooth resampling of the source
        // first; the painter's bilinear filter alone would alias.
        const auto [c, s] = ZBCosSinFromDegrees(angle);
        const double alongX = std::hypot(scaleX * c, scaleY * s);
        const double alongY = std::hypot(scaleX * s, scaleY * c);
        QImage source = image;
        if (alongX < 0.5 || alongY < 0.5) {
            const int rw = std::max(1, int(std::lround(w * std::min(1.0, alongX))));
            const int rh = std::max(1, int(std::lround(h * std::min(1.0, alongY))));
            source = image.scaled(rw, rh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }

        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.translate(W / 2, H / 2);
        painter.scale(scaleX, scaleY);
        painter.rotate(angle);   // y-down: a positive angle turns clockwise on screen
        painter.translate(-W / 2, -H / 2);
        painter.drawImage(QRectF((W - w) / 2, (H - h) / 2, w, h), source, QRectF(source.rect()));
        painter.end();

        if (rotate.isHorizontalFlipped())
            flipRowsHorizontally(out);
        if (rotate.isVerticalFlipped())
            flipRowsVertically(out);
        return out;
    } catch (const std::exception &) {
        return QImage();
    }
}

QImage ZBImageTools::imageRotatedByAngle(const QImage &image, const ZBImageRotateAngle &angleObject)
{
    if (angleObject.isRotatedOrFlipped())
        return convertImage(image, angleObject, 1.0, 1.0);
    return image;
}

QImage ZBImageTools::imageRotatedByAngle(const QImage &image, qint64 angle)
{
    return imageRotatedByAngle(image, ZBImageRotateAngle::zeroAngle().angleByIncreaseAngle(double(angle)));
}

QImage ZBImageTools::convertImage(const QImage &image, qint64 rotate, const QSizeF &finalSize)
{
    if (image.isNull())
        return QImage();
    const QSizeF r = calcRotatedSize(QSizeF(image.width(), image.height()), rotate);
    if (r.width() <= 0 || r.height() <= 0)
        return QImage();
    return convertImage(image, ZBImageRotateAngle(double(rotate), 0, 0), finalSize.width() / r.width(),
                        finalSize.height() / r.height());
}

// ---- Writing ----

QString ZBImageTools::imageTypeForPath(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("jp2"))
        return QStringLiteral("image/jp2");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("bmp"))
        return QStringLiteral("image/bmp");
    if (extension == QLatin1String("tif") || extension == QLatin1String("tiff"))
        return QStringLiteral("image/tiff");
    return QString();
}

bool ZBImageTools::saveImage(const QImage &image, const QString &toFile, const std::optional<QVariantMap> &properties)
{
    return saveImage(image, toFile, properties, nullptr);
}

bool ZBImageTools::saveImage(const QImage &image, const QString &toFile, const std::optional<QVariantMap> &properties,
                             QString *error)
{
    QByteArray file;
    if (!encodeImage(image, toFile, properties, &file, error))
        return false;
    QString reason;
    if (imageio::AtomicFile::writeFile(toFile, file, &reason))
        return true;
    if (error)
        *error = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
    return false;
}

bool ZBImageTools::encodeImage(const QImage &image, const QString &fileName, const std::optional<QVariantMap> &properties,
                               QByteArray *file, QString *error)
{
    const QString &toFile = fileName;
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("no image to save"));
    const QString type = imageTypeForPath(toFile);
    if (type.isEmpty())
        return fail(QStringLiteral("no image type is written for this file name"));
    try {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        if (rgba.isNull())
            return fail(QStringLiteral("not enough memory"));
        imageio::WriteRequest request;
        request.pixels.width = rgba.width();
        request.pixels.height = rgba.height();
        if (rgba.bytesPerLine() == qsizetype(rgba.width()) * 4) {
            // Share the image's pixels: the block lives as long as the request.
            uchar *bits = const_cast<uchar *>(rgba.constBits());
            request.pixels.data = std::shared_ptr<uint8_t[]>(bits, [keep = rgba](uint8_t *) mutable { keep = QImage(); });
        } else {
            request.pixels = imageio::PixelBuffer::allocate(rgba.width(), rgba.height());
            if (request.pixels.isNull())
                return fail(QStringLiteral("not enough memory"));
            for (int y = 0; y < rgba.height(); ++y)
                std::memcpy(request.pixels.row(y), rgba.constScanLine(y), request.pixels.bytesPerRow());
        }
        if (properties)
            request.properties = *properties;
        QString reason;
        if (imageio::ImageDestination::encodeImage(type, request, file, &reason))
            return true;
        return fail(reason.isEmpty() ? QStringLiteral("the image could not be encoded") : reason);
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}

// ---- Property dictionaries ----

std::optional<QVariantMap> ZBImageTools::createPropertiesFrom(const std::optional<QVariantMap> &properties,
                                                              qint32 setOrientation)
{
    return createPropertiesFrom(properties, setOrientation, 0.0);
}

std::optional<QVariantMap> ZBImageTools::rebuildPropertyDictForNewProperties(QVariantMap &newProperties,
                                                                             const QVariantMap &fromOldProperties,
                                                                             const QString &forKey)
{
    const auto it = fromOldProperties.constFind(forKey);
    if (it == fromOldProperties.constEnd() || it->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap copy = it->toMap();
    newProperties.insert(forKey, copy);
    return copy;
}

std::optional<QVariantMap> ZBImageTools::createPropertiesFrom(const std::optional<QVariantMap> &properties,
                                                              qint32 setOrientation, double setDpi)
{
    if (!properties)
        return std::nullopt;
    QVariantMap m = *properties;
    const QVariant orientation = setOrientation;
    if (m.contains(kOrientation))
        m.insert(kOrientation, orientation);

    std::optional<QVariantMap> tiff = rebuildPropertyDictForNewProperties(m, *properties, kTIFFDictionary);
    if (tiff && tiff->contains(kOrientation))
        tiff->insert(kOrientation, orientation);
    std::optional<QVariantMap> iptc = rebuildPropertyDictForNewProperties(m, *properties, kIPTCDictionary);
    if (iptc && iptc->contains(kIPTCOrientation)) {
        iptc->insert(kIPTCOrientation, orientation);
        m.insert(kIPTCDictionary, *iptc);
    }

    if (setDpi != 0 && std::isfinite(setDpi)) {
        const double r = double(float(setDpi));
        m.insert(QStringLiteral("DPIWidth"), r);
        m.insert(QStringLiteral("DPIHeight"), r);
        if (tiff) {
            tiff->insert(QStringLiteral("XResolution"), r);
            tiff->insert(QStringLiteral("YResolution"), r);
            tiff->insert(QStringLiteral("ResolutionUnit"), 2);
        }
    }
    if (tiff)
        m.insert(kTIFFDictionary, *tiff);
    return m;
}

std::optional<QVariantMap> ZBImageTools::createPropertiesFrom(const std::optional<QVariantMap> &properties,
                                                              const std::optional<QVariantMap> &mergeBySaveParameters)
{
    if (!properties)
        return std::nullopt;
    if (!mergeBySaveParameters)
        return properties;
    QVariantMap m = *properties;
    const QVariantMap parameterTiff = mergeBySaveParameters->value(kTIFFDictionary).toMap();
    const auto compression = parameterTiff.constFind(kCompression);
    if (compression != parameterTiff.constEnd()) {
        QVariantMap tiff = m.value(kTIFFDictionary).toMap();
        tiff.insert(kCompression, *compression);
        m.insert(kTIFFDictionary, tiff);
    }
    const auto quality = mergeBySaveParameters->constFind(kQuality);
    if (quality != mergeBySaveParameters->constEnd())
        m.insert(kQuality, *quality);
    return m;
}
