// GIO first: its headers use names that Qt defines as keywords.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/DefaultHandlers.h"

#include <QGuiApplication>

namespace DefaultHandlers {

namespace {

QString idOf(GAppInfo *info)
{
    const char *id = info ? g_app_info_get_id(info) : nullptr;
    return id ? QString::fromUtf8(id) : QString();
}

} // namespace

QString ownApplicationId()
{
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty())
        name = QStringLiteral("vitrine");
    if (!name.endsWith(QStringLiteral(".desktop")))
        name += QStringLiteral(".desktop");
    return name;
}

bool isInstalled(const QString &applicationId)
{
    if (applicationId.isEmpty())
        return false;
    const QByteArray id = applicationId.toUtf8();
    GDesktopAppInfo *info = g_desktop_app_info_new(id.constData());
    if (!info)
        return false;
    g_object_unref(info);
    return true;
}

QString defaultHandler(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return {};
    const QByteArray type = mimeType.toUtf8();
    GAppInfo *info = g_app_info_get_default_for_type(type.constData(), FALSE);
    const QString id = idOf(info);
    if (info)
        g_object_unref(info);
    return id;
}

QStringList allHandlers(const QString &mimeType)
{
    QStringList ids;
    if (mimeType.isEmpty())
        return ids;
    const QByteArray type = mimeType.toUtf8();
    GList *list = g_app_info_get_all_for_type(type.constData());
    for (GList *l = list; l; l = l->next) {
        const QString id = idOf(G_APP_INFO(l->data));
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    g_list_free_full(list, g_object_unref);
    return ids;
}

bool setDefaultHandler(const QString &mimeType, const QString &applicationId)
{
    if (mimeType.isEmpty() || applicationId.isEmpty())
        return false;
    const QByteArray id = applicationId.toUtf8();
    GDesktopAppInfo *info = g_desktop_app_info_new(id.constData());
    if (!info)
        return false;
    const QByteArray type = mimeType.toUtf8();
    GError *error = nullptr;
    const gboolean ok = g_app_info_set_as_default_for_type(G_APP_INFO(info), type.constData(), &error);
    if (error)
        g_error_free(error);
    g_object_unref(info);
    return ok;
}

} // namespace DefaultHandlers
