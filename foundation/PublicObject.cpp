/*
 * Loads the supported document types from a JSON file and answers lookups from them. The
 * constructor fills the tables and then creates the photo loader with this object as its
 * information provider. The types read in the first pass are expanded into extensions in the
 * second, so both directions of lookup rest on the same file.
 */
#include "PublicObject.h"

#include "platform/Resources.h"
#include "platform/UniformTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Built on the first call and kept until the program ends; callers must not delete it.
PublicObject *PublicObject::getPublicObject()
{
    static PublicObject instance;
    return &instance;
}

PublicObject::PublicObject(const QString &documentTypesPath) : m_documentTypesPath(documentTypesPath)
{
    initAllowedFileTypes();
    m_photoLoader = std::make_unique<ZBPhotoLoader>();
    m_photoLoader->setInfoProvider(this);
}

PublicObject::~PublicObject() = default;

// Case does not matter, and an unknown or empty literal gives KJCMImageTypeNone.
quint64 PublicObject::stringToKJCMImageType(const QString &literal)
{
    static const QHash<QString, quint64> table = {
        {QStringLiteral("kj_bmp"), KJCMImageTypeBMP},   {QStringLiteral("kj_jpeg"), KJCMImageTypeJPEG},
        {QStringLiteral("kj_gif"), KJCMImageTypeGIF},   {QStringLiteral("kj_png"), KJCMImageTypePNG},
        {QStringLiteral("kj_wbmp"), KJCMImageTypeWBMP}, {QStringLiteral("kj_swf"), KJCMImageTypeSWF},
        {QStringLiteral("kj_svg"), KJCMImageTypeSVG},   {QStringLiteral("kj_ttf"), KJCMImageTypeTTF},
        {QStringLiteral("kj_tif"), KJCMImageTypeTIFF},  {QStringLiteral("kj_ico"), KJCMImageTypeICO},
        {QStringLiteral("kj_mbitmap"), KJCMImageTypeMBitmap},
    };
    return table.value(literal.toLower(), KJCMImageTypeNone);
}

void PublicObject::initAllowedFileTypes()
{
    if (m_built)
        return;
    // Set before the file is opened, so a failed read is not tried again by a later call.
    m_built = true;
    const QString path = m_documentTypesPath.isEmpty()
                             ? Resources::root() + QStringLiteral("/document-types.json")
                             : m_documentTypesPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;   // no document types: nothing is supported
    // Malformed JSON or a missing key yields an empty array, which ends the same way as a missing
    // file: empty tables.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("documentTypes")).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject obj = entry.toObject();
        // An entry without a known family still has its types allowed; they map to
        // KJCMImageTypeNone.
        const quint64 kind = stringToKJCMImageType(obj.value(QStringLiteral("KJImageType")).toString());
        for (const QJsonValue &t : obj.value(QStringLiteral("types")).toArray()) {
            const QString type = t.toString();
            if (type.isEmpty())
                continue;
            m_allowedFileTypes.append(type);
            m_allowedFileTypeAndKJCMImageTypeDict.insert(type, kind);
        }
    }
    for (const QString &type : std::as_const(m_allowedFileTypes)) {
        for (const QString &ext : UniformTypes::extensionsForType(type)) {
            m_allowedFileExtensions.append(ext);
            // If two types share an extension, the later one wins in this table, while the
            // extension list holds it twice.
            m_allowedFileExtensionsAndUTIDict.insert(ext, type);
        }
    }
}

quint64 PublicObject::imageTypeToKJCMType(const QString &imageType) const
{
    return m_allowedFileTypeAndKJCMImageTypeDict.value(imageType, 0);
}

QString PublicObject::fileUTIByPath(const ZBPathString &path) const
{
    // Goes by the name alone, without opening the file: "a.b.PNG" is looked up as "png". An
    // unlisted suffix gives an empty string.
    const QString suffix = QFileInfo(path.path()).suffix().toLower();
    if (suffix.isEmpty())
        return {};
    return m_allowedFileExtensionsAndUTIDict.value(suffix);
}
