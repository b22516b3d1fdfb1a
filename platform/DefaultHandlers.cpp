// GIO first: its headers use names that Qt defines as keywords.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/DefaultHandlers.h"
#include "platform/imageio/FileSystemName.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace DefaultHandlers {

namespace {

// A null info and an application without an id both give an empty string. The id belongs to info,
// so it is copied here, before the caller releases info.
QString idOf(GAppInfo *info)
{
    const char *id = info ? g_app_info_get_id(info) : nullptr;
    return id ? QString::fromUtf8(id) : QString();
}

// Group names of the mimeapps.list format. removeDefaultHandler compares them by address, so these
// constants themselves must be used there, not equal text.
const char *const kDefaults = "Default Applications";
const char *const kAdded = "Added Associations";
const char *const kRemoved = "Removed Associations";

// A variable that is set but empty counts as unset.
QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// The user's own list, where GIO writes its changes.
QString userMimeappsList()
{
    return envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")) + QStringLiteral("/mimeapps.list");
}

// Every mimeapps.list in the desktop's order of lookup.
QStringList mimeappsLists()
{
    // The names go into file names in lower case and keep their order: with "ubuntu:GNOME" each
    // folder is searched for ubuntu-mimeapps.list, then gnome-mimeapps.list, then the plain
    // mimeapps.list.
    QStringList desktops;
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList folders;
    // Folder order decides which list wins: the user's configuration, the system's configuration,
    // the user's data, then the system's data.
    folders << envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    folders << envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) + QStringLiteral("/applications");
    for (const QString &d : envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << d + QStringLiteral("/applications");
    QStringList files;
    for (const QString &folder : folders) {
        for (const QString &d : desktops)
            files << folder + QLatin1Char('/') + d + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

// A missing group or key yields null values and so an empty list; empty entries, as in
// "a.desktop;;b.desktop", are skipped.
QStringList listValue(GKeyFile *file, const char *group, const QByteArray &key)
{
    QStringList out;
    gsize n = 0;
    gchar **values = g_key_file_get_string_list(file, group, key.constData(), &n, nullptr);
    for (gsize i = 0; values && i < n; ++i)
        if (values[i] && *values[i])
            out << QString::fromUtf8(values[i]);
    g_strfreev(values);
    return out;
}

void setListValue(GKeyFile *file, const char *group, const QByteArray &key, const QStringList &values)
{
    // With nothing left the key itself goes, so no entry with an empty value stays in the file.
    if (values.isEmpty()) {
        g_key_file_remove_key(file, group, key.constData(), nullptr);
        return;
    }
    // bytes owns the UTF-8 text that pointers refers to, so it has to live until GLib has taken
    // the strings over. The count is passed along, so no closing null is needed.
    QList<QByteArray> bytes;
    QList<const gchar *> pointers;
    for (const QString &v : values)
        bytes << v.toUtf8();
    for (const QByteArray &b : bytes)
        pointers << b.constData();
    g_key_file_set_string_list(file, group, key.constData(), pointers.constData(), gsize(pointers.size()));
}

// The caller frees the result with g_key_file_free. Empty bytes give an empty key file; the two
// flags make GLib hold on to comments and translated entries, which a later save would otherwise
// lose.
GKeyFile *loadKeyFile(const QByteArray &bytes)
{
    GKeyFile *file = g_key_file_new();
    if (!bytes.isEmpty())
        g_key_file_load_from_data(file, bytes.constData(), gsize(bytes.size()),
                                  GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), nullptr);
    return file;
}

// A file that cannot be opened reads the same as an empty one; callers treat both as "no list".
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GIO rewrites the user's list without its comments: they are carried over
// from the list as it was (to their group and key, or to the group, or to the
// top, when the key or the group is gone), and `adjust` may put back entries.
void afterGioWrote(const QByteArray &before, const std::function<void(GKeyFile *written, GKeyFile *old)> &adjust = {})
{
    if (before.isEmpty())
        return;
    const QString path = userMimeappsList();
    GKeyFile *old = loadKeyFile(before);
    GKeyFile *written = loadKeyFile(readFile(path));
    bool changed = false;
    // Carries one comment over. A null key means the comment of the group, and a null group as
    // well means the top of the file. If image/png had a comment and the key is gone from the
    // written list, k becomes null and the comment joins that of its group; if the group is gone
    // too, g is null and it moves to the top.
    auto keep = [&](const char *group, const char *key, const char *fallbackGroup) {
        gchar *comment = g_key_file_get_comment(old, group, key, nullptr);
        if (comment && *comment) {
            const char *g = group && g_key_file_has_group(written, group) ? group : fallbackGroup;
            const char *k = key && g && g == group && g_key_file_has_key(written, group, key, nullptr) ? key : nullptr;
            gchar *present = g_key_file_get_comment(written, g, k, nullptr);
            // Comments come back with or without their '#' (by GLib version);
            // g_key_file_set_comment adds one to each line.
            auto lines = [](const QByteArray &text) {
                QList<QByteArray> out = text.split('\n');
                while (!out.isEmpty() && out.last().isEmpty())
                    out.removeLast();
                for (QByteArray &l : out)
                    if (l.startsWith('#'))
                        l.remove(0, 1);
                return out.join('\n');
            };
            // Both sides lose their leading '#' first, so that the same comment compares equal in
            // either form.
            const QByteArray had = present ? lines(QByteArray(present)) : QByteArray();
            const QByteArray add = lines(QByteArray(comment));
            // Setting a comment replaces the one in place, so the text already there is put in
            // front of the addition. Text that is already contained is not added again.
            if (!had.contains(add)) {
                const QByteArray text = had.isEmpty() ? add : had + '\n' + add;
                g_key_file_set_comment(written, g, k, text.constData(), nullptr);
                changed = true;
            }
            g_free(present);
        }
        g_free(comment);
    };
    keep(nullptr, nullptr, nullptr);
    gsize groupCount = 0;
    gchar **groups = g_key_file_get_groups(old, &groupCount);
    for (gsize i = 0; i < groupCount; ++i) {
        keep(groups[i], nullptr, nullptr);
        gsize keyCount = 0;
        gchar **keys = g_key_file_get_keys(old, groups[i], &keyCount, nullptr);
        for (gsize j = 0; j < keyCount; ++j)
            keep(groups[i], keys[j], g_key_file_has_group(written, groups[i]) ? groups[i] : nullptr);
        g_strfreev(keys);
    }
    g_strfreev(groups);
    // Runs after the comments have been carried over, on the same key file, so one save writes
    // both.
    if (adjust) {
        adjust(written, old);
        changed = true;
    }
    if (changed)
        g_key_file_save_to_file(written, imageio::fileSystemName(path).constData(), nullptr);
    g_key_file_free(written);
    g_key_file_free(old);
}

} // namespace

QString ownApplicationId()
{
    // The suffix is added only when absent: "vitrine" and "vitrine.desktop" both give
    // "vitrine.desktop", the form in which GIO reports ids.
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
    // Loading the desktop entry is the test: GIO gives null when it finds none for the id. The
    // object is a reference of our own and is released at once.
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
    // FALSE also admits applications that take only local paths and no URIs.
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
        // An application without an id is left out, since callers could not name it afterwards. Of
        // duplicates the first stays, which keeps GIO's order.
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
    // Has to be read before GIO writes the list, because afterwards the comments exist only in
    // this copy.
    const QByteArray before = readFile(userMimeappsList());
    const gboolean ok = g_app_info_set_as_default_for_type(G_APP_INFO(info), type.constData(), &error);
    if (error)
        g_error_free(error);
    g_object_unref(info);
    if (ok)
        afterGioWrote(before);
    return ok;
}

QString explicitDefaultHandler(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return {};
    const QByteArray key = mimeType.toUtf8();
    // The first installed id in lookup order wins. A list that names only applications no longer
    // installed does not end the search: "gone.desktop;viewer.desktop" gives viewer.desktop if
    // that is installed, otherwise the next list is tried.
    for (const QString &path : mimeappsLists()) {
        const QByteArray bytes = readFile(path);
        if (bytes.isEmpty())
            continue;
        GKeyFile *file = loadKeyFile(bytes);
        const QStringList ids = listValue(file, kDefaults, key);
        g_key_file_free(file);
        for (const QString &id : ids)
            if (isInstalled(id))
                return id;
    }
    return {};
}

bool removeDefaultHandler(const QString &mimeType, const QString &applicationId)
{
    if (mimeType.isEmpty() || applicationId.isEmpty())
        return false;
    const QByteArray key = mimeType.toUtf8();
    // Taken before the reset, which drops the type's entries; the adjustment below restores them
    // from this copy.
    const QByteArray before = readFile(userMimeappsList());
    // GIO forgets every change to the type (and reads its lists anew); the
    // user's own entries for it, other than this program's, are put back.
    g_app_info_reset_type_associations(key.constData());
    afterGioWrote(before, [&](GKeyFile *written, GKeyFile *old) {
        // The program's id is dropped from the defaults and the added associations, while the
        // removed associations return unchanged. An old "image/png=vitrine.desktop;viewer.desktop"
        // comes back as "image/png=viewer.desktop" when vitrine.desktop is the one to remove.
        for (const char *group : {kDefaults, kAdded, kRemoved}) {
            QStringList ids = listValue(old, group, key);
            if (group != kRemoved)
                ids.removeAll(applicationId);
            // With no ids to restore, the key is left as the reset made it.
            if (!ids.isEmpty())
                setListValue(written, group, key, ids);
        }
    });
    return true;
}

} // namespace DefaultHandlers
