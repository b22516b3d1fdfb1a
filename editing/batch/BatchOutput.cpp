/*
 * Finds hidden temporary names, copies files in chunks and moves finished files onto free names. A
 * caller asks for a temporary path, fills it, then places it; when placing fails the temporary
 * file stays and is the caller's to remove. An existence test can be outdated at once, so the
 * exclusive create and the rename that refuses a taken target have the final say.
 */
#include "editing/batch/BatchOutput.h"

#include "foundation/ZBPathTools.h"
#include "platform/imageio/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BatchOutput {

namespace {

// An empty name yields the folder with its closing slash, which placeOnFreeName relies on for its
// directory URL.
QString join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// lstat does not follow links, so a dangling link still counts as a taken name.
bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

// The random part is 32 bits as eight hex digits: 0xbeef and "a.jpg" give
// ".vitrine-0000beef-a.jpg". Empty after 100 taken candidates.
QString temporaryPathFor(const QString &folder, const QString &outputName)
{
    for (int i = 0; i < 100; ++i) {
        const QString candidate = join(folder, QStringLiteral(".vitrine-%1-%2")
                                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                                   .arg(outputName));
        if (!exists(candidate))
            return candidate;
    }
    return QString();
}

int copyFile(const QString &from, const QString &to, const std::function<bool()> &cancelled)
{
    const int in = imageio::openRegularFile(QFile::encodeName(from));
    if (in < 0)
        return -1;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return -1;
    }
    // O_EXCL refuses an existing destination, and this early return skips the unlink below, so a
    // file made by someone else is not removed.
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    int result = 0;
    constexpr size_t kChunk = size_t(1) << 20;
    QByteArray buffer(qsizetype(kChunk), Qt::Uninitialized);
    for (;;) {
        if (cancelled && cancelled()) {
            result = -2;
            break;
        }
        const ssize_t n = ::read(in, buffer.data(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = -1;
            break;
        }
        if (n == 0)
            break;
        const char *p = buffer.constData();
        ssize_t left = n;
        // write may take less than asked: if 1000000 of 1048576 bytes go out, the next round sends
        // the other 48576.
        while (left > 0) {
            const ssize_t w = ::write(out, p, size_t(left));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                result = -1;
                break;
            }
            p += w;
            left -= w;
        }
        if (result != 0)
            break;
    }
    // Forces the data to disk so that late write errors still turn into a failure.
    if (result == 0 && ::fsync(out) != 0)
        result = -1;
    if (::close(out) != 0 && result == 0)
        result = -1;
    ::close(in);
    // Removes the partial file, or gives the copy the source's permission bits without setuid,
    // setgid and sticky.
    if (result != 0)
        ::unlink(QFile::encodeName(to).constData());
    else
        ::chmod(QFile::encodeName(to).constData(), st.st_mode & 0777);
    return result;
}

QString placeOnFreeName(const QString &temp, const QString &folder, const QString &name)
{
    return ZBPathTools::moveFileToWritableFilePathInDirectory(temp, QUrl::fromLocalFile(join(folder, QString())), name);
}

// The counter rises only past taken names and stays on the one used. With 1 and 2 taken it ends at
// 3; the next call finds 3 taken and moves on to 4.
QString placeOnNumberedName(const QString &temp, const QString &folder,
                            const std::function<QString(qint64)> &nameForNumber, qint64 *number)
{
    if (!number || !nameForNumber)
        return QString();
    for (int tries = 0; tries < 100000; ++tries) {
        const QString target = join(folder, nameForNumber(*number));
        if (ZBPathTools::renameNoReplace(temp, target))
            return target;
        if (!exists(target) || !exists(temp))
            return QString();   // failed for another reason than a taken name
        ++*number;
    }
    return QString();
}

// canonicalFilePath is empty for a folder that does not exist; then only trailing slashes go,
// "/a/b//" becoming "/a/b" and "/" staying.
QString canonicalFolder(const QString &folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    if (!c.isEmpty())
        return c;
    QString p = folder;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace BatchOutput
