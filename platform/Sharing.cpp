#include "platform/Sharing.h"
#include "platform/imageio/RegularFile.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kEmailInterface = QStringLiteral("org.freedesktop.portal.Email");

bool portalOffers(DBusCaller &bus, const QString &interface)
{
    if (!bus.hasService(kPortalService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}

EmailHandoff::EmailHandoff(ProcessLauncher &launcher, DBusCaller &bus) : m_launcher(launcher), m_bus(bus) {}

EmailHandoff::Route EmailHandoff::route()
{
    if (portalOffers(m_bus, kEmailInterface))
        return Portal;
    if (!m_launcher.findExecutable(QStringLiteral("xdg-email")).isEmpty())
        return XdgEmail;
    return None;
}

QStringList EmailHandoff::xdgEmailArguments(const QStringList &absolutePaths)
{
    QStringList args;
    for (const QString &path : absolutePaths)
        args << QStringLiteral("--attach") << path;
    return args;
}

bool EmailHandoff::composeWithAttachments(const QStringList &filePaths)
{
    QStringList absolute;
    for (const QString &path : filePaths)
        absolute << QFileInfo(path).absoluteFilePath();   // never taken for an option
    if (absolute.isEmpty())
        return false;
    switch (route()) {
    case Portal: {
        qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
        QList<QDBusUnixFileDescriptor> fds;
        for (const QString &path : absolute) {
            const int fd = imageio::openRegularFile(QFile::encodeName(path));
            if (fd < 0)
                continue;
            fds.append(QDBusUnixFileDescriptor(fd));   // dups the descriptor
            ::close(fd);
        }
        if (fds.isEmpty())
            return false;
        QVariantMap options;
        options.insert(QStringLiteral("attachment_fds"), QVariant::fromValue(fds));
        QDBusMessage compose =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kEmailInterface, QStringLiteral("ComposeEmail"));
        compose << QString() << options;
        return m_bus.call(compose).type() == QDBusMessage::ReplyMessage;
    }
    case XdgEmail:
        return m_launcher.startDetached(m_launcher.findExecutable(QStringLiteral("xdg-email")),
                                        xdgEmailArguments(absolute));
    case None:
        break;
    }
    return false;
}
