/*
 * Turns GIO's application records into plain values and opens files, either in an application
 * picked by id or through the desktop portal. A lookup goes from path to MIME type to records; no
 * GIO object outlives a call, so opening searches the installed applications again by the id a
 * record carried. The portal functions talk over the DBusCaller they are given and pass a
 * descriptor in place of a name.
 */
#include "platform/DesktopApps.h"
#include "platform/imageio/FileSystemName.h"
#include "platform/imageio/RegularFile.h"

#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <fcntl.h>
#include <unistd.h>

namespace {

QString fromUtf8(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

// Copies everything it needs, so the caller may release info afterwards. An icon that is neither a
// themed nor a file icon leaves iconName empty.
DesktopApp recordOf(GAppInfo *info)
{
    DesktopApp app;
    app.id = fromUtf8(g_app_info_get_id(info));
    app.name = fromUtf8(g_app_info_get_display_name(info));
    if (app.name.isEmpty())
        app.name = fromUtf8(g_app_info_get_name(info));
    // The icon belongs to info and is not released here, unlike the path below, which is a new
    // string. Of a themed icon's names the first is the preferred one.
    if (GIcon *icon = g_app_info_get_icon(info)) {
        if (G_IS_THEMED_ICON(icon)) {
            const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names && names[0])
                app.iconName = fromUtf8(names[0]);
        } else if (G_IS_FILE_ICON(icon)) {
            if (char *path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
                app.iconName = fromUtf8(path);
                g_free(path);
            }
        }
    }
    return app;
}

}

QIcon DesktopApp::icon() const
{
    if (iconName.isEmpty())
        return QIcon();
    // A leading slash tells an icon file from a theme name. A file that has since gone gives a
    // null icon.
    if (iconName.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(iconName) ? QIcon(iconName) : QIcon();
    return QIcon::fromTheme(iconName);
}

namespace DesktopApps {

QString ownDesktopId() { return QStringLiteral("vitrine.desktop"); }

QString contentTypeForFile(const QString &path)
{
    // Matching by extension alone never opens the file, so the answer does not depend on its
    // content or on whether it can be read.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

QList<DesktopApp> applicationsForContentType(const QString &mimeType)
{
    QList<DesktopApp> out;
    if (mimeType.isEmpty())
        return out;
    const QByteArray type = mimeType.toUtf8();
    GList *list = g_app_info_get_all_for_type(type.constData());
    for (GList *l = list; l; l = l->next)
        out.append(recordOf(G_APP_INFO(l->data)));
    // Frees the list together with the reference it holds on each application; the records are
    // copies by now.
    g_list_free_full(list, g_object_unref);
    return out;
}

QList<DesktopApp> applicationsForFile(const QString &path)
{
    return applicationsForContentType(contentTypeForFile(path));
}

bool openFileWithApplication(const QString &filePath, const QString &appId)
{
    if (filePath.isEmpty() || appId.isEmpty())
        return false;
    const QByteArray id = appId.toUtf8();
    GAppInfo *chosen = nullptr;
    GList *all = g_app_info_get_all();
    for (GList *l = all; l; l = l->next) {
        if (g_strcmp0(g_app_info_get_id(G_APP_INFO(l->data)), id.constData()) == 0) {
            // Takes a reference of its own, because freeing the list below releases the one the
            // list holds.
            chosen = G_APP_INFO(g_object_ref(l->data));
            break;
        }
    }
    g_list_free_full(all, g_object_unref);
    if (!chosen)
        return false;
    // One file, by its absolute path; GIO hands it on as a path or URI as the
    // entry asks, as one argument of the program's argument vector.
    const QByteArray local = imageio::fileSystemName(imageio::absolutePath(filePath));
    GFile *file = g_file_new_for_path(local.constData());
    GList *files = g_list_append(nullptr, file);
    GError *error = nullptr;
    const gboolean ok = g_app_info_launch(chosen, files, nullptr, &error);
    if (error) {
        qWarning("Open With: %s", error->message);
        g_error_free(error);
    }
    // Frees only the list's links; the file in it is released separately on the next line.
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(chosen);
    return ok;
}

}

namespace DesktopApps {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kOpenURIInterface = QStringLiteral("org.freedesktop.portal.OpenURI");
}

bool hasApplicationChooser(DBusCaller &bus)
{
    if (!bus.hasService(kPortalService))
        return false;
    // A running portal need not offer the OpenURI interface. Asking for its version property
    // settles that: an error reply means there is no chooser.
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kOpenURIInterface << QStringLiteral("version");
    return bus.call(get).type() == QDBusMessage::ReplyMessage;
}

bool chooseApplicationForFile(const QString &filePath, DBusCaller &bus)
{
    if (filePath.isEmpty())
        return false;
    // The portal is handed this open file, so a name that is not valid UTF-8 never has to travel
    // over D-Bus.
    const int fd = imageio::openRegularFile(imageio::fileSystemName(imageio::absolutePath(filePath)));
    if (fd < 0)
        return false;
    const QDBusUnixFileDescriptor descriptor(fd);   // dups the descriptor
    ::close(fd);
    QVariantMap options;
    // Makes the portal ask the user even when a default application is set.
    options.insert(QStringLiteral("ask"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kOpenURIInterface,
                                                       QStringLiteral("OpenFile"));
    call << QString() << QVariant::fromValue(descriptor) << options;
    // The reply only says that the portal took the request; the user's choice comes later and is
    // not waited for.
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

}
