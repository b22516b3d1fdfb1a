/*
 * Turns launch arguments into file paths, keeping their order, and picks the application icon. An
 * argument that does not begin with a scheme and "://" is passed on untouched, without a test that
 * it exists. A URI gets through only if it names a local file on this host; otherwise it goes to
 * the refused list when the caller gave one.
 */
#include "shell/LaunchArguments.h"

#include "foundation/ZBPathString.h"
#include "platform/Resources.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace LaunchArguments {

QStringList filePaths(const QStringList &arguments, QStringList *refused)
{
    // A URI is "scheme://…"; "C:…"-like or plain relative names stay paths.
    static const QRegularExpression uriPattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    QStringList paths;
    for (const QString &arg : arguments) {
        if (arg.isEmpty())
            continue;
        if (!uriPattern.match(arg).hasMatch()) {
            paths.append(arg);
            continue;
        }
        const QUrl url(arg, QUrl::StrictMode);
        const bool thisHost = url.host().isEmpty() || url.host() == QStringLiteral("localhost");
        if (url.isValid() && url.isLocalFile() && thisHost && !url.path().isEmpty())
            // The name's bytes as the URI encodes them, also when they are not UTF-8.
            paths.append(ZBPathString::stringWithFileSystemRepresentation(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
        else if (refused)
            refused->append(arg);
    }
    return paths;
}

QIcon applicationIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("vitrine"));
    if (!themed.isNull())
        return themed;
    const QString shipped = Resources::filePath(QStringLiteral("desktop/vitrine.svg"));
    if (!shipped.isEmpty() && QFileInfo::exists(shipped))
        return QIcon(shipped);
    return QIcon();
}

} // namespace LaunchArguments
