#include "ImageSource.h"

#include "Codecs.h"

#include <QFile>

namespace imageio {

ImageSource::~ImageSource() = default;

std::optional<QByteArray> readFileLimited(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.isSequential())
        return std::nullopt;
    const qint64 size = file.size();
    if (size < 0 || size > limit)
        return std::nullopt;
    QByteArray data;
    data.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(data.data() + done, size - done);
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
