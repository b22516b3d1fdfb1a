// The metadata pass of the writers: the carried EXIF, IPTC and XMP blocks go
// back into the encoded file through Exiv2, with the orientation, resolution
// and pixel size made to agree with the new pixels. Entries that describe
// the old file's layout (strip offsets, compression, its embedded thumbnail
// and sub-images, the ICC profile of pixels that are now sRGB) are dropped.
#include "Exiv2Bytes.h"
#include "Metadata.h"
#include "WriterSupport.h"

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <set>
#include <string>

namespace imageio::writer {

namespace {

// IFD0 tags that describe how the old file stored its pixels, or blocks that
// Exiv2 writes on its own (XMP, IPTC) or that no longer apply (ICC profile,
// Photoshop resources with their own thumbnail).
bool isLayoutTag(uint16_t tag)
{
    static const std::set<uint16_t> tags = {
        0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010a,
        0x0111, 0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011c, 0x0122, 0x0123, 0x0124, 0x0125,
        0x0129, 0x013d, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x014c, 0x014d, 0x0150,
        0x0152, 0x0153, 0x0154, 0x0155, 0x015b, 0x0200, 0x0201, 0x0202, 0x0203, 0x0205, 0x0206,
        0x0207, 0x0208, 0x0209, 0x0211, 0x0212, 0x0213, 0x0214, 0x02bc, 0x83bb, 0x8649, 0x8773,
    };
    return tags.count(tag) > 0;
}

bool isDroppedGroup(const std::string &group)
{
    // IFD1 (the thumbnail), further IFDs and sub-images of the old file.
    return group == "Thumbnail" || group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0 ||
           group == "Image2" || group == "Image3";
}

Exiv2::URational rationalOf(double value)
{
    if (std::abs(value - std::round(value)) < 1e-6 && value < 4.0e9)
        return Exiv2::URational(uint32_t(std::round(value)), 1);
    const double scaled = std::round(value * 1000.0);
    if (scaled > 4.0e9)
        return Exiv2::URational(uint32_t(std::min(value, 4.0e9)), 1);
    return Exiv2::URational(uint32_t(scaled), 1000);
}

void setIfPresent(Exiv2::ExifData &exif, const char *name, uint32_t value)
{
    auto it = exif.findKey(Exiv2::ExifKey(name));
    if (it != exif.end())
        it->setValue(std::to_string(value));
}

void correctExif(Exiv2::ExifData &exif, const PixelBuffer &pixels, const EncodeOptions &options)
{
    for (auto it = exif.begin(); it != exif.end();) {
        const std::string group = it->groupName();
        if (isDroppedGroup(group) || (group == "Image" && isLayoutTag(it->tag())))
            it = exif.erase(it);
        else
            ++it;
    }
    if (options.orientation > 0)
        exif["Exif.Image.Orientation"] = uint16_t(options.orientation);
    if (options.dpiX > 0 && options.dpiY > 0) {
        exif["Exif.Image.XResolution"] = rationalOf(options.dpiX);
        exif["Exif.Image.YResolution"] = rationalOf(options.dpiY);
        exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    }
    setIfPresent(exif, "Exif.Photo.PixelXDimension", uint32_t(pixels.width));
    setIfPresent(exif, "Exif.Photo.PixelYDimension", uint32_t(pixels.height));
}

void correctXmp(Exiv2::XmpData &xmp, const PixelBuffer &pixels, const EncodeOptions &options)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->key().rfind("Xmp.xmp.Thumbnails", 0) == 0)
            it = xmp.erase(it);
        else
            ++it;
    }
    auto setIfPresentXmp = [&](const char *name, const std::string &value) {
        auto it = xmp.findKey(Exiv2::XmpKey(name));
        if (it != xmp.end())
            it->setValue(value);
    };
    if (options.orientation > 0)
        setIfPresentXmp("Xmp.tiff.Orientation", std::to_string(options.orientation));
    setIfPresentXmp("Xmp.exif.PixelXDimension", std::to_string(pixels.width));
    setIfPresentXmp("Xmp.exif.PixelYDimension", std::to_string(pixels.height));
    setIfPresentXmp("Xmp.tiff.ImageWidth", std::to_string(pixels.width));
    setIfPresentXmp("Xmp.tiff.ImageLength", std::to_string(pixels.height));
}

// One attempt; carry false writes only what the options ask (orientation).
// Throws Exiv2 errors.
bool writeWithExiv2(QByteArray *file, bool isTiff, const PixelBuffer &pixels, const RawMetadata &metadata,
                    const EncodeOptions &options, bool carry)
{
    const bool carryExif = carry && !metadata.exif.isEmpty();
    const bool carryIptc = carry && !metadata.iptc.isEmpty();
    const bool carryXmp = carry && !metadata.xmp.isEmpty();
    // A TIFF holds the orientation as its own tag already; elsewhere an
    // orientation other than 1 needs an EXIF block.
    const bool orientationOnly = !carryExif && !isTiff && options.orientation > 1;
    if (!carryExif && !carryIptc && !carryXmp && !orientationOnly)
        return true;

    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(file->constData()),
                                           long(file->size()));
    if (!image.get())
        return false;
    image->readMetadata();

    if (carryExif || orientationOnly) {
        Exiv2::ExifData carried;
        if (carryExif) {
            const QByteArray block = metadata::stripExifHeader(metadata.exif);
            const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
                carried, reinterpret_cast<const Exiv2::byte *>(block.constData()), uint32_t(block.size()));
            if (!isTiff && order != Exiv2::invalidByteOrder)
                image->setByteOrder(order);
        }
        correctExif(carried, pixels, options);
        if (isTiff) {
            // Keep the new file's own layout entries; add the carried ones.
            Exiv2::ExifData merged = image->exifData();
            for (const auto &datum : carried)
                merged[datum.key()].setValue(&datum.value());
            image->setExifData(merged);
        } else {
            image->setExifData(carried);
        }
    }
    if (carryIptc) {
        Exiv2::IptcData iptc;
        if (Exiv2::IptcParser::decode(iptc, reinterpret_cast<const Exiv2::byte *>(metadata.iptc.constData()),
                                      uint32_t(metadata.iptc.size())) == 0)
            image->setIptcData(iptc);
    }
    if (carryXmp) {
        Exiv2::XmpData xmp;
        const std::string packet(metadata.xmp.constData(), size_t(metadata.xmp.size()));
        if (Exiv2::XmpParser::decode(xmp, packet) == 0) {
            correctXmp(xmp, pixels, options);
            image->setXmpData(xmp);
        }
    }
    image->writeMetadata();

    return metadata::bytesOf(image->io(), file);
}

} // namespace

bool applyMetadata(QByteArray *file, const QString &type, const PixelBuffer &pixels, const RawMetadata &metadata,
                   const EncodeOptions &options, QString *error)
{
    metadata::initialize();
    const bool isTiff = type == QLatin1String("image/tiff");
    // A carried block that Exiv2 cannot write back is left out rather than
    // failing the save; the orientation entry is still made to agree.
    for (bool carry : {true, false}) {
        QByteArray attempt = *file;
        try {
            if (writeWithExiv2(&attempt, isTiff, pixels, metadata, options, carry)) {
                *file = attempt;
                return true;
            }
        } catch (...) {
        }
    }
    if (error)
        *error = QStringLiteral("cannot write the metadata");
    return false;
}

} // namespace imageio::writer
