// Hostile files through the loader: every corrupt file of the image corpus
// and small generated "bombs" (a few hundred bytes declaring a huge image, for
// each format), each opened in its own child process at every scale type.
// Prints each file's peak resident memory above the child's start and its
// time, flags those above 300 MB or 1 s, and checks that a valid
// 16000 x 16000 image still opens. Usage: bomb_bench [CORPUS_DIR]
// (default /work/shared/corpus or $VITRINE_CORPUS); generated files go to
// $VITRINE_BENCH_DATA/bombs (default ./bench-data/bombs).
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/imageio/ImageDestination.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr double kMemoryGoalMb = 300;
constexpr double kTimeGoalMs = 1000;

void le16(QByteArray &b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void le32(QByteArray &b, quint32 v)
{
    le16(b, int(v & 0xffff));
    le16(b, int(v >> 16));
}
void be32(QByteArray &b, quint32 v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.append(char((v >> s) & 0xff));
}

int writeToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// One GIF: the canvas, one frame of width x height with the given pixels.
QByteArray gif(int canvas, int left, int top, int width, int height, const std::vector<GifPixelType> &pixels)
{
    QByteArray out;
    int error = 0;
    GifFileType *g = EGifOpen(&out, writeToArray, &error);
    GifColorType colors[2] = {{0, 0, 0}, {255, 0, 0}};
    ColorMapObject *map = GifMakeMapObject(2, colors);
    EGifSetGifVersion(g, true);
    EGifPutScreenDesc(g, canvas, canvas, 1, 0, map);
    EGifPutImageDesc(g, left, top, width, height, false, nullptr);
    std::vector<GifPixelType> row(pixels);
    for (int y = 0; y < height; ++y)
        EGifPutLine(g, row.data() + size_t(y) * width, width);
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return out;
}

QByteArray riffWebp(const QByteArray &fourcc, const QByteArray &payload)
{
    QByteArray chunk = fourcc;
    le32(chunk, quint32(payload.size()));
    chunk += payload;
    if (payload.size() & 1)
        chunk.append('\0');
    QByteArray file("RIFF");
    le32(file, quint32(chunk.size() + 4));
    return file + "WEBP" + chunk;
}

QByteArray tiff(int compression, quint32 stripOffset, quint32 stripBytes, const QByteArray &tail)
{
    QByteArray b("II*\0", 4);
    le32(b, 8);
    const quint32 entries[][3] = {
        {256, 4, 16000}, {257, 4, 16000}, {258, 3, 8}, {259, 3, quint32(compression)}, {262, 3, 1},
        {273, 4, stripOffset}, {277, 3, 1}, {278, 4, 16000}, {279, 4, stripBytes},
    };
    le16(b, int(std::size(entries)));
    for (const auto &e : entries) {
        le16(b, int(e[0]));
        le16(b, int(e[1]));
        le32(b, 1);
        if (e[1] == 3) {
            le16(b, int(e[2]));
            le16(b, 0);
        } else {
            le32(b, e[2]);
        }
    }
    le32(b, 0);
    return b + tail;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray c;
    be32(c, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    c += body;
    be32(c, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return c;
}

QByteArray png()
{
    QByteArray ihdr;
    be32(ihdr, 16000);
    be32(ihdr, 16000);
    ihdr.append("\x08\x06\x00\x00\x00", 5);   // 8-bit RGBA
    // A few rows' worth of zlib data.
    QByteArray raw(64000 * 2 + 2, '\0');
    QByteArray z(int(compressBound(uLong(raw.size()))), '\0');
    uLongf zlen = uLongf(z.size());
    compress(reinterpret_cast<Bytef *>(z.data()), &zlen, reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
    z.resize(int(zlen));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", z) + pngChunk("IEND", {});
}

// A real small JPEG whose frame header is changed to declare 16000 x 16000.
QByteArray jpeg(bool progressive)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray out;
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPEG", 80);
    }
    const QByteArray marker = progressive ? QByteArray("\xff\xc2", 2) : QByteArray("\xff\xc0", 2);
    int at = out.indexOf(QByteArray("\xff\xc0", 2));
    if (at < 0)
        return {};
    out[at + 1] = marker[1];
    out[at + 5] = char(16000 >> 8);
    out[at + 6] = char(16000 & 0xff);
    out[at + 7] = char(16000 >> 8);
    out[at + 8] = char(16000 & 0xff);
    return out;
}

QByteArray bmp()
{
    QByteArray b("BM");
    le32(b, 54 + 16);
    le32(b, 0);
    le32(b, 54);
    le32(b, 40);
    le32(b, 16000);
    le32(b, 16000);
    le16(b, 1);
    le16(b, 24);
    le32(b, 0);
    le32(b, 0);
    le32(b, 2835);
    le32(b, 2835);
    le32(b, 0);
    le32(b, 0);
    return b + QByteArray(16, '\x7f');
}

QByteArray wbmp()
{
    // Type 0, fixed header 0, width and height as multi-byte integers.
    QByteArray b("\x00\x00", 2);
    for (int i = 0; i < 2; ++i)
        b.append("\x82\xfd\x00", 3);   // 16000
    return b + QByteArray(32, '\xff');
}

struct Bomb {
    const char *name;
    QByteArray data;
};

std::vector<Bomb> bombs()
{
    std::vector<GifPixelType> one{1};
    QByteArray bigFrame = gif(16000, 0, 0, 3, 1, {1, 0, 1});
    const int at = bigFrame.indexOf(',', 13 + 6);
    for (int k : {5, 7}) {
        bigFrame[at + k] = char(16000 & 0xff);
        bigFrame[at + k + 1] = char(16000 >> 8);
    }
    QByteArray vp8l;
    vp8l.append(char(0x2f));
    le32(vp8l, quint32(15999) | (quint32(15999) << 14));
    vp8l.append(QByteArray(8, '\0'));
    return {
        {"gif-canvas-16383.gif", gif(16383, 9000, 9000, 1, 1, one)},
        {"gif-frame-16000-little-data.gif", bigFrame},
        {"webp-lossless-16000.webp", riffWebp("VP8L", vp8l)},
        {"tiff-strip-outside.tif", tiff(1, 4096, 256000000, {})},
        {"tiff-deflate-tiny.tif", tiff(8, 122, 10, QByteArray("\x78\x9c\x63\x60\x18\x05\x00\x00\x00\x00", 10))},
        {"png-16000-few-rows.png", png()},
        {"jpeg-baseline-16000.jpg", jpeg(false)},
        {"jpeg-progressive-16000.jpg", jpeg(true)},
        {"bmp-16000.bmp", bmp()},
        {"wbmp-16000.wbmp", wbmp()},
    };
}

struct Outcome {
    double peakMb = 0;
    double ms = 0;
    int shown = 0;       // scale types that gave an image
    bool crashed = false;
    bool timedOut = false;
};

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

Outcome run(ZBPhotoLoader *loader, const QString &file)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const long parentKb = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(20);
        // The peak is measured from the child's own start.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const long baseKb = statusKb("VmRSS:");
        struct {
            int shown;
            long peakKb;
        } report{0, 0};
        int &shown = report.shown;
        const ZBPathString path(file);
        if (const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr)) {
            for (ImageScaleType t = ImageScaleTypeFullSize; t <= ImageScaleTypeLast; ++t) {
                ImageScaleType e = 0;
                if (loader->loadImage(path, t, info, nullptr, &e))
                    ++shown;
            }
        }
        report.peakKb = statusKb("VmHWM:") - baseKb;
        (void)!write(fds[1], &report, sizeof report);
        _exit(0);
    }
    close(fds[1]);
    Outcome o;
    struct {
        int shown;
        long peakKb;
    } report{0, -1};
    (void)!read(fds[0], &report, sizeof report);
    o.shown = report.shown;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    o.ms = clock.nsecsElapsed() / 1e6;
    // A child that did not report (killed, crashed): its peak from the kernel, above the parent's size.
    o.peakMb = (report.peakKb >= 0 ? report.peakKb : std::max(0L, usage.ru_maxrss - parentKb)) / 1024.0;
    o.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    o.crashed = !o.timedOut && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : qEnvironmentVariable("VITRINE_CORPUS", QStringLiteral("/work/shared/corpus"));
    const QString dataDir = qEnvironmentVariable("VITRINE_BENCH_DATA", QStringLiteral("bench-data")) + QStringLiteral("/bombs");
    QDir().mkpath(dataDir);

    PublicObject *registry = PublicObject::getPublicObject();
    ZBPhotoLoader *loader = registry->photoLoader();
    loader->setSizeForCheckLargeFitin(QSizeF(1920, 1080));

    QStringList files;
    for (const Bomb &b : bombs()) {
        const QString path = dataDir + QLatin1Char('/') + QLatin1String(b.name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(b.data);
        files.append(path);
    }
    const int generated = int(files.size());
    QDirIterator it(corpus + QStringLiteral("/corrupt"), QDir::Files, QDirIterator::Subdirectories);
    QStringList corrupt;
    while (it.hasNext())
        corrupt.append(it.next());
    corrupt.sort();
    files += corrupt;

    std::printf("%-60s %8s %9s %6s\n", "file (flagged or generated)", "peak MB", "ms", "shown");
    double worstMb = 0, worstMs = 0, sumMb = 0;
    QString worstMbFile, worstMsFile;
    int over = 0, crashes = 0;
    for (int i = 0; i < files.size(); ++i) {
        const Outcome o = run(loader, files[i]);
        const bool flagged = o.peakMb > kMemoryGoalMb || o.ms > kTimeGoalMs || o.crashed || o.timedOut;
        over += flagged ? 1 : 0;
        crashes += o.crashed ? 1 : 0;
        sumMb += o.peakMb;
        if (o.peakMb > worstMb) {
            worstMb = o.peakMb;
            worstMbFile = files[i];
        }
        if (o.ms > worstMs) {
            worstMs = o.ms;
            worstMsFile = files[i];
        }
        if (flagged || i < generated) {
            QString name = files[i];
            name.remove(0, std::max<qsizetype>(0, name.size() - 60));
            std::printf("%-60s %8.1f %9.1f %6d%s%s%s\n", qPrintable(name), o.peakMb, o.ms, o.shown,
                        flagged ? "  <-- over" : "", o.crashed ? " CRASH" : "", o.timedOut ? " TIMEOUT" : "");
        }
    }
    std::printf("\n%d files (%d generated), %d over %.0f MB or %.0f ms, %d crashes\n", int(files.size()),
                generated, over, kMemoryGoalMb, kTimeGoalMs, crashes);
    std::printf("worst peak %.1f MB (%s), worst time %.1f ms (%s), mean peak %.1f MB\n", worstMb,
                qPrintable(QFileInfo(worstMbFile).fileName()), worstMs, qPrintable(QFileInfo(worstMsFile).fileName()),
                files.isEmpty() ? 0.0 : sumMb / files.size());

    // A valid 16000 x 16000 image still opens (its full size costs its size).
    const QString big = dataDir + QStringLiteral("/valid-16000.png");
    if (!QFile::exists(big)) {
        imageio::WriteRequest r;
        r.pixels = imageio::PixelBuffer::allocate(16000, 16000);
        for (int y = 0; y < 16000; ++y)
            std::memset(r.pixels.row(y), (y * 255 / 16000), r.pixels.bytesPerRow());
        imageio::ImageDestination::writeImage(big, QStringLiteral("image/png"), r);
    }
    const Outcome valid = run(loader, big);
    std::printf("valid 16000x16000 PNG: %d of 11 scale types shown, peak %.1f MB, %.1f ms%s\n", valid.shown,
                valid.peakMb, valid.ms, valid.crashed ? " CRASH" : "");
    return 0;
}
