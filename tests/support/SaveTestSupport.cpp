#include "support/SaveTestSupport.h"

#include "foundation/ZBImageTools.h"
#include "platform/imageio/ImageDestination.h"
#include "support/write_readback.h"

namespace savetest {

bool writeOrientation6Jpeg(const QString &path, int width, int height)
{
    imageio::RawMetadata raw;
    raw.exif = writetest::makeExifBlock({{"Exif.Image.Model", kModel},
                                         {"Exif.Image.Orientation", "6"},
                                         {"Exif.Photo.DateTimeOriginal", kDateTaken}},
                                        false);
    const QVariantMap properties = imageio::propertiesWithRawMetadata({{QStringLiteral("Orientation"), 6}}, raw);
    return ZBImageTools::saveImage(writetest::toQImage(writetest::quadrants(width, height)), path, properties);
}

QColor quadrantColor(const QImage &image, int quadrant)
{
    const int x = (quadrant % 2) ? image.width() * 3 / 4 : image.width() / 4;
    const int y = (quadrant / 2) ? image.height() * 3 / 4 : image.height() / 4;
    return QColor(image.pixel(x, y));
}

QString colorName(const QColor &c)
{
    auto near = [&](int r, int g, int b) {
        return std::abs(c.red() - r) < 60 && std::abs(c.green() - g) < 60 && std::abs(c.blue() - b) < 60;
    };
    if (near(255, 0, 0))
        return QStringLiteral("red");
    if (near(0, 255, 0))
        return QStringLiteral("green");
    if (near(0, 0, 255))
        return QStringLiteral("blue");
    if (near(255, 255, 255))
        return QStringLiteral("white");
    return QStringLiteral("?");
}

} // namespace savetest
