/*
 * Sets the desktop picture through one of four routes: gsettings, xfconf-query, Plasma's script
 * call or the portal. findBackend picks the route by asking in a fixed order, and m_backend keeps
 * its answer so that backend() need not wait for the bus. setPicture checks the file first, then
 * hands its absolute path to the set method of the current backend. Programs go through m_launcher
 * and D-Bus messages through m_bus, both borrowed references that must outlive the object.
 */
#include "platform/DesktopPicture.h"
#include "platform/imageio/FileSystemName.h"
#include "platform/imageio/RegularFile.h"

#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kWallpaperInterface = QStringLiteral("org.freedesktop.portal.Wallpaper");
const QString kPlasmaService = QStringLiteral("org.kde.plasmashell");
// Limits each single program run, so setXfce may take this long once per property; the D-Bus calls
// do not use it.
constexpr int kTimeoutMs = 10000;

}

// The probe deals in plain ints, so the lambda casts Backend to int and backend() casts it back.
// The lambda holds this, so the object must stay at its address while a question is open.
DesktopPicture::DesktopPicture(ProcessLauncher &launcher, DBusCaller &bus, const QString &currentDesktop)
    : m_launcher(launcher), m_bus(bus),
      m_backend([this](std::function<void(int)> answer) { findBackend([answer](Backend b) { answer(int(b)); }); }, 2000,
                None)
{
    // "ubuntu:GNOME" becomes UBUNTU and GNOME; named() relies on the upper case.
    for (const QString &name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        m_desktops << name.trimmed().toUpper();
}

DesktopPicture &DesktopPicture::system()
{
    // Built on the first call, so the environment variable is read once and later changes to it
    // have no effect.
    static DesktopPicture picture(ProcessLauncher::system(), DBusCaller::system(),
                                  qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    return picture;
}

DesktopPicture::Backend DesktopPicture::backend() { return Backend(m_backend.value()); }

// Compares whole entries exactly, so callers must pass upper-case names; one match is enough.
bool DesktopPicture::named(std::initializer_list<const char *> names) const
{
    for (const char *n : names)
        if (m_desktops.contains(QString::fromLatin1(n)))
            return true;
    return false;
}

// Every path ends in a single call of done. It can come before this method returns, as for Gnome,
// or later from a bus reply, so callers must be ready for both.
void DesktopPicture::findBackend(std::function<void(Backend)> done)
{
    // The name alone is not enough: a GNOME session without gsettings goes on to the later checks
    // and may end at the portal.
    if (named({"GNOME", "UNITY", "BUDGIE", "CINNAMON"}) && !m_launcher.findExecutable(QStringLiteral("gsettings")).isEmpty()) {
        done(Gnome);
        return;
    }
    // Worked out now and captured by value, so the later callback needs neither m_launcher nor
    // m_desktops.
    const bool xfce = named({"XFCE"}) && !m_launcher.findExecutable(QStringLiteral("xfconf-query")).isEmpty();
    DBusCaller *bus = &m_bus;
    // After Plasma: Xfce's tool, else the portal when it offers wallpapers.
    auto afterPlasma = [bus, xfce, done] {
        if (xfce) {
            done(Xfce);
            return;
        }
        // Two questions are needed, because the portal service can run without offering the
        // wallpaper interface. Reading that interface's version property settles it: an error
        // reply means None.
        bus->hasServiceAsync(kPortalService, [bus, done](bool present) {
            if (!present) {
                done(None);
                return;
            }
            QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
            get << kWallpaperInterface << QStringLiteral("version");
            bus->callAsync(get, [done](const QDBusMessage &reply) {
                done(reply.type() == QDBusMessage::ReplyMessage ? Portal : None);
            });
        });
    };
    if (!named({"KDE"})) {
        afterPlasma();
        return;
    }
    // A KDE session counts as Kde only while plasmashell owns its bus name, since setKde sends its
    // script there.
    bus->hasServiceAsync(kPlasmaService, [afterPlasma, done](bool present) {
        if (present)
            done(Kde);
        else
            afterPlasma();
    });
}

bool DesktopPicture::setPicture(const QString &filePath)
{
    if (filePath.isEmpty())
        return false;
    const QString path = imageio::absolutePath(filePath);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes while a directory, a pipe or
    // a dangling link is refused before any desktop is asked.
    if (::stat(imageio::fileSystemName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The answer may be slightly older than the desktop's present state, so each set method still
    // checks the result of its own calls.
    switch (backend()) {
    case Gnome: return setGnome(path);
    case Xfce: return setXfce(path);
    case Kde: return setKde(path);
    case Portal: return setPortal(path);
    case None: break;
    }
    return false;
}

bool DesktopPicture::setGnome(const QString &path)
{
    const QString gsettings = m_launcher.findExecutable(QStringLiteral("gsettings"));
    const QString uri = QString::fromLatin1(imageio::fileUri(path));
    const ProcessResult light = m_launcher.run(
        gsettings, {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), uri},
        kTimeoutMs);
    if (!light.started || light.exitCode != 0)
        return false;
    // The dark-style picture exists on newer GNOME only; its failure does not count.
    m_launcher.run(gsettings,
                   {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                    QStringLiteral("picture-uri-dark"), uri},
                   kTimeoutMs);
    return true;
}

// Lists the channel's properties and writes the path to each one that holds a picture. True means
// at least one write succeeded, so one failing monitor does not fail the whole call.
bool DesktopPicture::setXfce(const QString &path)
{
    const QString xfconf = m_launcher.findExecutable(QStringLiteral("xfconf-query"));
    const QStringList channel = {QStringLiteral("-c"), QStringLiteral("xfce4-desktop")};
    const ProcessResult list = m_launcher.run(xfconf, channel + QStringList{QStringLiteral("-l")}, kTimeoutMs);
    if (!list.started || list.exitCode != 0)
        return false;
    bool any = false;
    for (const QByteArray &line : list.standardOutput.split('\n')) {
        const QString property = QString::fromUtf8(line).trimmed();
        // Keeps names such as /backdrop/screen0/monitor0/workspace0/last-image and drops the other
        // settings under /backdrop/, which must not receive a path.
        if (!property.startsWith(QLatin1String("/backdrop/")) || !property.endsWith(QLatin1String("/last-image")))
            continue;
        const ProcessResult set = m_launcher.run(
            xfconf, channel + QStringList{QStringLiteral("-p"), property, QStringLiteral("-s"), path}, kTimeoutMs);
        if (set.started && set.exitCode == 0)
            any = true;
    }
    return any;
}

QString DesktopPicture::plasmaScript(const QString &absolutePath)
{
    // The URI as a JSON string literal: quotes, backslashes and line breaks
    // of the name cannot end the string or reach the script.
    const QByteArray array = QJsonDocument(QJsonArray{QString::fromLatin1(imageio::fileUri(absolutePath))})
                                 .toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // The plugin and config group are chosen before writeConfig, which writes into the current
    // group. %1 stands without quotes because the literal brings its own, and the single arg()
    // call leaves escapes such as %20 in the URI alone.
    return QStringLiteral(
               "var all = desktops();\n"
               "for (var i = 0; i < all.length; i++) {\n"
               "    var d = all[i];\n"
               "    d.wallpaperPlugin = \"org.kde.image\";\n"
               "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
               "    d.writeConfig(\"Image\", %1);\n"
               "}\n")
        .arg(literal);
}

bool DesktopPicture::setKde(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPlasmaService, QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"),
                                                       QStringLiteral("evaluateScript"));
    call << plasmaScript(path);
    // Success means a normal reply; whatever the script printed is not examined.
    return m_bus.call(call).type() == QDBusMessage::ReplyMessage;
}

// Passes an open descriptor instead of a path, so the portal need not be able to reach the file by
// name.
bool DesktopPicture::setPortal(const QString &path)
{
    const int fd = imageio::openRegularFile(imageio::fileSystemName(path));
    if (fd < 0)
        return false;
    // The local fd can be closed at once, because the message carries the duplicate.
    const QDBusUnixFileDescriptor descriptor(fd);   // dups the descriptor
    ::close(fd);
    QVariantMap options;
    options.insert(QStringLiteral("show-preview"), false);
    options.insert(QStringLiteral("set-on"), QStringLiteral("background"));
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kWallpaperInterface,
                                                       QStringLiteral("SetWallpaperFile"));
    // The order of the arguments is part of the D-Bus signature, and the descriptor must be
    // wrapped in a QVariant to be streamed into the message.
    call << QString() << QVariant::fromValue(descriptor) << options;
    return m_bus.call(call).type() == QDBusMessage::ReplyMessage;
}
