/*
 * Turns a path or a block of bytes into an image source chosen by content. The path route reads
 * the whole file into memory and then joins the data route, so an opener works on a byte array
 * either way. A fixed table pairs sniffers with openers; the first sniffer to accept the head
 * decides, and its opener's result is returned even when it is null.
 */
#include "ImageSource.h"

#include "Codecs.h"

#include "FileSystemName.h"
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imageio {

ImageSource::~ImageSource() = default;

std::optional<QByteArray> readFileLimited(const QString &path, qint64 limit)
{
    // Only regular files: a pipe or device has no size to read to, and
    // opening one must not wait for a writer.
    const int fd = openRegularFile(fileSystemName(path));
    if (fd < 0)
        return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    const qint64 size = st.st_size;
    if (size < 0 || size > limit)
        return std::nullopt;
    QByteArray data;
    data.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        // One call asks for at most 1 GiB; a short read just advances done and the loop asks
        // again.
        const ssize_t n = ::read(fd, data.data() + done, size_t(std::min<qint64>(size - done, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or a real error leaves done below size, so a file that shrank is refused
        // rather than returned with unset bytes at its end.
        if (n <= 0)
            break;
        done += n;
    }
    if (done != size)
        return std::nullopt;
    // A file that grew while being read is read to the size first seen.
    return data;
}

std::shared_ptr<ImageSource> ImageSource::createWithPath(const QString &path)
{
    const std::optional<QByteArray> data = readFileLimited(path);
    if (!data)
        return nullptr;
    return createWithData(*data);
}

std::shared_ptr<ImageSource> ImageSource::createWithData(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    // Sniffers get at most 64 bytes and may get fewer, so they must check the length themselves.
    const QByteArray head = data.left(64);
    struct Format {
        bool (*sniff)(const QByteArray &);
        std::shared_ptr<ImageSource> (*open)(const QByteArray &);
    };
    static const Format formats[] = {
        {sniffJpeg, openJpeg}, {sniffPng, openPng},   {sniffGif, openGif},
        {sniffTiff, openTiff}, {sniffBmp, openBmp},   {sniffJp2, openJp2},
        {sniffIco, openIco},   {sniffWebp, openWebp}, {sniffWbmp, openWbmp},
    };
    for (const Format &format : formats) {
        if (format.sniff(head))
            return format.open(data);
    }
    return nullptr;
}

} // namespace imageio
