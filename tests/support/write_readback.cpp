/*
 * Builds test pictures and reads files back into simple values that a test can compare. The
 * picture makers fill a PixelBuffer, which toQImage turns into a QImage for the test's comparison.
 * In the other direction readBack picks a decoder by MIME name and brings every result to one RGBA
 * byte layout, while the tag, metadata, byte and mode readers each open the file anew by its path.
 * The readers share no open file, so they may be called in any order once the file is written.
 * Failures come back as null, empty, false or -1 values, not as exceptions.
 */
#include "write_readback.h"

#include "platform/imageio/Metadata.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <exiv2/exiv2.hpp>
#include <openjpeg.h>
#include <tiffio.h>

#include <cstring>
#include <sys/stat.h>

namespace writetest {

using imageio::PixelBuffer;

// The split uses integer halves, so an odd size gives the extra column or row to the right and
// bottom: width 5 has columns 0-1 on the left and 2-4 on the right. A 1 x 1 picture is all
// bottom-right quadrant.
PixelBuffer quadrants(int width, int height, bool translucent)
{
    PixelBuffer p = PixelBuffer::allocate(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = p.row(y);
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            uint8_t *px = row + x * 4;
            uint8_t r = 0, g = 0, b = 0, a = 255;
            if (!right && !bottom)
                r = 255;
            else if (right && !bottom)
                g = 255;
            else if (!right && bottom)
                b = 255;
            else if (translucent)
                r = g = b = a = 128;
            else
                r = g = b = 255;
            px[0] = r;
            px[1] = g;
            px[2] = b;
            px[3] = a;
        }
    }
    return p;
}

// The noise starts from a fixed seed, so equal sizes give equal bytes on each call and compressed
// sizes can be compared between runs.
PixelBuffer detailed(int width, int height)
{
    PixelBuffer p = PixelBuffer::allocate(width, height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition, which this generator relies on. The noise
            // comes from bits 16 to 21, because the lowest bits of such a sequence repeat after a
            // few steps; it ranges from -32 to 31.
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) % 64) - 32;
            uint8_t *px = p.row(y) + x * 4;
            // The divisor is at least 1, so a one-pixel-wide picture doesn't divide by zero.
            // Clamping comes before the cast, because 255 + 31 = 286 would otherwise wrap to 30
            // and leave a dark speck.
            px[0] = uint8_t(std::clamp(x * 255 / std::max(1, width - 1) + noise, 0, 255));
            px[1] = uint8_t(std::clamp(y * 255 / std::max(1, height - 1) - noise, 0, 255));
            px[2] = uint8_t(std::clamp(((x ^ y) & 0xff) + noise / 2, 0, 255));
            px[3] = 255;
        }
    return p;
}

QImage toQImage(const PixelBuffer &pixels)
{
    QImage image(pixels.width, pixels.height, QImage::Format_RGBA8888_Premultiplied);
    // Copied row by row, since the two images may space their rows differently; a source row must
    // fit into one scan line of the QImage.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(image.scanLine(y), pixels.row(y), pixels.bytesPerRow());
    return image;
}

namespace {

QImage readTiffPixels(const QString &path)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return {};
    // TIFFGetField leaves its variable alone when a tag is absent, so the zeros make a file
    // without dimensions fail the check below.
    uint32_t w = 0, h = 0;
    uint16_t spp = 0, bps = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    QImage image;
    // Only interleaved 8-bit RGB or RGBA is unpacked; other layouts leave the image null, so a
    // test sees them as unreadable.
    if (bps == 8 && (spp == 3 || spp == 4) && planar == PLANARCONFIG_CONTIG && w > 0 && h > 0) {
        image = QImage(int(w), int(h), QImage::Format_RGBA8888);
        std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
        for (uint32_t y = 0; y < h; ++y) {
            // One bad row discards the whole picture, so a damaged file can't pass as a partly
            // black one. The break still reaches TIFFClose.
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
                image = QImage();
                break;
            }
            uint8_t *dst = image.scanLine(int(y));
            for (uint32_t x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c)
                    dst[x * 4 + c] = line[x * spp + c];
                dst[x * 4 + 3] = spp == 4 ? line[x * spp + 3] : 255;
            }
        }
    }
    TIFFClose(tif);
    return image;
}

// Decoder messages are dropped to keep test output readable; a failure still shows through the
// return values.
extern "C" void quietOpj(const char *, void *) {}

QImage readJp2Pixels(const QString &path)
{
    opj_stream_t *stream = opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_TRUE);
    if (!stream)
        return {};
    opj_codec_t *codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_set_error_handler(codec, quietOpj, nullptr);
    opj_set_warning_handler(codec, quietOpj, nullptr);
    opj_set_info_handler(codec, quietOpj, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t *image = nullptr;
    QImage result;
    // OpenJPEG needs these calls in this order, and the chain stops at the first failure. The
    // component count is read last, when the header has surely filled image.
    if (opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) &&
        opj_decode(codec, stream, image) && opj_end_decompress(codec, stream) &&
        (image->numcomps == 3 || image->numcomps == 4)) {
        const int w = int(image->comps[0].w), h = int(image->comps[0].h);
        result = QImage(w, h, QImage::Format_RGBA8888);
        for (int y = 0; y < h; ++y) {
            uint8_t *dst = result.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // Samples are ints and are limited, not scaled: 300 becomes 255. The first
                // component's width indexes all planes, so they must share its size.
                for (unsigned c = 0; c < 3; ++c)
                    dst[x * 4 + c] = uint8_t(std::clamp(image->comps[c].data[y * w + x], 0, 255));
                dst[x * 4 + 3] =
                    image->numcomps == 4 ? uint8_t(std::clamp(image->comps[3].data[y * w + x], 0, 255)) : 255;
            }
        }
    }
    if (image)
        opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return result;
}

} // namespace

QImage readBack(const QString &path, const QString &type)
{
    if (type == QLatin1String("image/tiff"))
        return readTiffPixels(path);
    if (type == QLatin1String("image/jp2"))
        return readJp2Pixels(path);
    const QByteArray format = type == QLatin1String("image/jpeg") ? "jpeg"
                              : type == QLatin1String("image/png") ? "png"
                                                                   : "bmp";
    QImageReader reader(path, format);
    // Pixels are wanted as stored: a 40 x 30 file tagged with a quarter turn stays 40 x 30.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGBA8888);
}

TiffTags readTiffTags(const QString &path)
{
    TiffTags tags;
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return tags;
    tags.ok = true;
    // libtiff writes through untyped arguments, so these types must match the tags: 16-bit for the
    // integer tags, float for the resolutions. Both variables are reused, and checking each call
    // keeps one tag's value from leaking into the next.
    uint16_t v = 0;
    float f = 0;
    if (TIFFGetField(tif, TIFFTAG_COMPRESSION, &v))
        tags.compression = v;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &v))
        tags.orientation = v;
    if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &v))
        tags.resolutionUnit = v;
    if (TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &v))
        tags.samplesPerPixel = v;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &f))
        tags.xResolution = f;
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &f))
        tags.yResolution = f;
    TIFFClose(tif);
    return tags;
}

std::map<std::string, std::string> readMetadata(const QString &path)
{
    imageio::metadata::initialize();
    std::map<std::string, std::string> entries;
    // An exception ends the reading but keeps the entries gathered so far. Repeated keys, such as
    // several IPTC keywords, leave only the last value in the map.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        for (const auto &d : image->exifData())
            entries[d.key()] = d.toString();
        for (const auto &d : image->iptcData())
            entries[d.key()] = d.toString();
        for (const auto &d : image->xmpData())
            entries[d.key()] = d.toString();
    } catch (...) {
    }
    return entries;
}

// Unlike the readers here, this lets Exiv2 exceptions through, so a malformed key in entries ends
// the test with an error.
QByteArray makeExifBlock(const std::map<std::string, std::string> &entries, bool withThumbnail)
{
    imageio::metadata::initialize();
    Exiv2::ExifData exif;
    for (const auto &[k, v] : entries)
        exif[k] = v;
    if (withThumbnail) {
        QImage thumb(32, 24, QImage::Format_RGB32);
        thumb.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        thumb.save(&buffer, "JPG");
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()),
                                                long(jpeg.size()));
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

QByteArray exifBlockOf(const QString &path)
{
    imageio::metadata::initialize();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        if (image->exifData().empty())
            return {};
        Exiv2::Blob blob;
        // The block is encoded again from the parsed entries in the file's own byte order, so it
        // needn't match the stored bytes exactly.
        Exiv2::ExifParser::encode(blob, image->byteOrder(), image->exifData());
        return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
    } catch (...) {
        return {};
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int fileMode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100644 becomes 0644.
    return int(st.st_mode & 07777);
}

} // namespace writetest
