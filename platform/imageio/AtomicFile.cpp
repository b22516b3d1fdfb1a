#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imageio {

namespace {

std::atomic<bool> g_temporaryCreationFails{false};
std::atomic<qint64> g_writeFailsAfterBytes{-1};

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
    const qint64 limit = g_writeFailsAfterBytes.load();
    qint64 done = 0;
    while (done < size) {
        qint64 chunk = size - done;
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

bool AtomicFile::writeFile(const QString &path, const QByteArray &data, QString *error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("empty path"));
        return false;
    }
    QString targetPath = QFileInfo(path).absoluteFilePath();
    QByteArray target = QFile::encodeName(targetPath);

    struct stat st;
    bool existed = false;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Replace the file the link points to, never the link itself.
            const QString resolved = QFileInfo(targetPath).canonicalFilePath();
            if (resolved.isEmpty()) {
                setError(error, QStringLiteral("dangling symbolic link"));
                return false;
            }
            targetPath = resolved;
            target = QFile::encodeName(targetPath);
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

    const QFileInfo targetInfo(targetPath);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    // Keep the temporary name well below the file-name length limit.
    const QByteArray stem = QFile::encodeName(targetInfo.fileName().left(96));

    if (g_temporaryCreationFails.load()) {
        setError(error, QStringLiteral("cannot create a temporary file (test seam)"));
        return false;
    }

    QByteArray temporary;
    int fd = -1;
    int err = 0;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        const quint64 token = QRandomGenerator::system()->generate64();
        temporary = folder + '/' + '.' + stem + ".tmp-" + QByteArray::number(token, 16);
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

    auto failAndRemove = [&](const QString &text) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        setError(error, text);
        return false;
    };

    if (existed) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            // Only possible with the rights to do so; a failure keeps our ownership.
            [[maybe_unused]] const int r = ::fchown(fd, st.st_uid, st.st_gid);
        }
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            return failAndRemove(errnoText("fchmod", errno));
    }
    if (!writeAll(fd, data.constData(), data.size(), &err))
        return failAndRemove(errnoText("write", err));
    if (::fsync(fd) != 0)
        return failAndRemove(errnoText("fsync", errno));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return failAndRemove(errnoText("close", errno));
    if (::rename(temporary.constData(), target.constData()) != 0)
        return failAndRemove(errnoText("rename", errno));
    syncFolder(folder);
    return true;
}

} // namespace imageio
