/*
 * Finds a free name for a file in a folder and can take it in the same step, and also clears
 * folders and answers questions about paths. The free-name calls share one search, which proposes
 * names and hands each to a callback; the callback's answer tells it to go on, stop with that path
 * or give up. Where the callback itself creates, renames or links, the kernel decides whether the
 * name was free, so no gap lies between check and use. An empty string or false reports failure,
 * and paths are turned into the file system's own bytes before they reach a system call.
 */
#include "foundation/ZBPathTools.h"
#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Taken moves the search to its next candidate, Won ends it with the path just tried, and Failed
// ends it empty because another name would not help.
enum class Attempt { Taken, Won, Failed };

QByteArray native(const QString &path) { return ZBPathString::fileSystemRepresentation(path); }

QString folderPath(const QUrl &directory)
{
    // Callers take the empty string as a refusal, so a web address or invalid URL never reaches a
    // system call.
    if (!directory.isValid() || !directory.isLocalFile())
        return QString();
    return ZBPathString::pathWithFileURL(directory);
}

QString appendComponent(const QString &folder, const QString &name)
{
    // The root folder already ends in a slash: "/" and "a.jpg" give "/a.jpg", not "//a.jpg".
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// A name that stays inside its folder.
bool isPlainFileName(const QString &name)
{
    // A zero character would end the C string early, so the system call would act on a shorter
    // name than the one checked.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"." && name != u"..";
}

// "photo.jpg" -> ("photo", "jpg"); "README" and ".profile" have no extension.
void splitExtension(const QString &name, QString &base, QString &ext)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first or last place separates nothing, so "photo." stays whole. Only the last dot
    // counts: "a.tar.gz" gives "a.tar" and "gz".
    if (dot > 0 && dot < name.size() - 1) {
        base = name.left(dot);
        ext = name.mid(dot + 1);
    } else {
        base = name;
        ext.clear();
    }
}

// T is a decimal integer exactly as "%ld" prints it.
bool parseCanonicalInteger(const QString &text, qint64 &value)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // Printing the number back rejects forms such as "007" or "+5", whose zeros or sign would be
    // lost on counting up.
    if (!ok || QString::number(v) != text)
        return false;
    value = v;
    return true;
}

// Walks the candidate names of the free-name rule until attempt() wins or
// fails. Empty when no candidate won.
QString searchFreeName(const QUrl &directory, const QString &fileName,
                       const std::function<Attempt(const QString &path)> &attempt)
{
    const QString folder = folderPath(directory);
    if (folder.isEmpty() || !isPlainFileName(fileName))
        return QString();

    // The name as given comes first; numbers are used only once it is taken.
    const QString direct = appendComponent(folder, fileName);
    switch (attempt(direct)) {
    case Attempt::Won: return direct;
    case Attempt::Failed: return QString();
    case Attempt::Taken: break;
    }

    QString base, ext;
    splitExtension(fileName, base, ext);
    QString stem = base;
    qint64 first = 1;
    // A number already at the end is continued: "img_5.jpg" gives stem "img" and first 6, so
    // "img_6.jpg" is next. "img_007.jpg" keeps its whole base and goes on with "img_007_1.jpg".
    const qsizetype underscore = base.lastIndexOf(u'_');
    if (underscore >= 0) {
        qint64 k = 0;
        // The bound keeps every candidate number below the integer limit.
        constexpr qint64 limit = std::numeric_limits<qint64>::max() / 2;
        if (parseCanonicalInteger(base.mid(underscore + 1), k) && k < limit && k > -limit) {
            stem = base.left(underscore);
            first = k + 1;
        }
    }

    QRandomGenerator *random = QRandomGenerator::global();
    // The search is bounded at 100 to 199 passes, so a crowded folder cannot hold it forever.
    const quint32 passes = random->generate() % 100 + 100;
    for (quint32 i = 0; i < passes; ++i) {
        // The first pass tries 100 to 199 numbers in a row, later ones 50 to 99, then the search
        // jumps ahead.
        const quint32 f = (i == 0) ? 100 : 50;
        const quint32 count = f + random->generate() % f;
        for (quint32 k = 0; k < count; ++k) {
            // Passes start 200 apart and each is shorter than that, so no number is tried twice.
            // With first at 1, pass 0 starts at 1 and pass 1 at 201.
            const qint64 n = first + qint64(200) * i + k;
            const QString candidate = appendComponent(folder, stem + u'_' + QString::number(n) + u'.' + ext);
            switch (attempt(candidate)) {
            case Attempt::Won: return candidate;
            case Attempt::Failed: return QString();
            case Attempt::Taken: break;
            }
        }
    }
    return QString();
}

// Returns 0 or the errno value, so that callers can tell an existing target (EEXIST) from other
// errors.
int renameNoReplaceErrno(const QString &from, const QString &to)
{
    const QByteArray f = native(from), t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // Other errors, EEXIST among them, are final. The link below also reports EEXIST for an
    // existing target, so callers see the same code either way.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
        return err;
    // No-replace renames unsupported here: a hard link never replaces either.
    if (::link(f.constData(), t.constData()) != 0)
        return errno;
    ::unlink(f.constData());
    return 0;
}

// Removes one entry of an open folder, and everything inside it when it is a
// real folder; a symbolic link is unlinked, never followed.
void removeEntry(int dirFd, const char *name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(dirFd, name, 0);
        return;
    }
    // Should the entry have become a symbolic link since the check above, O_NOFOLLOW makes this
    // open fail instead of entering the link's target.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // From here the directory stream owns the descriptor and closedir closes it; only when
        // fdopendir fails must it be closed directly.
        if (DIR *dir = ::fdopendir(fd)) {
            while (struct dirent *entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                    continue;
                // Working relative to the open folder avoids building paths, at the cost of one
                // open descriptor per level of nesting.
                removeEntry(::dirfd(dir), entry->d_name);
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

bool isRemovableDevice(const QByteArray &device)
{
    if (!device.startsWith("/dev/"))
        return false;
    const QString name = QString::fromLocal8Bit(device.mid(5));
    // Names in a subfolder, such as "/dev/mapper/x", have no entry of that form under
    // /sys/class/block and count as not removable.
    if (name.contains(u'/'))
        return false;
    // A partition's folder sits inside its disk's folder, which carries "removable".
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // Two levels are enough: for sda1 the first look is in its own folder, the second in that of
    // sda. The first file that opens decides.
    for (int level = 0; level < 2 && !sys.isEmpty(); ++level) {
        QFile removable(sys + QStringLiteral("/removable"));
        if (removable.open(QIODevice::ReadOnly))
            return removable.readAll().trimmed() == "1";
        sys = QFileInfo(sys).path();
    }
    return false;
}

} // namespace

// Only looks and creates nothing, so another process may take the name before the caller uses it.
QString ZBPathTools::writableFilePathInDirectory(const QUrl &directory, const QString &fileName)
{
    return searchFreeName(directory, fileName, [](const QString &path) {
        // lstat makes a dangling symbolic link count as taken.
        struct stat st;
        if (::lstat(native(path).constData(), &st) == 0)
            return Attempt::Taken;
        return errno == ENOENT ? Attempt::Won : Attempt::Taken;
    });
}

QString ZBPathTools::claimWritableFilePathInDirectory(const QUrl &directory, const QString &fileName)
{
    return searchFreeName(directory, fileName, [](const QString &path) {
        // O_EXCL lets the open succeed only if it creates the file. The empty file stays behind to
        // hold the name for the caller.
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return Attempt::Won;
        }
        return errno == EEXIST ? Attempt::Taken : Attempt::Failed;
    });
}

QString ZBPathTools::moveFileToWritableFilePathInDirectory(const QString &sourcePath, const QUrl &directory,
                                                           const QString &fileName)
{
    if (sourcePath.isEmpty())
        return QString();
    // A source on another file system fails with EXDEV, which ends the search with the source
    // still in place. A source that already bears the wanted name finds it taken and gets a
    // numbered one.
    return searchFreeName(directory, fileName, [&sourcePath](const QString &path) {
        const int err = renameNoReplaceErrno(sourcePath, path);
        if (err == 0)
            return Attempt::Won;
        return err == EEXIST ? Attempt::Taken : Attempt::Failed;
    });
}

bool ZBPathTools::linkDescriptorNoReplace(int fd, const QString &to)
{
    if (fd < 0 || to.isEmpty())
        return false;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // Following the /proc link gives the open file itself a name, even one that has none yet.
    // linkat never replaces an existing target and leaves the reason in errno for the caller.
    return ::linkat(AT_FDCWD, self, AT_FDCWD, native(to).constData(), AT_SYMLINK_FOLLOW) == 0;
}

QString ZBPathTools::linkDescriptorToWritableFilePathInDirectory(int fd, const QUrl &directory, const QString &fileName)
{
    // Checked up front because linkDescriptorNoReplace returns early on a bad descriptor without
    // setting errno, which the callback reads.
    if (fd < 0)
        return QString();
    return searchFreeName(directory, fileName, [fd](const QString &path) {
        if (linkDescriptorNoReplace(fd, path))
            return Attempt::Won;
        return errno == EEXIST ? Attempt::Taken : Attempt::Failed;
    });
}

bool ZBPathTools::renameNoReplace(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    return renameNoReplaceErrno(from, to) == 0;
}

void ZBPathTools::removeAllFilesUnderDirectory(const QUrl &directory)
{
    const QString folder = folderPath(directory);
    if (folder.isEmpty())
        return;
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (struct dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')   // ".", ".." and hidden items stay
            continue;
        // Only the top level spares hidden items: a visible subfolder goes with everything in it,
        // hidden or not.
        removeEntry(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
}

bool ZBPathTools::isFileOnLocalDisk(const QUrl &fileUrl)
{
    if (!fileUrl.isValid() || !fileUrl.isLocalFile())
        return false;
    const QString path = ZBPathString::pathWithFileURL(fileUrl);
    struct stat st;
    // stat follows links, so the target must exist; a missing file is reported as not local.
    if (::stat(native(path).constData(), &st) != 0)
        return false;
    // Qt reads a name that is not UTF-8 as another: ask about the nearest
    // folder whose path Qt reads as it is (the same volume but for a mount
    // point inside such a folder).
    QString probe = path;
    while (probe.size() > 1 && native(probe) != probe.toUtf8())
        probe = ZBPathString::stringByDeletingLastPathComponent(probe);
    const QStorageInfo storage(probe);
    if (!storage.isValid())
        return false;
    const QByteArray type = storage.fileSystemType().toLower();
    static const char *const network[] = {"nfs", "nfs4", "cifs", "smb", "smbfs", "smb3", "afs", "ceph",
                                          "glusterfs", "9p", "davfs", "fuse.sshfs", "fuse.davfs2",
                                          "fuse.glusterfs", "fuse.s3fs", "ncpfs", "coda"};
    // Types must match in full, which is why "nfs" and "nfs4" are both listed.
    for (const char *n : network) {
        if (type == n)
            return false;
    }
    return !isRemovableDevice(storage.device());
}

QString ZBPathTools::userDataDirectoryWithSubDir(const QString &subDir)
{
    const QString home = QDir::homePath();
    if (subDir.isEmpty())
        return home;
    const QString path = appendComponent(home, subDir);
    const QFileInfo info(path);
    // exists() is false for a dangling link, so isSymLink() is asked too; such a link gives an
    // empty result rather than an attempt to create the folder.
    if (info.exists() || info.isSymLink())
        return info.isDir() ? path : QString();
    return QDir().mkpath(path) ? path : QString();
}

bool ZBPathTools::isPath(const QString &path, const QString &prefix)
{
    if (!path.startsWith(prefix, Qt::CaseSensitive))
        return false;
    // The match must end at a component boundary: "/a" covers "/a" and "/a/b" but not "/ab". Apart
    // from "/", give the prefix without a trailing slash, since the slash is looked for just after
    // it.
    return path.size() == prefix.size() || prefix == u"/" || path.at(prefix.size()) == u'/';
}

bool ZBPathTools::isRegularFile(const QString &path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return !path.isEmpty() && ::stat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0
           && S_ISREG(st.st_mode);
}

bool ZBPathTools::isDirectory(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0
           && S_ISDIR(st.st_mode);
}

bool ZBPathTools::removeFile(const QString &path)
{
    // Removes a symbolic link itself, not its target, and fails on a folder.
    return !path.isEmpty() && ::unlink(ZBPathString::fileSystemRepresentation(path).constData()) == 0;
}

QString ZBPathTools::resolvedPath(const QString &path)
{
    char resolved[PATH_MAX];
    // realpath resolves links and dots and needs the whole path to exist; its buffer must hold
    // PATH_MAX bytes.
    if (path.isEmpty() || !::realpath(ZBPathString::fileSystemRepresentation(path).constData(), resolved))
        return QString();
    return ZBPathString::stringWithFileSystemRepresentation(QByteArray(resolved));
}
