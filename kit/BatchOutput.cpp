/*
 * Writes an output under no name, or a hidden one, and gives it its final name only at the end, by
 * a link or a rename. A PendingOutput opens its file on construction, is filled through write or
 * copyFrom, and is then placed by one of the placeOn methods, which flush it first. Names can also
 * be reserved beforehand as empty files with claimName; placeOnClaim replaces such a file, and
 * releaseClaim removes one that was not used. An output destroyed before it was placed takes its
 * hidden file with it.
 */
#include "kit/BatchOutput.h"
#include "foundation/ZBPathString.h"

#include "foundation/ZBPathTools.h"
#include "platform/OperationQueue.h"
#include "platform/imageio/AtomicFile.h"
#include "platform/imageio/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BatchOutput {

namespace {

QString join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool exists(const QString &path)
{
    // lstat does not follow links, so a symbolic link to nothing still counts as a taken name.
    struct stat st;
    return ::lstat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0;
}

} // namespace

namespace {

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool isOurHiddenName(const QByteArray &name)
{
    // ".vitrine-" + 8 hex digits + "-" + the output's name.
    static const QByteArray prefix(".vitrine-");
    // The 10 stands for eight digits, the dash and at least one character of the output's name.
    // This must stay in step with hiddenName, or leftovers would no longer be recognised.
    if (!name.startsWith(prefix) || name.size() < prefix.size() + 10 || name.at(prefix.size() + 8) != '-')
        return false;
    for (int i = 0; i < 8; ++i) {
        const char c = name.at(prefix.size() + i);
        // Lower case only, which is how QString::arg writes base 16 in hiddenName.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Removes the hidden outputs of our naming that no writer holds (a writer
// keeps its file locked until it is placed): those of runs that were killed.
// Once per folder and process: afterwards only this process writes them.
void removeStaleOutputs(const QString &folder)
{
    static std::mutex mutex;
    static QSet<QString> done;
    {
        std::lock_guard lock(mutex);
        if (done.contains(folder))
            return;
        // Marked under the mutex, so of several threads only one sweeps a folder; the sweep itself
        // runs after the lock is released and does not hold up the others. The key is the path as
        // given, so two spellings of one folder are swept separately.
        done.insert(folder);
    }
    imageio::removeUnheldFiles(ZBPathString::fileSystemRepresentation(folder), isOurHiddenName);
}

} // namespace

namespace {

bool isUntouchedClaim(const Claim &claim)
{
    // A claim is still ours only if the path leads to the same device and inode and the file is
    // regular and empty. Anything written to it, or put in its place, makes this false, and
    // callers then leave the file alone.
    struct stat st;
    return !claim.path.isEmpty() && ::lstat(ZBPathString::fileSystemRepresentation(claim.path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode) && st.st_size == 0 && quint64(st.st_dev) == claim.device &&
           quint64(st.st_ino) == claim.inode;
}

QString hiddenName(const QString &folder, const QString &outputName)
{
    return join(folder, QStringLiteral(".vitrine-%1-%2")
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                            .arg(outputName));
}

} // namespace

Claim claimName(const QString &folder, const QString &name)
{
    Claim claim;
    // Joining an empty name gives the folder with a slash at its end.
    claim.path = ZBPathTools::claimWritableFilePathInDirectory(ZBPathString::fileURLWithPath(join(folder, QString())), name);
    struct stat st;
    if (claim.path.isEmpty() || ::lstat(ZBPathString::fileSystemRepresentation(claim.path).constData(), &st) != 0)
        return Claim();
    // The identity is recorded now, since the path alone could not tell later whether another file
    // has taken the claim's place.
    claim.device = quint64(st.st_dev);
    claim.inode = quint64(st.st_ino);
    return claim;
}

std::vector<Claim> claimNames(qsizetype count, const QString &folder, const std::function<QString(qsizetype)> &nameAt,
                              const Operation *operation)
{
    // The result has one entry per index even after a cancel: the remaining claims stay empty, and
    // releaseClaim ignores those. Names are claimed in index order, so earlier items get first
    // choice.
    std::vector<Claim> claims(size_t(std::max<qsizetype>(0, count)));
    for (qsizetype i = 0; i < count && !(operation && operation->isCancelled()); ++i)
        claims[size_t(i)] = claimName(folder, nameAt(i));
    return claims;
}

void releaseClaim(const Claim &claim)
{
    // After a successful placeOnClaim the path holds the output's inode, not the claim's, so
    // releasing the claim then does nothing.
    if (isUntouchedClaim(claim))
        ::unlink(ZBPathString::fileSystemRepresentation(claim.path).constData());
}

QString PendingOutput::placeOnClaim(const Claim &claim)
{
    if (!finishWriting())
        return QString();
    if (!isUntouchedClaim(claim)) {
        m_error = QStringLiteral("the name claimed for the file was taken meanwhile");
        return QString();
    }
    // The whole file gets a hidden name for the instant before it replaces
    // the empty claim (a leftover of a kill just then goes with the next run).
    QString named = m_named;
    if (named.isEmpty()) {
        for (int i = 0; i < 100 && named.isEmpty(); ++i) {
            const QString candidate = hiddenName(m_folder, ZBPathString::lastPathComponent(claim.path));
            // An unnamed file cannot be renamed, so it is linked to a hidden name first. Only a
            // name collision is worth another random name; any other error ends the loop with
            // errno kept for the message.
            if (ZBPathTools::linkDescriptorNoReplace(m_fd, candidate))
                named = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (named.isEmpty()) {
            m_error = errnoText(errno);
            return QString();
        }
    }
    // rename replaces the claim in one step, so the path holds either the empty claim or the whole
    // output, with no moment in which the name is free.
    if (::rename(ZBPathString::fileSystemRepresentation(named).constData(), ZBPathString::fileSystemRepresentation(claim.path).constData()) != 0) {
        m_error = errnoText(errno);
        // A link made just above is unknown to the destructor and must be removed here; a file
        // opened under m_named is left to the destructor.
        if (named != m_named)
            ::unlink(ZBPathString::fileSystemRepresentation(named).constData());
        return QString();
    }
    m_placed = true;
    return claim.path;
}

PendingOutput::PendingOutput(const QString &folder, const QString &outputName) : m_folder(folder)
{
    removeStaleOutputs(folder);
    // O_TMPFILE creates a file without a directory entry, which the kernel discards on close if it
    // was not linked, so even a killed run leaves nothing behind.
    m_fd = ::open(ZBPathString::fileSystemRepresentation(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        return;
    // Saved at once, because later calls may change errno. The three values tested next are those
    // that can mean unnamed files are not supported; others, such as a missing folder, are
    // reported directly.
    int err = errno;
    // No unnamed files on this file system: a hidden name, locked while written.
    if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) {
        for (int i = 0; i < 100 && m_fd < 0; ++i) {
            m_named = hiddenName(folder, outputName);
            m_fd = ::open(ZBPathString::fileSystemRepresentation(m_named).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          0666);
            err = errno;
            if (m_fd < 0 && err != EEXIST)
                break;
        }
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            return;
        }
        // Cleared so that the destructor does not unlink a name this object failed to create.
        m_named.clear();
    }
    m_error = errnoText(err);
}

PendingOutput::~PendingOutput()
{
    // Closing also gives up the lock on a hidden file and frees an unnamed one that was not
    // placed.
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_placed && !m_named.isEmpty())
        ::unlink(ZBPathString::fileSystemRepresentation(m_named).constData());
}

bool PendingOutput::write(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && m_fd >= 0) {
        // One call may write fewer bytes than asked, so the loop advances by what was taken. Each
        // request is capped at 1 GiB.
        const ssize_t w = ::write(m_fd, p, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            m_error = errnoText(errno);
            return false;
        }
        p += w;
        left -= w;
    }
    // Empty input succeeds as long as the file is open; without a descriptor the loop is skipped
    // and the result is false.
    return m_fd >= 0;
}

BatchResult PendingOutput::copyFrom(const QString &from, const std::function<bool()> &cancelled)
{
    if (m_fd < 0)
        return BatchResultFailed;
    const int in = imageio::openRegularFile(ZBPathString::fileSystemRepresentation(from));
    if (in < 0) {
        m_error = errnoText(errno);
        return BatchResultFailed;
    }
    struct stat st;
    if (::fstat(in, &st) != 0) {
        m_error = errnoText(errno);
        ::close(in);
        return BatchResultFailed;
    }
    BatchResult result = BatchResultDone;
    constexpr size_t kChunk = size_t(1) << 20;
    QByteArray buffer(qsizetype(kChunk), Qt::Uninitialized);
    for (;;) {
        // Asked before each chunk of up to 1 MiB, so a cancel takes effect after at most one more
        // read and write.
        if (cancelled && cancelled()) {
            result = BatchResultCancelled;
            break;
        }
        const ssize_t n = ::read(in, buffer.data(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errnoText(errno);
            result = BatchResultFailed;
            break;
        }
        if (n == 0)
            break;
        // fromRawData wraps the buffer without copying; this holds because write is done with the
        // bytes before the next read overwrites them.
        if (!write(QByteArray::fromRawData(buffer.constData(), qsizetype(n)))) {
            result = BatchResultFailed;
            break;
        }
    }
    ::close(in);
    // Only a complete copy takes over the source's permissions. The mask leaves out the
    // set-user-ID, set-group-ID and sticky bits, and fchmod, unlike open, is not narrowed by the
    // umask.
    if (result == 0)
        ::fchmod(m_fd, st.st_mode & 0777);
    return result;
}

bool PendingOutput::finishWriting()
{
    if (m_fd < 0)
        return false;
    // Flushed before placing, so that the final name is not given to data that has yet to reach
    // the disk.
    if (::fsync(m_fd) != 0) {
        m_error = errnoText(errno);
        return false;
    }
    return true;
}

bool PendingOutput::placeAt(const QString &target)
{
    // Both ways refuse to replace an existing file and leave the reason in errno, which
    // placeOnNumberedName reads straight after.
    if (m_named.isEmpty())
        return ZBPathTools::linkDescriptorNoReplace(m_fd, target);
    return ZBPathTools::renameNoReplace(m_named, target);
}

QString PendingOutput::placeOnFreeName(const QString &name)
{
    if (!finishWriting())
        return QString();
    const QString placed =
        m_named.isEmpty()
            ? ZBPathTools::linkDescriptorToWritableFilePathInDirectory(m_fd, ZBPathString::fileURLWithPath(join(m_folder, QString())),
                                                                       name)
            : ZBPathTools::moveFileToWritableFilePathInDirectory(m_named, ZBPathString::fileURLWithPath(join(m_folder, QString())),
                                                                 name);
    if (placed.isEmpty())
        m_error = errnoText(errno);
    m_placed = !placed.isEmpty();
    return placed;
}

QString PendingOutput::placeOnNumberedName(const std::function<QString(qint64)> &nameForNumber, qint64 *number)
{
    if (!number || !nameForNumber || !finishWriting())
        return QString();
    for (int tries = 0; tries < 100000; ++tries) {
        // number is both input and output: starting at 3 with 3 and 4 taken, the file lands on 5
        // and *number is left at 5, the number used and not the next free one.
        const QString target = join(m_folder, nameForNumber(*number));
        if (placeAt(target)) {
            m_placed = true;
            return target;
        }
        // Kept before exists is called, since its lstat can overwrite errno. Counting on is only
        // right when something really stands at the target.
        const int err = errno;
        if (err != EEXIST || !exists(target)) {
            m_error = errnoText(err);
            return QString();   // failed for another reason than a taken name
        }
        ++*number;
    }
    return QString();
}

QString canonicalFolder(const QString &folder)
{
    const QString resolved = ZBPathTools::resolvedPath(folder);
    if (!resolved.isEmpty())
        return resolved;
    // For a folder that cannot be resolved only trailing slashes are removed, so "/a//" becomes
    // "/a"; the size check keeps the root "/" whole.
    QString p = folder;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace BatchOutput
