// Saving a turned photo: a quarter turn of a generated 24-megapixel image
// with the image tools, then writing it in every format (JPEG 2000 on a
// 3-megapixel crop: its encoder is far slower), with file sizes and the
// process's peak memory after each step.
#include "foundation/ZBImageTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// ru_maxrss is counted in kilobytes on Linux, hence the division. It is a high-water mark that
// never falls, so a step needing less than an earlier one prints an unchanged figure.
long peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The seed is fixed, so each run produces the same pixels and the timings and file sizes can be
// compared between runs.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The unsigned arithmetic wraps modulo 2^32, which keeps the sequence well defined.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits add noise of 0 to 15 to a slow ramp: at x = 80 the red value lies
            // between 10 and 25. Green takes five bits, so its noise reaches 31.
            row[x * 4 + 0] = uchar((x / 8 + (seed >> 28)) & 0xff);
            row[x * 4 + 1] = uchar((y / 8 + (seed >> 27)) & 0xff);
            row[x * 4 + 2] = uchar(((x + y) / 16) & 0xff);
            // Full opacity makes the premultiplied colours equal to the plain ones, so they need
            // no scaling.
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QImage image = photo(6000, 4000);
    std::printf("generated 6000 x 4000: peak %ld MB\n", peakMegabytes());

    QElapsedTimer t;
    t.start();
    const QImage turned = ZBImageTools::imageRotatedByAngle(image, 90);
    std::printf("quarter turn: %.0f ms, peak %ld MB\n", t.nsecsElapsed() / 1e6, peakMegabytes());

    const QVariantMap lzw = {{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Compression"), 5}}}};
    struct Job {
        const char *name;
        QVariantMap properties;
        QImage image;
    };
    // QImage shares its pixels between copies, so the first four jobs add no image memory; only
    // the crop allocates, 2000 x 1500 x 4 = 12 million bytes.
    const Job jobs[] = {
        {"out.jpg", {}, turned},
        {"out.png", {}, turned},
        {"out.tif", lzw, turned},
        {"out.bmp", {}, turned},
        {"out.jp2", {}, turned.copy(0, 0, 2000, 1500)},
    };
    std::printf("before writing: peak %ld MB\n", peakMegabytes());
    for (const Job &job : jobs) {
        const QString path = dir.filePath(QLatin1String(job.name));
        t.restart();
        const bool ok = ZBImageTools::saveImage(job.image, path, job.properties);
        std::printf("%s (%d x %d): %s %.0f ms, %.1f MB, peak %ld MB\n", job.name, job.image.width(),
                    job.image.height(), ok ? "written" : "FAILED", t.nsecsElapsed() / 1e6,
                    QFileInfo(path).size() / 1e6, peakMegabytes());
    }
    return 0;
}
