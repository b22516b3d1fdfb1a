/*
 * Holds the chosen output type and its parameter map, and derives from them what the format
 * controls show. One type table feeds both the menu rows and the extension lookup. A new type goes
 * through setSaveType, which tells the option pages by signal and the save panel by delegate.
 * Compression and quality only change the map and announce nothing.
 */
#include "viewer/save/ZBImageSaveParamController.h"

#include "platform/Resources.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"

namespace {
const QString kTIFF = QString::fromLatin1(imageio::key::TIFFDictionary);
const QString kCompression = QString::fromLatin1(imageio::key::TIFFCompression);
const QString kQuality = QString::fromLatin1(imageio::key::LossyCompressionQuality);
}

ZBImageSaveParamController::ZBImageSaveParamController(QObject *parent) : QObject(parent)
{
    // Both keys exist from the start, so a reader finds them before any control is touched. The
    // quality is a float widened to double, about 0.89999998, so an exact comparison with 0.9
    // fails.
    m_curSaveMetaAndOpts.insert(kTIFF, QVariantMap());
    m_curSaveMetaAndOpts.insert(kQuality, double(0.9f));
}

QList<QPair<QString, QString>> ZBImageSaveParamController::savedFileExtensionAndUtis()
{
    // Extensions stay lowercase here, because the save panel lowercases a typed extension before
    // comparing it with them.
    return {{QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
            {QStringLiteral("image/jp2"), QStringLiteral("jp2")},
            {QStringLiteral("image/png"), QStringLiteral("png")},
            {QStringLiteral("image/tiff"), QStringLiteral("tiff")},
            {QStringLiteral("image/bmp"), QStringLiteral("bmp")}};
}

QString ZBImageSaveParamController::extensionForType(const QString &type)
{
    for (const auto &row : savedFileExtensionAndUtis()) {
        if (row.first == type)
            return row.second;
    }
    return QString();
}

QString ZBImageSaveParamController::imageIOLocalizedString(const QString &type)
{
    // Kept apart from the type table: a type added there but not here shows its MIME name in the
    // menu.
    static const QList<QPair<QString, QString>> names = {
        {QStringLiteral("image/jpeg"), QStringLiteral("JPEG")}, {QStringLiteral("image/jp2"), QStringLiteral("JPEG 2000")},
        {QStringLiteral("image/png"), QStringLiteral("PNG")},   {QStringLiteral("image/tiff"), QStringLiteral("TIFF")},
        {QStringLiteral("image/bmp"), QStringLiteral("BMP")},
    };
    for (const auto &row : names) {
        if (row.first == type)
            return row.second;
    }
    return type;
}

QList<QVariantMap> ZBImageSaveParamController::saveTypes() const
{
    QList<QVariantMap> out;
    for (const auto &row : savedFileExtensionAndUtis())
        out.append({{QStringLiteral("uti"), row.first}, {QStringLiteral("localized"), imageIOLocalizedString(row.first)}});
    return out;
}

void ZBImageSaveParamController::setSaveType(const QString &type)
{
    // Stored first, since saveTab and the delegate both read it. Setting the same type again is
    // announced too.
    m_curSaveUTI = type;
    emit saveTabChanged(saveTab());
    if (m_delegate)
        m_delegate->saveTypeChangedOfImageSaveParamController(this);
}

int ZBImageSaveParamController::saveTab() const
{
    if (m_curSaveUTI == QLatin1String("image/jpeg"))
        return 1;
    if (m_curSaveUTI == QLatin1String("image/jp2"))
        return 2;
    if (m_curSaveUTI == QLatin1String("image/tiff"))
        return 3;
    return 0;
}

QList<QVariantMap> ZBImageSaveParamController::saveCompressions() const
{
    return {{{QStringLiteral("compression"), 1}, {QStringLiteral("localized"), Resources::string(QStringLiteral("IDS_None"))}},
            {{QStringLiteral("compression"), 5}, {QStringLiteral("localized"), QStringLiteral("LZW")}},
            {{QStringLiteral("compression"), 32773}, {QStringLiteral("localized"), QStringLiteral("PackBits")}}};
}

int ZBImageSaveParamController::saveCompression() const
{
    // A missing key gives an invalid QVariant and then ok == false, so a fresh controller reads 1
    // although no compression is stored.
    const QVariant v = m_curSaveMetaAndOpts.value(kTIFF).toMap().value(kCompression);
    bool ok = false;
    const int c = v.toInt(&ok);
    return ok && (c == 1 || c == 5 || c == 32773) ? c : 1;
}

void ZBImageSaveParamController::setSaveCompression(int compression)
{
    // toMap returns a copy, so the changed map has to be put back; other entries under the same
    // key survive.
    QVariantMap tiff = m_curSaveMetaAndOpts.value(kTIFF).toMap();
    tiff.insert(kCompression, compression);
    m_curSaveMetaAndOpts.insert(kTIFF, tiff);
}

double ZBImageSaveParamController::saveQuality() const { return m_curSaveMetaAndOpts.value(kQuality).toDouble(); }

void ZBImageSaveParamController::setSaveQuality(double quality) { m_curSaveMetaAndOpts.insert(kQuality, quality); }
