/*
 * Saves a byte array by preparing a complete new file and switching it into place, and clears up
 * what interrupted saves left behind. writeFile resolves the target, removes leftovers, creates a
 * temporary file, copies owner and mode, writes, flushes and renames; failures after creation pass
 * through one cleanup lambda. An empty name variable is the sign that the temporary file has no
 * name yet. Leftovers are recognised by their name pattern and by the absence of a file lock.
 * Process-wide atomic switches let tests force failures.
 */
#include "AtomicFile.h"
#include "FileSystemName.h"

#include <QFile>
#include <QDir>
#include <QRandomGenerator>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imageio {

void removeUnheldFiles(const QByteArray &folder, const std::function<bool(const QByteArray &name)> &isOurs)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isOurs(name))
            continue;
        // O_NOFOLLOW refuses symbolic links, and O_NONBLOCK keeps the open from waiting on a FIFO
        // that has a matching name.
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        // The kernel drops a flock when its holder ends, so getting the lock without waiting means
        // that no writer holds this file locked. The lock taken here ends with the close below.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

namespace {

std::atomic<bool> g_temporaryCreationFails{false};
std::atomic<qint64> g_writeFailsAfterBytes{-1};
std::atomic<qint64> g_processEndsAfterBytes{-1};
std::atomic<bool> g_unnamedDisabled{false};

constexpr char kTemporaryInfix[] = ".tmp-";

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString errnoText(const char *what, int err)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

// Writes all bytes, retrying short writes and interruptions.
bool writeAll(int fd, const char *data, qint64 size, int *err)
{
    // Both limits cap the chunks, so they take effect at an exact byte. With a failure limit of 10
    // and 25 bytes of data, 10 bytes are written and the next round fails with EIO; data of 10
    // bytes or fewer succeeds.
    const qint64 limit = g_writeFailsAfterBytes.load();
    const qint64 end = g_processEndsAfterBytes.load();
    qint64 done = 0;
    while (done < size) {
        qint64 chunk = size - done;
        if (end >= 0) {
            if (done >= end)
                ::_exit(9);
            chunk = std::min(chunk, end - done);
        }
        if (limit >= 0) {
            if (done >= limit) {
                *err = EIO;
                return false;
            }
            chunk = std::min(chunk, limit - done);
        }
        const ssize_t n = ::write(fd, data + done, size_t(std::min<qint64>(chunk, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        done += n;
    }
    return true;
}

// The hidden temporary name of a stem: ".STEM.tmp-TOKEN".
QByteArray temporaryName(const QByteArray &stem)
{
    // The token has at most 16 lower-case hex digits without padding; removeStaleTemporaries
    // accepts just this form, so the two must change together. With a 96-byte stem the name takes
    // at most 1 + 96 + 5 + 16 = 118 bytes.
    const quint64 token = QRandomGenerator::system()->generate64();
    return '.' + stem + kTemporaryInfix + QByteArray::number(token, 16);
}

// Removes the temporary files of our naming for this stem that no writer
// holds (a writer keeps its temporary file locked): those of saves that were
// killed before they finished.
void removeStaleTemporaries(const QByteArray &folder, const QByteArray &stem)
{
    const QByteArray prefix = '.' + stem + kTemporaryInfix;
    removeUnheldFiles(folder, [&prefix](const QByteArray &name) {
        if (!name.startsWith(prefix))
            return false;
        const QByteArray token = name.mid(prefix.size());
        if (token.isEmpty() || token.size() > 16)
            return false;
        bool hex = true;
        for (char c : token)
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        return hex;
    });
}

// Flushing the folder makes the rename itself last through a power loss. Errors are ignored, since
// the new content is already in place by then.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void AtomicFile::setTemporaryCreationFailsForTesting(bool fails)
{
    g_temporaryCreationFails = fails;
}

void AtomicFile::setWriteFailsAfterBytesForTesting(qint64 bytes)
{
    g_writeFailsAfterBytes = bytes;
}

void AtomicFile::setProcessEndsAfterBytesForTesting(qint64 bytes)
{
    g_processEndsAfterBytes = bytes;
}

void AtomicFile::setUnnamedTemporaryDisabledForTesting(bool disabled)
{
    g_unnamedDisabled = disabled;
}

QByteArray AtomicFile::temporaryStem(const QByteArray &fileName, int maxBytes)
{
    if (fileName.size() <= maxBytes)
        return fileName;
    // The byte at cut is the first one dropped. If a two-byte character fills bytes 95 and 96 and
    // maxBytes is 96, byte 96 is a continuation byte, so the cut moves to 95 and the character is
    // left out whole.
    int cut = std::max(0, maxBytes);
    // Never end inside a UTF-8 sequence: back off over continuation bytes
    // and the lead byte they belong to.
    while (cut > 0 && (uchar(fileName[cut]) & 0xC0) == 0x80)
        --cut;
    return fileName.left(cut);
}

bool AtomicFile::writeFile(const QString &path, const QByteArray &data, QString *error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("empty path"));
        return false;
    }
    // Made absolute by string, so that bytes carried in the name stay as they are.
    const QString targetPath = absolutePath(path);
    QByteArray target = fileSystemName(targetPath);

    struct stat st;
    bool existed = false;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Replace the file the link points to, never the link itself.
            char resolved[PATH_MAX];
            if (!::realpath(target.constData(), resolved)) {
                setError(error, QStringLiteral("dangling symbolic link"));
                return false;
            }
            // The temporary file must land in the real file's folder, so that the rename stays
            // within one file system. The second stat makes st describe that file for the owner
            // and mode copied later.
            target = QByteArray(resolved);
            if (::stat(target.constData(), &st) != 0) {
                setError(error, errnoText("stat", errno));
                return false;
            }
        }
        if (!S_ISREG(st.st_mode)) {
            setError(error, QStringLiteral("target is not a regular file"));
            return false;
        }
        existed = true;
    } else if (errno != ENOENT) {
        setError(error, errnoText("lstat", errno));
        return false;
    }

    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : QByteArray("/");
    // Keep the temporary name well below the file-name length limit, in bytes.
    const QByteArray stem = temporaryStem(target.mid(slash + 1));

    if (g_temporaryCreationFails.load()) {
        setError(error, QStringLiteral("cannot create a temporary file (test seam)"));
        return false;
    }

    removeStaleTemporaries(folder, stem);

    QByteArray temporary;   // empty while the temporary file has no name
    int fd = -1;
    int err = 0;
    if (!g_unnamedDisabled.load()) {
        // O_EXCL must not be added here: with O_TMPFILE it would forbid the later linkat.
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Unsupported here: a named temporary file instead.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            setError(error, errnoText("cannot create a temporary file", errno));
            return false;
        }
    }
    if (fd < 0) {
        for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
            temporary = folder + '/' + temporaryName(stem);
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0) {
                err = errno;
                if (err != EEXIST && err != EINTR)
                    break;
            }
        }
        if (fd < 0) {
            setError(error, errnoText("cannot create a temporary file", err));
            return false;
        }
    }
    // Held until the rename: a save that finds the file unlocked knows its writer is gone.
    ::flock(fd, LOCK_EX | LOCK_NB);

    // Callers build the text before the call, so errno is read before close and unlink can change
    // it. An empty name means that there is nothing to unlink.
    auto failAndRemove = [&](const QString &text) {
        if (fd >= 0)
            ::close(fd);
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        setError(error, text);
        return false;
    };

    if (existed) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            // Only possible with the rights to do so; a failure keeps our ownership.
            [[maybe_unused]] const int r = ::fchown(fd, st.st_uid, st.st_gid);
        }
        // The mode comes after the owner, because changing the owner can clear the set-user-ID and
        // set-group-ID bits. fchmod ignores the umask, so 0664 stays 0664.
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            return failAndRemove(errnoText("fchmod", errno));
    }
    if (!writeAll(fd, data.constData(), data.size(), &err))
        return failAndRemove(errnoText("write", err));
    // Flushed before the rename, or a crash could leave the target's name on a file whose data
    // never reached the disk.
    if (::fsync(fd) != 0)
        return failAndRemove(errnoText("fsync", errno));
    if (temporary.isEmpty()) {
        // The written file gets a claimed name only now, just before the rename.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        bool linked = false;
        for (int attempt = 0; attempt < 64 && !linked; ++attempt) {
            temporary = folder + '/' + temporaryName(stem);
            // /proc/self/fd/N is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the file
            // itself, and the descriptor must still be open. linkat never replaces an existing
            // name; EEXIST leads to a new token.
            linked = ::linkat(AT_FDCWD, self, AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) == 0;
            err = errno;
            if (!linked && err != EEXIST)
                break;
        }
        if (!linked) {
            // The last name tried is not ours and may belong to another file, so it is forgotten
            // before the cleanup would unlink it.
            temporary.clear();
            return failAndRemove(errnoText("cannot name the temporary file", err));
        }
    }
    const int closed = ::close(fd);
    // Set even when close fails, so that the cleanup does not close the number a second time.
    fd = -1;
    if (closed != 0)
        return failAndRemove(errnoText("close", errno));
    if (::rename(temporary.constData(), target.constData()) != 0)
        return failAndRemove(errnoText("rename", errno));
    syncFolder(folder);
    return true;
}

} // namespace imageio
