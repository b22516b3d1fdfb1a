/*
 * Finds corpus files, decodes them and compares the pixels with a reference or with a second
 * decode. Buffers are handled as rows of four-byte pixels in R, G, B, A order with premultiplied
 * alpha, and the comparisons rely on both sides having that layout. The check functions do not
 * assert: they return an empty string for success and otherwise a short reason, so the caller
 * decides how to report it. Corpus files are named relative to the corpus root, and corpusFiles()
 * yields names that corpusPath() accepts again.
 */
#include "DecodeReference.h"

#include "platform/imageio/PixelOps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace decodetest {

QString corpusPath(const QString &relative)
{
    return QStringLiteral(VITRINE_CORPUS_DIR) + QLatin1Char('/') + relative;
}

bool corpusAvailable()
{
    return QDir(QStringLiteral(VITRINE_CORPUS_DIR)).exists();
}

// An unreadable file and an empty one both give an empty array, so checkDecodes() reports either
// as "unreadable".
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

std::shared_ptr<imageio::ImageSource> openCorpus(const QString &relative)
{
    return imageio::ImageSource::createWithPath(corpusPath(relative));
}

QStringList corpusFiles(const QString &folder, const QStringList &patterns, bool recursive)
{
    QStringList result;
    const QDir root(QStringLiteral(VITRINE_CORPUS_DIR));
    QDirIterator it(corpusPath(folder), patterns, QDir::Files,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        result.append(root.relativeFilePath(it.next()));
    // Directory order differs between file systems; sorting keeps runs repeatable.
    std::sort(result.begin(), result.end());
    return result;
}

imageio::PixelBuffer referenceImage(const QString &path)
{
    QImage image(path);
    if (image.isNull())
        return {};
    // This format fixes the byte order in memory as R, G, B, A on any machine, with straight
    // alpha. Premultiplying follows row by row below: red 200 at alpha 128 becomes about 100.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    imageio::PixelBuffer buffer = imageio::PixelBuffer::allocate(image.width(), image.height());
    if (buffer.isNull())
        return buffer;
    for (int y = 0; y < image.height(); ++y) {
        // Copies the buffer's row length, so that must not exceed Qt's scan line, which is width *
        // 4 bytes in this format.
        std::memcpy(buffer.row(y), image.constScanLine(y), buffer.bytesPerRow());
        imageio::premultiplyRow(buffer.row(y), buffer.width);
    }
    return buffer;
}

// The -1 for buffers that cannot be compared is unequal to 0, so an exact test with != 0 catches
// it too. A caller testing against an upper limit has to rule out negative results first.
int maxChannelDifference(const imageio::PixelBuffer &a, const imageio::PixelBuffer &b)
{
    if (a.isNull() || b.isNull() || a.width != b.width || a.height != b.height)
        return -1;
    int worst = 0;
    for (int y = 0; y < a.height; ++y) {
        const uint8_t *p = a.row(y);
        const uint8_t *q = b.row(y);
        for (size_t i = 0; i < a.bytesPerRow(); ++i)
            worst = std::max(worst, std::abs(int(p[i]) - int(q[i])));
    }
    return worst;
}

// Scans rows from the top and pixels from the left, and stops at the first channel that is off by
// more than the tolerance. With tolerance 2, 10 against 12 passes and 10 against 13 is reported.
// The message gives all four channels of that pixel, not just the one that failed.
QString firstDifference(const imageio::PixelBuffer &actual, const imageio::PixelBuffer &expected, int tolerance)
{
    if (actual.isNull() || expected.isNull() || actual.width != expected.width || actual.height != expected.height)
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width).arg(actual.height).arg(expected.width).arg(expected.height);
    for (int y = 0; y < actual.height; ++y) {
        const uint8_t *p = actual.row(y);
        const uint8_t *q = expected.row(y);
        for (int x = 0; x < actual.width; ++x) {
            const uint8_t *a = p + 4 * x;
            const uint8_t *b = q + 4 * x;
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(a[c]) - int(b[c])) > tolerance)
                    return QStringLiteral("(%1, %2): %3 %4 %5 %6, expected %7 %8 %9 %10")
                        .arg(x).arg(y).arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]).arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
            }
        }
    }
    return {};
}

double meanChannelDifference(const imageio::PixelBuffer &a, const imageio::PixelBuffer &b)
{
    if (a.isNull() || b.isNull() || a.width != b.width || a.height != b.height)
        return -1;
    double total = 0;
    for (int y = 0; y < a.height; ++y) {
        const uint8_t *p = a.row(y);
        const uint8_t *q = b.row(y);
        for (size_t i = 0; i < a.bytesPerRow(); ++i)
            total += std::abs(int(p[i]) - int(q[i]));
    }
    // Alpha counts like the colours: in a buffer of two pixels, 8 bytes, a single channel off by 4
    // gives 0.5.
    return total / double(a.byteCount());
}

QString checkDecodes(const Opener &open, const QString &relative)
{
    const QByteArray data = readFile(corpusPath(relative));
    if (data.isEmpty())
        return QStringLiteral("unreadable");
    std::shared_ptr<imageio::ImageSource> source = open(data);
    if (!source)
        return QStringLiteral("not opened");
    if (source->count() < 1)
        return QStringLiteral("no images");
    const QVariantMap p = source->propertiesAtIndex(0);
    // A property that is missing reads as 0 and so surfaces below as a size mismatch.
    const int width = p.value(imageio::key::PixelWidth).toInt();
    const int height = p.value(imageio::key::PixelHeight).toInt();
    std::optional<imageio::PixelBuffer> full = source->createImageAtIndex(0);
    if (!full || full->isNull())
        return QStringLiteral("full decode failed");
    if (full->width != width || full->height != height)
        return QStringLiteral("full decode is %1x%2, properties say %3x%4")
            .arg(full->width).arg(full->height).arg(width).arg(height);
    std::optional<imageio::PixelBuffer> thumb = source->createThumbnailAtIndex(0, 256);
    if (!thumb || thumb->isNull())
        return QStringLiteral("thumbnail failed");
    // The expected size is worked out from the properties with fitSize(), so the thumbnail must
    // round exactly as fitSize() does; one pixel off is a failure.
    const QSize expected = imageio::fitSize(width, height, 256);
    if (thumb->width != expected.width() || thumb->height != expected.height())
        return QStringLiteral("thumbnail is %1x%2, expected %3x%4")
            .arg(thumb->width).arg(thumb->height).arg(expected.width()).arg(expected.height());
    return {};
}

// Walks the output and looks up the stored pixel for each position, so no output pixel is left
// unset. Example for orientation 6: a stored 4x2 image gives a 2x4 result. Display (0, 0) reads
// stored (0, 1), the bottom left, and display (1, 0) reads stored (0, 0), so the picture turns
// clockwise.
imageio::PixelBuffer applyOrientation(const imageio::PixelBuffer &stored, int orientation)
{
    if (stored.isNull())
        return {};
    // Orientations 5 to 8 exchange the axes, so width and height trade places.
    const bool swap = orientation >= 5 && orientation <= 8;
    const int w = swap ? stored.height : stored.width;
    const int h = swap ? stored.width : stored.height;
    imageio::PixelBuffer out = imageio::PixelBuffer::allocate(w, h);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The stored pixel shown at display position (x, y).
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2: sx = stored.width - 1 - x; break;
            case 3: sx = stored.width - 1 - x; sy = stored.height - 1 - y; break;
            case 4: sy = stored.height - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = stored.height - 1 - x; break;
            case 7: sx = stored.width - 1 - y; sy = stored.height - 1 - x; break;
            case 8: sx = stored.width - 1 - y; sy = x; break;
            // Orientation 1, and any value outside 1 to 8, copies the pixels unchanged.
            default: break;
            }
            std::memcpy(out.row(y) + 4 * x, stored.row(sy) + 4 * sx, 4);
        }
    }
    return out;
}

QString checkParallelDecodes(const std::shared_ptr<imageio::ImageSource> &source, int threads)
{
    if (!source)
        return QStringLiteral("no source");
    // The references are decoded before any worker starts, and the workers only read them.
    const std::optional<imageio::PixelBuffer> full = source->createImageAtIndex(0);
    const std::optional<imageio::PixelBuffer> reduced = source->createThumbnailAtIndex(0, 64);
    if (!full || !reduced)
        return QStringLiteral("single-threaded decode failed");
    // One slot per thread, sized up front: no two threads write the same string and the vector
    // never reallocates, so no lock is needed.
    std::vector<QString> results(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The index t is captured by value because the loop changes it while earlier workers run;
        // the rest is by reference and stays alive until the joins below.
        workers.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                const auto a = source->createImageAtIndex(0);
                const auto b = source->createThumbnailAtIndex(0, 64);
                if (!a || maxChannelDifference(*a, *full) != 0)
                    results[size_t(t)] = QStringLiteral("full decode differs");
                else if (!b || maxChannelDifference(*b, *reduced) != 0)
                    results[size_t(t)] = QStringLiteral("reduced decode differs");
            }
        });
    }
    // Joining comes before reading the results, and a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread &w : workers)
        w.join();
    for (const QString &r : results)
        if (!r.isEmpty())
            return r;
    return {};
}

int runFuzzEntry(int (*entry)(const uint8_t *, size_t), bool (*sniff)(const QByteArray &),
                 const QStringList &folders)
{
    int runs = 0;
    for (const QString &folder : folders) {
        for (const QString &file : corpusFiles(folder, {QStringLiteral("*")})) {
            const QByteArray data = readFile(corpusPath(file));
            // The sniffer sees at most the first 64 bytes; left() returns the whole array when the
            // file is shorter.
            if (!sniff(data.left(64)))
                continue;
            entry(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
            // Integer division: a file of 101 bytes is run again with its first 50.
            entry(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()) / 2);
            // Counts accepted files, not calls, so two entry calls add one. A result of 0 tells
            // the caller that nothing was exercised.
            ++runs;
        }
    }
    return runs;
}

} // namespace decodetest
