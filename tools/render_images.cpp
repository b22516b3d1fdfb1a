// Renders the named-image sources of the resources (one SVG per image) into the
// pictures the program loads: <name>.png at the SVG's own size in points and
// <name>@2x.png at twice the pixels. A source named "<file>.tiff.svg" is written
// once, at its own size, as the TIFF file <file>.tiff (RGBA, associated alpha).
//
// usage: render_images <source folder> <output folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <tiffio.h>

#include <cstdio>

namespace {

// Draws the SVG over the whole of a new image, at its default size times scale: a 24x16 source at
// scale 2 gives 48x32 pixels, drawn afresh from the vectors rather than enlarged. The default size
// must not be empty, which main checks first.
QImage render(QSvgRenderer &svg, int scale)
{
    const QSize size = svg.defaultSize() * scale;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return img;
}

// Writes the picture beside its target as <path>.part and swaps it in only after every row has
// been written, so a failed row leaves an existing file at path untouched. Returns false when
// opening, writing or renaming fails.
bool writeTiff(const QImage &source, const QString &path)
{
    // This format keeps the bytes in R, G, B, A order on any machine, which is the sample order
    // the tags below declare. Its premultiplied colour is what associated alpha means.
    const QImage img = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QString tmp = path + QStringLiteral(".part");
    TIFF *tif = TIFFOpen(QFile::encodeName(tmp).constData(), "w");
    if (!tif)
        return false;
    const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    // RGB accounts for three of the four samples; this tag tells readers that the fourth is alpha.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The whole image is one strip. LZW rows must be written in sequence, as the loop does from
    // the top down.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(img.height()));
    bool ok = true;
    for (int y = 0; y < img.height() && ok; ++y)
        ok = TIFFWriteScanline(tif, const_cast<uchar *>(img.constScanLine(y)), uint32_t(y), 0) == 1;
    // Closing writes out what is still buffered along with the TIFF directory, so it has to come
    // before the rename.
    TIFFClose(tif);
    if (!ok) {
        QFile::remove(tmp);
        return false;
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

bool writePng(const QImage &img, const QString &path)
{
    const QString tmp = path + QStringLiteral(".part");
    // The format is named because the .part suffix would not tell QImage which one to write.
    if (!img.save(tmp, "PNG"))
        return false;
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

}  // namespace

// A source that cannot be read or written is counted and skipped, so one run reports every bad
// file and still renders the rest; any failure makes the exit code 1.
int main(int argc, char **argv)
{
    // Only real problems reach the build log: what the SVG reader could not draw,
    // and errors (not the platform's start-up notes).
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &msg) {
        const bool svg = context.category && qstrncmp(context.category, "qt.svg", 6) == 0;
        if (svg || type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "render_images: %s\n", qPrintable(msg));
    });
    // The platform plugin is chosen when QGuiApplication is constructed, so this must come before
    // it. Offscreen needs no display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_images <source folder> <output folder>\n");
        return 2;
    }
    const QDir src(QString::fromLocal8Bit(argv[1]));
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "render_images: cannot create %s\n", argv[2]);
        return 1;
    }
    int failures = 0;
    const QStringList files = src.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // Dropping ".svg" turns "dial.svg" into "dial" and "dial.tiff.svg" into "dial.tiff", which
        // already is the output file name.
        const QString name = file.chopped(4);
        QSvgRenderer svg(src.filePath(file));
        if (!svg.isValid() || svg.defaultSize().isEmpty()) {
            std::fprintf(stderr, "render_images: %s is not a valid SVG\n", qPrintable(file));
            ++failures;
            continue;
        }
        bool ok;
        if (name.endsWith(QLatin1String(".tiff"))) {
            ok = writeTiff(render(svg, 1), outDir + QLatin1Char('/') + name);
        } else {
            // Only a warning: the pictures are still written, with the name's case unchanged.
            if (name != name.toLower())
                std::fprintf(stderr, "render_images: %s: image names are lower case\n", qPrintable(file));
            // If the first size fails the second is not tried, and the source counts as one
            // failure.
            ok = writePng(render(svg, 1), outDir + QLatin1Char('/') + name + QStringLiteral(".png"))
                 && writePng(render(svg, 2), outDir + QLatin1Char('/') + name + QStringLiteral("@2x.png"));
        }
        if (!ok) {
            std::fprintf(stderr, "render_images: cannot write %s\n", qPrintable(name));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
