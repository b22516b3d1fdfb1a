// Decodes generated photographs at the loader's scale types and prints, for
// each, the median time and the peak memory of the decode, beside the bare
// codec call (libjpeg-turbo at the DCT scale the loader decodes at, reading
// the file and writing RGBA into fresh memory as the loader does; libpng)
// measured in the same run. Where a fit type's size is no DCT scale, the
// loader also reduces the decoded rows to it: that work is the loader's own. The loader and the bare codec take turns (loader first, then bare
// first) in one child process, and each row reports the median of the
// pair-by-pair ratios with their spread (10th to 90th percentile), so that a
// busy machine slows both sides of a pair alike. The peak resident memory of
// the loader's decode is taken in a child of its own. Files are generated
// once into $VITRINE_BENCH_DATA (default: ./bench-data).
//
//   ./bench/loader_bench [pairs, default 11] [jpeg]
//   ./bench/loader_bench --profile <file> <type> <runs> [bare]   (one row, for perf)
#include "foundation/PublicObject.h"
#include "foundation/ZBDecodeShare.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/imageio/ImageDestination.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

QString g_dir;

QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 80, 160));
    g.setColorAt(1, QColor(220, 170, 60));
    p.fillRect(img.rect(), g);
    QRandomGenerator rng(7);
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), 150, 230, 160));
        p.setPen(Qt::NoPen);
        const int r = 20 + rng.bounded(w / 12);
        p.drawEllipse(QPoint(rng.bounded(w), rng.bounded(h)), r, r);
    }
    return img;
}

QString ensure(const QString &name, const std::function<void(const QString &)> &make)
{
    const QString path = g_dir + QLatin1Char('/') + name;
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "generating %s\n", qPrintable(name));
        make(path);
    }
    return path;
}

void writeGif(const QString &path, int w, int h, int frames)
{
    int err = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &err);
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = {GifByteType(i), GifByteType(255 - i), GifByteType((i * 7) & 255)};
    ColorMapObject *map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(gif, w, h, 8, 0, map);
    std::vector<GifPixelType> line(w);
    for (int f = 0; f < frames; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = 8;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                line[x] = GifPixelType((x / 8 + y / 8 + f * 3) & 255);
            EGifPutLine(gif, line.data(), w);
        }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &err);
}

// Bare libjpeg-turbo doing the loader's job at 1/denom: the file read, its
// header, the decode to RGBA into a frame of fresh memory. (The loader hands
// each decode's frame to its caller, who keeps it, so it never writes into the
// warm pages of the previous one; a bare decode whose frame is freed and taken
// again in a loop would.)
void bareJpeg(const QString &file, unsigned denom)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), data.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = denom;
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t bytes = size_t(cinfo.output_width) * 4 * cinfo.output_height;
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    unsigned char *buf = static_cast<unsigned char *>(block);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buf + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    munmap(block, bytes);
}

// The DCT scale libjpeg-turbo decodes at for a result of this size: the
// smallest whose output still covers it (the loader reduces from there).
unsigned bareDenom(QSize raw, QSize decoded)
{
    unsigned denom = 1;
    while (denom < 8 && int(raw.width() / (denom * 2)) >= decoded.width())
        denom *= 2;
    return denom;
}

void barePng(const QString &path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, QFile::encodeName(path).constData());
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> buf(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr);
    png_image_free(&image);
}

struct Result {
    double medianMs = 0;
    long peakKb = 0;
};

long readHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

long readRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Runs work in a child process and returns what it computed (a plain struct).
template <class R>
R inChild(const std::function<R()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const R r = work();
        (void)!write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    R r;
    (void)!read(fds[0], &r, sizeof r);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

// Runs fn `runs` times in a child; the median time and the peak memory above the child's start.
Result measure(const std::function<void()> &fn, int runs)
{
    return inChild<Result>([&] {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");   // resets the peak to the current size
        clear.close();
        const long base = readRssKb();
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            fn();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        return Result{times[times.size() / 2], readHwmKb() - base};
    });
}

struct PairResult {
    double medianA = 0, medianB = 0;
    double ratio = 0, ratioLow = 0, ratioHigh = 0;   // median, 10th and 90th percentile of a/b
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Runs a and b in turns in one child, pairs times each (ab, ba, ab...).
PairResult measurePairs(const std::function<void()> &a, const std::function<void()> &b, int pairs)
{
    return inChild<PairResult>([&] {
        auto time = [](const std::function<void()> &fn) {
            QElapsedTimer t;
            t.start();
            fn();
            return t.nsecsElapsed() / 1e6;
        };
        std::vector<double> ta, tb, ratios;
        for (int i = 0; i < pairs; ++i) {
            double x, y;
            if (i % 2 == 0) {
                x = time(a);
                y = time(b);
            } else {
                y = time(b);
                x = time(a);
            }
            ta.push_back(x);
            tb.push_back(y);
            ratios.push_back(y > 0 ? x / y : 0);
        }
        return PairResult{percentile(ta, 0.5), percentile(tb, 0.5), percentile(ratios, 0.5), percentile(ratios, 0.1),
                          percentile(ratios, 0.9)};
    });
}

} // namespace

// The whole-process time of a command (argument vector, no shell): median of runs.
double processMs(const std::vector<std::string> &args, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        QElapsedTimer t;
        t.start();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1;
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? -1 : times[times.size() / 2];
}

// The whole process of one full-size decode through the loader: header, decode, exit.
int decodeOne(const char *file)
{
    ZBPhotoLoader loader;
    const ZBPathString path(QString::fromLocal8Bit(file));
    const ZBPhotoLoader::ReadOnceScope readOnce;
    QElapsedTimer t;
    t.start();
    const ZBFileImgBaseInfoPtr header = loader.loadImgBaseInfo(path, nullptr);
    const qint64 h = t.nsecsElapsed();
    const bool ok = header && loader.loadImage(path, ImageScaleTypeFullSize, header, nullptr, nullptr);
    if (qEnvironmentVariableIsSet("VITRINE_BENCH_DUMP"))
        std::fprintf(stderr, "header %.1f ms, decode %.1f ms\n", h / 1e6, (t.nsecsElapsed() - h) / 1e6);
    return ok ? 0 : 1;
}

// For perf: one scale type of one file decoded n times through the loader, or
// (with "bare") the bench's bare libjpeg-turbo call of the same row.
int profileOne(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const ImageScaleType type = atoi(argv[3]);
    const int n = std::max(1, atoi(argv[4]));
    const bool bare = argc > 5 && std::strcmp(argv[5], "bare") == 0;
    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    loader->setSizeForCheckLargeFitin(QSizeF(1920, 1080));
    const ZBPathString path(file);
    const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr);
    if (!info)
        return 1;
    ImageScaleType e = 0;
    QSize decoded;
    if (const ZBImagePtr sample = loader->loadImage(path, type, info, nullptr, &e))
        decoded = QSize(int(sample->width()), int(sample->height()));
    else
        return 1;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        if (bare) {
            bareJpeg(file, bareDenom(info->rawFrameSize().toSize(), decoded));
        } else {
            ZBDecodeShare::shared().clear();
            loader->loadImage(path, type, info, nullptr, &e);
        }
    }
    std::printf("%s type %lld %dx%d: %.2f ms per decode\n", bare ? "bare" : "loader", static_cast<long long>(type),
                decoded.width(), decoded.height(), t.nsecsElapsed() / 1e6 / n);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--decode-one") == 0)
        return decodeOne(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "--profile") == 0)
        return profileOne(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_dir = qEnvironmentVariable("VITRINE_BENCH_DATA", QStringLiteral("bench-data"));
    QDir().mkpath(g_dir);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    const QString jpegPlain = ensure(QStringLiteral("photo-6000x4000.jpg"),
                                     [](const QString &p) { photo(6000, 4000).save(p, "JPEG", 90); });
    const QString jpegThumb = ensure(QStringLiteral("photo-6000x4000-thumb.jpg"), [&](const QString &p) {
        QFile::copy(jpegPlain, p);
        const QString t = p + QStringLiteral(".t.jpg");
        photo(160, 107).save(t, "JPEG", 85);
        auto image = Exiv2::ImageFactory::open(p.toStdString());
        image->readMetadata();
        Exiv2::ExifThumb(image->exifData()).setJpegThumbnail(t.toStdString());
        image->writeMetadata();
        QFile::remove(t);
    });
    const QString png = ensure(QStringLiteral("photo-6000x4000.png"),
                               [](const QString &p) { photo(6000, 4000).save(p, "PNG", 50); });
    const QString tiff = ensure(QStringLiteral("photo-6000x4000-lzw.tif"), [](const QString &p) {
        const QImage img = photo(6000, 4000).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        imageio::WriteRequest req;
        req.pixels = imageio::PixelBuffer::allocate(img.width(), img.height());
        for (int y = 0; y < img.height(); ++y)
            memcpy(req.pixels.row(y), img.constScanLine(y), req.pixels.bytesPerRow());
        req.properties.insert(QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Compression"), 5}});
        imageio::ImageDestination::writeImage(p, QStringLiteral("image/tiff"), req);
    });
    const QString gif = ensure(QStringLiteral("anim-800x600x30.gif"), [](const QString &p) { writeGif(p, 800, 600, 30); });

    PublicObject *registry = PublicObject::getPublicObject();
    ZBPhotoLoader *loader = registry->photoLoader();
    loader->setSizeForCheckLargeFitin(QSizeF(1920, 1080));

    std::printf("%-28s %4s  %-11s %10s %10s   %s\n", "file", "type", "decoded", "median ms", "peak MB", "bare codec");
    const ImageScaleType types[] = {1, 3, 8, 9, 10, 11};
    // "jpeg" as the second argument: the JPEG rows only.
    const bool jpegOnly = argc > 2 && std::strcmp(argv[2], "jpeg") == 0;
    const QStringList files = jpegOnly ? QStringList{jpegPlain, jpegThumb} : QStringList{jpegPlain, jpegThumb, png, tiff, gif};
    for (const QString &file : files) {
        const ZBPathString path(file);
        const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr);
        if (!info) {
            std::printf("%s: no header\n", qPrintable(file));
            continue;
        }
        for (ImageScaleType t : types) {
            ImageScaleType e = 0;
            QSize decoded;
            {
                ZBImagePtr img = loader->loadImage(path, t, info, nullptr, &e);
                if (img)
                    decoded = QSize(int(img->width()), int(img->height()));
            }
            // Each run decodes: nothing is made from an earlier run's decode.
            const auto decode = [&] {
                ZBDecodeShare::shared().clear();
                loader->loadImage(path, t, info, nullptr, &e);
            };
            Result r = measure(decode, 1);   // the peak of one decode
            QString bare = QStringLiteral("-");
            const bool isJpeg = file.endsWith(QLatin1String(".jpg"));
            std::function<void()> bareCall;
            QString bareName;
            if (isJpeg && decoded.width() > 0) {
                const unsigned denom = bareDenom(QSize(6000, 4000), decoded);
                bareCall = [&file, denom] { bareJpeg(file, denom); };
                bareName = QStringLiteral("libjpeg 1/%1").arg(denom);
            } else if (file.endsWith(QLatin1String(".png")) && t == 1) {
                bareCall = [&file] { barePng(file); };
                bareName = QStringLiteral("libpng");
            }
            if (bareCall) {
                const PairResult p = measurePairs(decode, bareCall, runs);
                r.medianMs = p.medianA;
                bare = QStringLiteral("%1: %2 ms; pair ratio x%3 (%4-%5)")
                           .arg(bareName)
                           .arg(p.medianB, 0, 'f', 1)
                           .arg(p.ratio, 0, 'f', 2)
                           .arg(p.ratioLow, 0, 'f', 2)
                           .arg(p.ratioHigh, 0, 'f', 2);
            } else {
                r.medianMs = measure(decode, runs).medianMs;
            }
            std::printf("%-28s %4lld  %5dx%-5d %10.1f %10.1f   %s\n", qPrintable(QFileInfo(file).fileName()),
                        static_cast<long long>(t), decoded.width(), decoded.height(), r.medianMs, r.peakKb / 1024.0,
                        qPrintable(bare));
        }
    }

    // Whole processes on the same file: djpeg (to /dev/null) against a process
    // that reads the header and decodes the full size through the loader.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string jpeg = QFile::encodeName(jpegPlain).toStdString();
    const double ours = processMs({self, "--decode-one", jpeg}, std::max(runs, 5));
    const double djpeg = processMs({"djpeg", "-outfile", "/dev/null", jpeg}, std::max(runs, 5));
    if (djpeg > 0)
        std::printf("whole process, full-size %s: loader %.1f ms, djpeg %.1f ms (x%.2f)\n",
                    qPrintable(QFileInfo(jpegPlain).fileName()), ours, djpeg, ours / djpeg);
    else
        std::printf("whole process, full-size %s: loader %.1f ms (djpeg not found)\n",
                    qPrintable(QFileInfo(jpegPlain).fileName()), ours);
    return 0;
}
