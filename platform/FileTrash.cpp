// GIO first: Qt's keyword macros clash with its headers.
#include <gio/gio.h>

#include "platform/FileTrash.h"

#include "platform/imageio/FileSystemName.h"

#include <sys/stat.h>

namespace FileTrash {

bool moveToTrash(const QString &path, QString *error)
{
    if (path.isEmpty())
        return false;
    const QByteArray bytes = imageio::fileSystemName(path);
    GFile *file = g_file_new_for_path(bytes.constData());
    GError *failure = nullptr;
    const bool trashed = g_file_trash(file, nullptr, &failure);
    g_object_unref(file);
    if (!trashed) {
        // GIO's message is used when there is one, and the fixed text stands in when no GError
        // came back.
        if (error)
            *error = failure ? QString::fromUtf8(failure->message) : QStringLiteral("the trash did not take the file");
        if (failure)
            g_error_free(failure);
        return false;
    }
    struct stat st;
    // A success reported by GIO counts only once the name is gone from the folder. lstat looks at
    // the entry itself rather than following it, so a symbolic link still in place is noticed even
    // when its target is missing.
    if (::lstat(bytes.constData(), &st) == 0) {
        if (error)
            *error = QStringLiteral("the file is still in its folder");
        return false;
    }
    return true;
}

}
