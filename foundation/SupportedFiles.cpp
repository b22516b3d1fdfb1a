/*
 * Decides whether a path is a supported picture, first by extension and then by type conformance,
 * and whether a loaded file is a GIF. The functions keep no state of their own.
 */
#include "foundation/SupportedFiles.h"

#include "foundation/KJCMImageType.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBPathString.h"
#include "platform/UniformTypes.h"

#include <QFileInfo>

QStringList SupportedFiles::allowedWriteFileTypes()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

bool SupportedFiles::checkSupportForFilePath(const QString &path, const QStringList &extensions,
                                             const std::optional<QStringList> &types)
{
    // The extension test is the cheap one: try it first, the answer is the same.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Comparing with the slash keeps a dot in a folder name from counting: in "/my.photos/readme"
    // the dot is at 3 and the slash at 10, so there is no extension.
    if (dot > slash + 0 && dot > 0) {
        const QString ext = path.mid(dot + 1).toLower();
        if (!ext.isEmpty() && extensions.contains(ext))
            return true;
    }
    // Reached when the extension settles nothing. A missing or empty type list, or a file of
    // unknown type, means unsupported.
    if (types && !types->isEmpty()) {
        const QString type = UniformTypes::typeOfFile(path);
        if (!type.isEmpty()) {
            for (const QString &t : *types) {
                if (UniformTypes::conformsTo(type, t))
                    return true;
            }
        }
    }
    return false;
}

bool SupportedFiles::checkSupportForFilePathUrl(const QUrl &url, const QStringList &extensions,
                                                const std::optional<QStringList> &types)
{
    return checkSupportForFilePath(ZBPathString::pathWithFileURL(url), extensions, types);
}

bool SupportedFiles::isGifFile(const ZBFileInfo &info)
{
    // A parsed header outranks the name, so a PNG called "x.gif" is not a GIF.
    if (const auto header = info.imgBaseInfo())
        return header->KJCMImageType() == KJCMImageTypeGIF;
    const QString path = info.filePath().path();
    return QFileInfo(path).suffix().toLower() == QLatin1String("gif");
}
