#pragma once
// Helpers of the image-writer tests: generated test pictures and independent
// read-back of written files through the format libraries themselves (Qt's
// readers, libtiff, OpenJPEG, Exiv2), so a writer is checked against readers
// other than our own.
#include "platform/imageio/PixelBuffer.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <map>
#include <string>

namespace writetest {

// A picture of four quadrants: top-left red, top-right green, bottom-left
// blue, bottom-right white; with translucent true the bottom-right quadrant
// is white at alpha 128 (premultiplied 128,128,128,128).
imageio::PixelBuffer quadrants(int width, int height, bool translucent = false);
// A smooth colour gradient with fine detail, for lossy size comparisons.
imageio::PixelBuffer detailed(int width, int height);
// The same picture as a QImage (premultiplied RGBA, top row first).
QImage toQImage(const imageio::PixelBuffer &pixels);

// A written file decoded by an independent reader, as straight-alpha RGBA
// (Format_RGBA8888); null when it cannot be read. type is a MIME name.
QImage readBack(const QString &path, const QString &type);

// TIFF tags of the first directory (0 when absent).
struct TiffTags {
    bool ok = false;
    int compression = 0;
    int orientation = 0;
    double xResolution = 0;
    double yResolution = 0;
    int resolutionUnit = 0;
    int samplesPerPixel = 0;
};
TiffTags readTiffTags(const QString &path);

// Every EXIF, IPTC and XMP entry of a file as key -> text ("Exif.Image.Model").
std::map<std::string, std::string> readMetadata(const QString &path);

// A raw EXIF block (TIFF-structured, no "Exif" header) with the given entries
// ("Exif.Image.Model" -> "X"), plus an IFD1 JPEG thumbnail when withThumbnail.
QByteArray makeExifBlock(const std::map<std::string, std::string> &entries, bool withThumbnail);
// The raw EXIF block of a file, read with Exiv2 (empty when none).
QByteArray exifBlockOf(const QString &path);

QByteArray fileBytes(const QString &path);
// Permission bits of a file (-1 when it cannot be read).
int fileMode(const QString &path);

} // namespace writetest
