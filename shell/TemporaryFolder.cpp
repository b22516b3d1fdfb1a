/*
 * Creates the application's private folders and accepts an existing one only after checking what
 * stands there. root and subfolder both go through makeFolder, which tries mkdir and then lets
 * isOwnRealFolder judge the result, new or old. The root is made on first request and remembered
 * in m_root, on which the ordinary subfolders and the emptying depend. The desktop cache takes a
 * separate way through the data root and leaves m_root alone.
 */
#include "TemporaryFolder.h"
#include "foundation/ZBPathString.h"

#include "foundation/ZBPathTools.h"

#include <QDir>
#include <QUrl>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An existing real folder of ours: not a link, owned by us. With privateMode
// also only accessible by us (the mode is tightened when it is not).
bool isOwnRealFolder(const QString &path, bool privateMode)
{
    struct stat st;
    const QByteArray p = ZBPathString::fileSystemRepresentation(path);
    // lstat describes a link itself, whereas stat would follow it and report the folder it points
    // to.
    if (lstat(p.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // 077 selects the group and other bits. Mode 0755 leaves 055, so the folder is set to 0700;
    // mode 0700 leaves 0 and chmod is skipped.
    if (privateMode && (st.st_mode & 077) != 0 && chmod(p.constData(), 0700) != 0)
        return false;
    return true;
}

// Creates path (one level) with the given mode, or accepts our own real folder there.
bool makeFolder(const QString &path, mode_t mode, bool privateMode)
{
    const QByteArray p = ZBPathString::fileSystemRepresentation(path);
    // Something already there is no failure yet: a file or a link also gives EEXIST and is turned
    // down by the check that follows.
    if (mkdir(p.constData(), mode) != 0 && errno != EEXIST)
        return false;
    return isOwnRealFolder(path, privateMode);
}

QString defaultTemporaryRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/vitrine");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/vitrine/tmp");
}

QString defaultDataRoot()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/vitrine");
}

} // namespace

QStringList TemporaryFolder::ownSubfolders()
{
    return {QStringLiteral("$navigate$"), QStringLiteral("$crop$"), QStringLiteral("$share$")};
}

QString TemporaryFolder::desktopCacheName() { return QStringLiteral("DesktopCache"); }

TemporaryFolder::TemporaryFolder(const QString &temporaryRoot, const QString &dataRoot)
    : m_requestedRoot(temporaryRoot), m_dataRoot(dataRoot)
{
}

QString TemporaryFolder::root()
{
    if (!m_root.isEmpty())
        return m_root;
    const QString root = m_requestedRoot.isEmpty() ? defaultTemporaryRoot() : m_requestedRoot;
    // The parents are ordinary folders of the user; only the last level is private.
    QDir().mkpath(QFileInfo(root).path());
    if (!makeFolder(root, 0700, true))
        return {};
    // Stored only on success, so a failed call is tried afresh the next time.
    m_root = root;
    return m_root;
}

QString TemporaryFolder::subfolder(const QString &name)
{
    if (name.isEmpty())
        return root();
    // The name must be a single level, because a slash or a dot name could lead outside the
    // folder.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (name == desktopCacheName()) {
        const QString data = m_dataRoot.isEmpty() ? defaultDataRoot() : m_dataRoot;
        QDir().mkpath(data);
        const QString folder = data + QLatin1Char('/') + name;
        // An existing cache folder keeps its mode, while a new one is made with 0700.
        return makeFolder(folder, 0700, false) ? folder : QString();
    }
    const QString base = root();
    if (base.isEmpty())
        return {};
    const QString folder = base + QLatin1Char('/') + name;
    return makeFolder(folder, 0700, true) ? folder : QString();
}

void TemporaryFolder::emptyOwnSubfolders()
{
    if (m_root.isEmpty())
        return;
    for (const QString &name : ownSubfolders()) {
        const QString folder = m_root + QLatin1Char('/') + name;
        // Checked again because something else may have taken the name since. A subfolder that was
        // never made fails lstat and is skipped.
        if (isOwnRealFolder(folder, false))
            ZBPathTools::removeAllFilesUnderDirectory(ZBPathString::fileURLWithPath(folder));
    }
}
