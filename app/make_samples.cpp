// Writes a folder of sample photographs (JPEG and PNG) for trying the viewer
// without images of one's own: make_samples <folder> [count].
// make_samples --camera <folder> [count] [--no-thumbnail] writes camera-like
// 6000 x 4000 JPEGs instead, with a camera's grain and EXIF fields and a
// 160 x 120 embedded thumbnail (left out with --no-thumbnail), for the benchmarks.
#include <QColor>
#include "platform/imageio/FileSystemName.h"
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <exiv2/exiv2.hpp>

namespace {

// Adds a camera's EXIF fields, and the thumbnail when given, to a written JPEG.
bool addCameraExif(const QString &path, const QImage &thumbnail)
{
    try {
        // Exiv2 reports a file it cannot open, recognise or write by throwing, so the catch below
        // turns each such failure into false and main prints the message.
        auto image = Exiv2::ImageFactory::open(imageio::fileSystemName(path).toStdString());
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Vitrine Samples";
        exif["Exif.Image.Model"] = "Camera 24MP";
        // The C++ type picks the EXIF type that is stored: uint16_t gives a short, uint32_t a
        // long. A plain int here would store another type.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.DateTimeOriginal"] = "2026:12:19 09:00:00";
        // These two numbers are fixed and must stay equal to the 6000 x 4000 that main uses for
        // camera pictures.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
        // A null image is how main asks for a file without a thumbnail.
        if (!thumbnail.isNull()) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            thumbnail.save(&buffer, "JPG", 85);
            Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()),
                                                    long(jpeg.size()));
        }
        image->setExifData(exif);
        // Until this call the fields exist only in memory. The file on disk changes here.
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

}

int main(int argc, char **argv)
{
    // Must come before the application object, which loads its platform plug-in while it is built.
    // The offscreen one lets the text below be drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(imageio::stringFromFileSystemName(argv[i]));
    // removeAll() returns how many it took out, so the options may stand anywhere and what remains
    // is the folder, then the count.
    const bool camera = args.removeAll(QStringLiteral("--camera")) > 0;
    const bool noThumbnail = args.removeAll(QStringLiteral("--no-thumbnail")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: make_samples [--camera [--no-thumbnail]] <folder> [count]\n");
        return 2;
    }
    const QString folder = args[0];
    // toInt() gives 0 for text that is not a number, so "abc", "0" and "-3" all end as 1. Without
    // the argument it is 12.
    const int count = args.size() > 1 ? std::max(1, args[1].toInt()) : 12;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // A fixed seed, so that filling an empty folder again draws the same circles.
    QRandomGenerator rng(20261219);
    const QSize sizes[] = {{3000, 2000}, {2000, 3000}, {1600, 1200}, {4000, 3000}, {1200, 1200}, {800, 533}};
    for (int i = 0; i < count; ++i) {
        // Numbers are padded to two digits, and bench/batch_bench.cpp relies on the first camera
        // file being sample-01.jpg. Index 5, 11 and so on become PNGs; as sizes also has six
        // entries, these are the 800 x 533 pictures.
        const QString name = QStringLiteral("%1/sample-%2.%3")
                                 .arg(folder)
                                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                                 .arg(i % 6 == 5 && !camera ? QStringLiteral("png") : QStringLiteral("jpg"));
        if (QFile::exists(name))
            continue;   // never overwrite
        const QSize size = camera ? QSize(6000, 4000) : sizes[i % std::size(sizes)];
        QImage img(size, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // 47 and 360 share no factor, so a hue returns only after 360 pictures: index 8 gives 376
        // % 360 = 16.
        const int hue = (i * 47) % 360;
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor::fromHsv(hue, 120, 235));
        sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 90));
        p.fillRect(img.rect(), sky);
        for (int k = 0; k < 14; ++k) {
            const QPointF c(rng.bounded(size.width()), rng.bounded(size.height()));
            // The radius is 5% to 23% of the width, so 150 to 690 pixels in a picture 3000 wide.
            const qreal r = size.width() * (0.05 + rng.bounded(0.18));
            QRadialGradient g(c, r);
            // The circles start opposite the sky's hue and move on by 9 degrees each; they fade to
            // full transparency at the rim, which leaves no hard edge.
            g.setColorAt(0, QColor::fromHsv((hue + 180 + k * 9) % 360, 160, 250, 200));
            g.setColorAt(1, QColor(0, 0, 0, 0));
            p.setBrush(g);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, r, r);
        }
        p.setPen(QColor(255, 255, 255, 220));
        QFont f = p.font();
        f.setPixelSize(size.height() / 10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QString::number(i + 1));
        // The painter has to let go of the image before scanLine() and save() work on its pixels.
        p.end();
        if (camera) {
            // A sensor's grain, so that the file takes a camera's size (about 9 MB).
            quint32 state = 2463534242u + quint32(i);
            for (int y = 0; y < size.height(); ++y) {
                auto *px = reinterpret_cast<QRgb *>(img.scanLine(y));
                for (int x = 0; x < size.width(); ++x) {
                    // One xorshift step per pixel. A state of 0 would stay 0 for good, hence the
                    // nonzero start, which also differs from picture to picture.
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    auto grain = [&](int v, int shift) {
                        // The remainder 0 to 40 becomes -20 to 20. A channel at 10 with grain -20
                        // would be -10 and is held at 0. Each channel shifts by another amount, so
                        // one state gives three different grains.
                        return std::clamp(v + int((state >> shift) % 41) - 20, 0, 255);
                    };
                    px[x] = qRgb(grain(qRed(px[x]), 0), grain(qGreen(px[x]), 5), grain(qBlue(px[x]), 10));
                }
            }
        }
        // With no format named, Qt takes it from the suffix, jpg or png.
        if (!img.save(name, nullptr, 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        if (camera) {
            // 6000 x 4000 is 3:2 and 160 x 120 is 4:3, so the aspect ratio is given up to get
            // exactly that size.
            const QImage thumb = noThumbnail ? QImage()
                                             : img.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Comes after save(), because the fields are added to the file already on disk.
            if (!addCameraExif(name, thumb)) {
                std::fprintf(stderr, "cannot add EXIF to %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
