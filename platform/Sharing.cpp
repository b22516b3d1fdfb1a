/*
 * Hands files to the desktop's mail program over one of two routes. The caller first asks for a
 * route, blocking or through a callback, then passes it to compose, which attaches open
 * descriptors over D-Bus or runs xdg-email with paths as arguments. Both ways of asking try the
 * portal before xdg-email. compose keeps no state between calls and reports its result through
 * done.
 */
#include "platform/Sharing.h"
#include "platform/imageio/RegularFile.h"

#include "platform/imageio/FileSystemName.h"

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

// The service can run without an e-mail interface, so its presence proves too little; reading the
// interface's version property settles it, since a missing interface brings an error reply.
QDBusMessage versionQuery(const QString &interface)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    return get;
}

QString replyError(const QDBusMessage &reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

}

EmailHandoff::EmailHandoff(ProcessLauncher &launcher, DBusCaller &bus) : m_launcher(launcher), m_bus(bus) {}

EmailHandoff::Route EmailHandoff::route()
{
    if (m_bus.hasService(kPortalService) && m_bus.call(versionQuery(kEmailInterface)).type() == QDBusMessage::ReplyMessage)
        return Portal;
    if (!m_launcher.findExecutable(QStringLiteral("xdg-email")).isEmpty())
        return XdgEmail;
    return None;
}

void EmailHandoff::findRoute(std::function<void(Route)> done)
{
    // The callbacks hold the launcher and the bus rather than this, so the EmailHandoff may go
    // before the answer comes; those two must outlive it.
    ProcessLauncher *launcher = &m_launcher;
    DBusCaller *bus = &m_bus;
    auto fallBack = [launcher, done] {
        done(launcher->findExecutable(QStringLiteral("xdg-email")).isEmpty() ? None : XdgEmail);
    };
    bus->hasServiceAsync(kPortalService, [bus, fallBack, done](bool present) {
        if (!present) {
            fallBack();
            return;
        }
        bus->callAsync(versionQuery(kEmailInterface), [fallBack, done](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ReplyMessage)
                done(Portal);
            else
                fallBack();
        });
    });
}

QStringList EmailHandoff::xdgEmailArguments(const QStringList &absolutePaths)
{
    QStringList args;
    // Each path gets its own --attach: /a.jpg and /b.jpg give four arguments.
    for (const QString &path : absolutePaths)
        args << QStringLiteral("--attach") << path;
    return args;
}

QString EmailHandoff::xdgEmailFileName(const QString &name)
{
    QString safe = imageio::displayFileName(name);
    // Replaced one for one, so a,b'c.jpg becomes a_b_c.jpg.
    for (QChar &c : safe) {
        if (c == QLatin1Char('\'') || c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            c = QLatin1Char('_');
    }
    return safe;
}

void EmailHandoff::compose(Route route, const QStringList &filePaths, std::function<void(bool, const QString &)> done)
{
    QStringList absolute;
    for (const QString &path : filePaths)
        absolute << QFileInfo(path).absoluteFilePath();   // never taken for an option
    // Failures found up front, like this one, call done before compose returns, so the caller must
    // be ready for that.
    if (absolute.isEmpty()) {
        done(false, QStringLiteral("There is nothing to send."));
        return;
    }
    switch (route) {
    case Portal: {
        // QtDBus can marshal a list of descriptors only once its type is registered, so this comes
        // before the message is sent.
        qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
        QList<QDBusUnixFileDescriptor> fds;
        for (const QString &path : absolute) {
            // A file that cannot be opened is left out; the call fails here only when none could
            // be opened.
            const int fd = imageio::openRegularFile(imageio::fileSystemName(path));
            if (fd < 0)
                continue;
            fds.append(QDBusUnixFileDescriptor(fd));   // dups the descriptor
            ::close(fd);
        }
        if (fds.isEmpty()) {
            done(false, QStringLiteral("The copies of the files cannot be opened."));
            return;
        }
        QVariantMap options;
        options.insert(QStringLiteral("attachment_fds"), QVariant::fromValue(fds));
        QDBusMessage message =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kEmailInterface, QStringLiteral("ComposeEmail"));
        message << QString() << options;
        m_bus.callAsync(message, [done](const QDBusMessage &reply) {
            // A method reply counts as taken: the portal accepted the call, which does not yet
            // mean a message was sent.
            if (reply.type() == QDBusMessage::ReplyMessage)
                done(true, QString());
            else
                done(false, replyError(reply));
        });
        return;
    }
    case XdgEmail: {
        // Looked up again, as the route may have been found much earlier and start needs the
        // program's path.
        const QString program = m_launcher.findExecutable(QStringLiteral("xdg-email"));
        if (program.isEmpty()) {
            done(false, QStringLiteral("xdg-email is not installed."));
            return;
        }
        m_launcher.start(program, xdgEmailArguments(absolute), [done](const ProcessResult &result) {
            if (result.started && result.exitCode == 0) {
                done(true, QString());
                return;
            }
            QString reason = QString::fromLocal8Bit(result.standardError).trimmed();
            // What xdg-email wrote comes first; an exit code of 3 with nothing written gives
            // "xdg-email ended with code 3."
            if (reason.isEmpty())
                reason = result.started ? QStringLiteral("xdg-email ended with code %1.").arg(result.exitCode)
                                        : QStringLiteral("xdg-email could not be started.");
            done(false, reason);
        });
        return;
    }
    case None:
        break;
    }
    done(false, QStringLiteral("No mail program is set up on this desktop."));
}
