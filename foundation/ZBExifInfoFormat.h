#pragma once
// Display texts of the EXIF, auxiliary EXIF and TIFF fields of an image's
// properties, for the viewer's information line and the properties window.
// Every field operation gives none when the field is missing or unusable.
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

class ZBExifInfoFormat {
public:
    explicit ZBExifInfoFormat(const QVariantMap &imageProperties) : m_imageProperties(imageProperties) {}

    const QVariantMap &imageProperties() const { return m_imageProperties; }
    QVariantMap exifProperties() const;
    QVariantMap auxExifProperties() const;
    QVariantMap tiffProperties() const;

    std::optional<QString> stringFromTakenTime() const;
    std::optional<QString> maker() const;
    std::optional<QString> model() const;
    std::optional<QString> stringFromFNumber() const;
    std::optional<QString> stringFromExposureTime() const;
    std::optional<QString> stringFromISOWithISOPrefix(bool withPrefix) const;
    std::optional<QString> stringFromExposureBias() const;
    std::optional<QString> stringFromFlash() const;
    std::optional<QString> stringFromFocalLength() const;
    std::optional<QString> stringFromMeteringMode() const;
    std::optional<QString> stringFromExposureProgram() const;
    std::optional<QString> stringFromWhiteBalance() const;
    std::optional<QString> stringFromBrightness() const;
    std::optional<QString> stringFromContrast() const;
    std::optional<QString> stringFromSaturation() const;
    std::optional<QString> lensModel() const;

    static QString stringFromFileSize(quint64 byteCount);
    // Medium date style of the user's locale, no time; local time or GMT.
    static QString stringFromDate(const QDateTime &date, bool localDateFlag);

private:
    std::optional<double> exifNumber(const char *key) const;
    QVariantMap m_imageProperties;
};
