/*
 * Makes, fills and deletes folders that hold copies of files. A caller takes a folder from make,
 * passes it to copyInto for each file and to remove at the end; removeSetsOlderThan clears folders
 * that were left behind. Nothing is remembered between calls: the folder's path is the only link.
 * The functions that report a reason write it to error, which may be null.
 */
#include "output/ShareCopySet.h"

#include "foundation/ZBPathString.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ShareCopySet {

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// mkdir -p over the path's bytes.
bool makePath(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // The parent is made first. For "/a/b" the call goes to "/a", whose only slash is at 0, so the
    // recursion ends there.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makePath(path.left(slash)))
        return false;
    // EEXIST is accepted because another process may make the folder between stat and mkdir.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// Deletes depth first, working from open folder descriptors. A symbolic link is not followed:
// opening it fails, and the link itself is unlinked. A missing name counts as removed.
bool removeTree(int parent, const char *name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    // From here on the stream owns fd and closedir closes it; it is closed by hand only when this
    // call fails.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent *entry = ::readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        // A plain unlink does for files and links; it fails on a folder, which is then emptied by
        // recursion.
        if (::unlinkat(fd, entry->d_name, 0) != 0 && !removeTree(fd, entry->d_name))
            ok = false;
    }
    ::closedir(dir);
    // After a failed entry the rest is still deleted, and the answer is false.
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

QString uniqueName(const QString &name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot or only a leading one means no extension: ".notes" becomes ".notes 2", while
    // "a.tar.gz" with 3 becomes "a.tar 3.gz".
    if (dot <= 0)
        return QStringLiteral("%1 %2").arg(name).arg(n);
    return QStringLiteral("%1 %2%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
}

}

QString defaultRoot()
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // A relative value is ignored, as the XDG rules ask.
    if (cache.isEmpty() || !cache.startsWith('/'))
        cache = ZBPathString::fileSystemRepresentation(QDir::homePath()) + "/.cache";
    return ZBPathString::stringWithFileSystemRepresentation(cache + "/vitrine/share");
}

QString make(const QString &root, QString *error)
{
    const QByteArray rootBytes = ZBPathString::fileSystemRepresentation(root);
    if (!makePath(rootBytes)) {
        if (error)
            *error = systemError(errno);
        return QString();
    }
    QByteArray pattern = rootBytes + "/set-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern is the new folder's path
    // afterwards. The folder is open to its owner alone.
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = systemError(errno);
        return QString();
    }
    return ZBPathString::stringWithFileSystemRepresentation(pattern);
}

QString copyInto(const QString &source, const QString &set, const QString &name, QString *error)
{
    auto fail = [error](int code) {
        if (error)
            *error = systemError(code);
        return QString();
    };
    // With O_NONBLOCK, opening a FIFO does not wait for a writer; the check of the open descriptor
    // below then refuses it.
    const int in = ::open(ZBPathString::fileSystemRepresentation(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return fail(errno);
    struct stat st;
    if (::fstat(in, &st) != 0) {
        // Saved first, since close may change errno.
        const int code = errno;
        ::close(in);
        return fail(code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return fail(EINVAL);
    }
    QString target;
    int out = -1;
    // O_EXCL tests and claims a name in one step. Only a taken name leads to the next number, up
    // to 999; another error ends the search.
    for (int n = 1; n < 1000 && out < 0; ++n) {
        target = set + QLatin1Char('/') + uniqueName(name, n);
        out = ::open(ZBPathString::fileSystemRepresentation(target).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return fail(code);
    }
    char buffer[1 << 16];
    int code = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            code = n < 0 ? errno : 0;
            break;
        }
        ssize_t written = 0;
        // write may take fewer bytes than asked, so the rest is offered again.
        while (written < n) {
            const ssize_t w = ::write(out, buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                // A write of 0 bytes sets no errno, so it is reported as a full disk.
                code = w < 0 ? errno : ENOSPC;
                break;
            }
            written += w;
        }
        if (code)
            break;
    }
    ::close(in);
    // Some file systems report a failed write only at close; an earlier error keeps precedence.
    if (::close(out) != 0 && !code)
        code = errno;
    if (code) {
        ::unlink(ZBPathString::fileSystemRepresentation(target).constData());
        return fail(code);
    }
    return target;
}

bool remove(const QString &set)
{
    return removeTree(AT_FDCWD, ZBPathString::fileSystemRepresentation(set).constData());
}

void removeSetsOlderThan(const QString &root, qint64 maxAgeSeconds)
{
    const QByteArray rootBytes = ZBPathString::fileSystemRepresentation(root);
    DIR *dir = ::opendir(rootBytes.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    // Collected first and deleted after closedir, so that the folder does not change while it is
    // being read.
    QList<QByteArray> old;
    while (dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, "set-", 4) != 0)
            continue;
        struct stat st;
        const QByteArray path = rootBytes + '/' + entry->d_name;
        // A folder's modification time changes when entries are added or removed. The age must
        // exceed the limit: with 86400, a set of exactly that age stays. lstat keeps links out.
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && now - st.st_mtime > maxAgeSeconds)
            old.append(path);
    }
    ::closedir(dir);
    for (const QByteArray &path : old)
        removeTree(AT_FDCWD, path.constData());
}

}
