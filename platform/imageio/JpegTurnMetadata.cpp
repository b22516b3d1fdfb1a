/*
 * Brings the metadata of an already turned JPEG into line with its new pixels. makeMetadataUpright
 * measures the turned file, turns the embedded thumbnail and patches a copy of the bytes in place.
 * When a patch is refused or the thumbnail cannot be turned, rewriteWithExiv2 parses the file and
 * writes its metadata anew. Both routes share turnedThumbnail, which decodes, moves pixels and
 * encodes again, and swapsSides, which decides when width and height trade places. The pixels must
 * be turned before this runs, because the dimensions are read from the file itself.
 */
#include "JpegTurnMetadata.h"

#include "Exiv2Bytes.h"
#include "ExifPatch.h"
#include "Metadata.h"

#include <exiv2/exiv2.hpp>
#include <turbojpeg.h>

#include <vector>

namespace imageio::jpegturn {

namespace {

// Thumbnails larger than this are not real thumbnails; they are left out.
constexpr int kMaxThumbnailSide = 2048;

// Exiv2 parses the text into the type the entry already has, so a short stays a short. An absent
// key is left absent, so no tags are added to a file that lacked them.
template <typename Data, typename Key>
void setIfPresent(Data &data, const Key &key, const std::string &value)
{
    auto it = data.findKey(key);
    if (it != data.end())
        it->setValue(value);
}

// Swaps the values of two entries when both are there.
template <typename Data, typename Key>
void swapIfPresent(Data &data, const Key &a, const Key &b)
{
    auto first = data.findKey(a);
    auto second = data.findKey(b);
    if (first == data.end() || second == data.end())
        return;
    // The first value has to be saved as text before it is overwritten. With 160 and 120, the
    // entries end as 120 and 160.
    const std::string one = first->toString();
    first->setValue(second->toString());
    second->setValue(one);
}

void fixThumbnail(Exiv2::ExifData &exif, QuarterTurn turn)
{
    Exiv2::ExifThumbC reader(exif);
    // The copy owns its bytes, so they stay valid while the thumbnail entries in exif are replaced
    // or erased below.
    const Exiv2::DataBuf buffer = reader.copy();
    if (buffer.size_ == 0)
        return;
    Exiv2::ExifThumb thumb(exif);
    // A thumbnail of another type, such as TIFF, yields an empty array here and is erased in the
    // same way as a JPEG that fails to decode.
    const QByteArray turned =
        std::string(reader.mimeType()) == "image/jpeg"
            ? turnedThumbnail(QByteArray(reinterpret_cast<const char *>(buffer.pData_), qsizetype(buffer.size_)), turn)
            : QByteArray();
    if (turned.isEmpty()) {
        thumb.erase();   // better none than one that shows the picture turned
        return;
    }
    thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(turned.constData()), long(turned.size()));
    setIfPresent(exif, Exiv2::ExifKey("Exif.Thumbnail.Orientation"), "1");
    // These entries describe the thumbnail, not the picture, so they trade values with each other
    // and do not take the main image's size.
    if (swapsSides(turn))
        swapIfPresent(exif, Exiv2::ExifKey("Exif.Thumbnail.ImageWidth"), Exiv2::ExifKey("Exif.Thumbnail.ImageLength"));
}

// The frame size of a JPEG in memory.
bool pictureSize(const QByteArray &jpeg, int *width, int *height)
{
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return false;
    int subsampling = 0, colorspace = 0;
    const bool ok = tjDecompressHeader3(tj, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                        static_cast<unsigned long>(jpeg.size()), width, height, &subsampling,
                                        &colorspace) == 0;
    // The handle is released before the result is looked at, so a header that cannot be read does
    // not leak it.
    tjDestroy(tj);
    return ok && *width > 0 && *height > 0;
}

} // namespace

// The flips, the half turn and None keep the sides. A new turn that swaps them must be added here
// as well as to the switch in turnedThumbnail, which sizes its output from this answer.
bool swapsSides(QuarterTurn turn)
{
    return turn == QuarterTurn::Transpose || turn == QuarterTurn::Transverse || turn == QuarterTurn::Rotate90
        || turn == QuarterTurn::Rotate270;
}

QByteArray turnedThumbnail(const QByteArray &thumbnail, QuarterTurn turn)
{
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return QByteArray();
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    const auto *src = reinterpret_cast<const unsigned char *>(thumbnail.constData());
    const auto srcSize = static_cast<unsigned long>(thumbnail.size());
    std::vector<unsigned char> in;
    // The size is checked from the header alone, before memory is taken. At the limit of 2048 by
    // 2048 the RGB buffer is 12,582,912 bytes; a side of 2049 is refused.
    bool ok = tjDecompressHeader3(decoder, src, srcSize, &w, &h, &subsampling, &colorspace) == 0 && w > 0 && h > 0
        && w <= kMaxThumbnailSide && h <= kMaxThumbnailSide;
    if (ok) {
        in.resize(size_t(w) * size_t(h) * 3);
        ok = tjDecompress2(decoder, src, srcSize, in.data(), w, 0, h, TJPF_RGB, 0) == 0;
    }
    tjDestroy(decoder);
    if (!ok)
        return QByteArray();

    const bool swap = swapsSides(turn);
    const int ow = swap ? h : w;
    const int oh = swap ? w : h;
    std::vector<unsigned char> out(size_t(ow) * size_t(oh) * 3);
    for (int y = 0; y < oh; ++y) {
        // The loop walks the output and asks where each pixel comes from, so no output pixel is
        // missed. For Rotate90 with w = 4 and h = 3 the output is 3 by 4: its pixel (0,0) reads
        // source (0,2), the bottom left, and (2,0) reads (0,0), which makes the turn clockwise.
        for (int x = 0; x < ow; ++x) {
            int sx = x, sy = y;
            switch (turn) {
            case QuarterTurn::None: break;
            case QuarterTurn::FlipHorizontal: sx = w - 1 - x; break;
            case QuarterTurn::FlipVertical: sy = h - 1 - y; break;
            case QuarterTurn::Transpose: sx = y; sy = x; break;
            case QuarterTurn::Transverse: sx = w - 1 - y; sy = h - 1 - x; break;
            case QuarterTurn::Rotate90: sx = y; sy = h - 1 - x; break;
            case QuarterTurn::Rotate180: sx = w - 1 - x; sy = h - 1 - y; break;
            case QuarterTurn::Rotate270: sx = w - 1 - y; sy = x; break;
            }
            const unsigned char *p = &in[(size_t(sy) * size_t(w) + size_t(sx)) * 3];
            unsigned char *q = &out[(size_t(y) * size_t(ow) + size_t(x)) * 3];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }

    tjhandle encoder = tjInitCompress();
    if (!encoder)
        return QByteArray();
    // A null pointer with size 0 makes TurboJPEG allocate the buffer, which is why it goes back
    // through tjFree after the bytes are copied into result.
    unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int rc = tjCompress2(encoder, out.data(), ow, 0, oh, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_420, 90, 0);
    tjDestroy(encoder);
    QByteArray result;
    if (rc == 0 && jpeg)
        result = QByteArray(reinterpret_cast<const char *>(jpeg), qsizetype(jpegSize));
    if (jpeg)
        tjFree(jpeg);
    return result;
}

namespace {

// The rewrite through Exiv2, for blocks that cannot be changed in place.
bool rewriteWithExiv2(QByteArray *file, QuarterTurn turn, int width, int height, QString *error)
{
    metadata::initialize();
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(file->constData()),
                                               long(file->size()));
        if (!image.get())
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed);
        image->readMetadata();
        bool changed = false;

        Exiv2::ExifData exif = image->exifData();
        if (!exif.empty()) {
            const Exiv2::ExifKey orientation("Exif.Image.Orientation");
            // The index operator would create the entry when it is missing, so its presence is
            // tested first.
            if (exif.findKey(orientation) != exif.end())
                exif[orientation.key()] = uint16_t(1);
            setIfPresent(exif, Exiv2::ExifKey("Exif.Photo.PixelXDimension"), std::to_string(width));
            setIfPresent(exif, Exiv2::ExifKey("Exif.Photo.PixelYDimension"), std::to_string(height));
            setIfPresent(exif, Exiv2::ExifKey("Exif.Image.ImageWidth"), std::to_string(width));
            setIfPresent(exif, Exiv2::ExifKey("Exif.Image.ImageLength"), std::to_string(height));
            fixThumbnail(exif, turn);
            image->setExifData(exif);
            changed = true;
        }

        Exiv2::XmpData xmp = image->xmpData();
        if (!xmp.empty()) {
            setIfPresent(xmp, Exiv2::XmpKey("Xmp.tiff.Orientation"), "1");
            setIfPresent(xmp, Exiv2::XmpKey("Xmp.exif.PixelXDimension"), std::to_string(width));
            setIfPresent(xmp, Exiv2::XmpKey("Xmp.exif.PixelYDimension"), std::to_string(height));
            setIfPresent(xmp, Exiv2::XmpKey("Xmp.tiff.ImageWidth"), std::to_string(width));
            setIfPresent(xmp, Exiv2::XmpKey("Xmp.tiff.ImageLength"), std::to_string(height));
            image->setXmpData(xmp);
            changed = true;
        }
        // With neither EXIF nor XMP there is nothing to correct; the call succeeds and the file
        // keeps its bytes.
        if (!changed)
            return true;
        // Exiv2 works on its own in-memory image, so the new bytes must be fetched from
        // image->io() afterwards.
        image->writeMetadata();

        if (!metadata::bytesOf(image->io(), file))
            throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
        return true;
    } catch (...) {
        if (error)
            *error = QStringLiteral("cannot write the metadata");
        return false;
    }
}

} // namespace

bool makeMetadataUpright(QByteArray *file, QuarterTurn turn, QString *error)
{
    // In place first: every entry the turn does not concern keeps its bytes.
    exifpatch::Changes changes;
    // These are the dimensions after the turn, so they go into the metadata as they are, without
    // another swap.
    if (!pictureSize(*file, &changes.width, &changes.height)) {
        if (error)
            *error = QStringLiteral("the turned file cannot be read");
        return false;
    }
    changes.thumbnailTurned = swapsSides(turn);
    const QByteArray thumbnail = exifpatch::exifThumbnail(*file);
    bool inPlace = true;
    if (!thumbnail.isEmpty() && turn != QuarterTurn::None) {
        changes.thumbnail = turnedThumbnail(thumbnail, turn);
        // A thumbnail that cannot be turned rules out patching; the Exiv2 route then erases it.
        inPlace = !changes.thumbnail.isEmpty();
    }
    // Both patches work on a copy. If the EXIF patch succeeds and the XMP patch fails, the
    // half-changed copy is dropped and the rewrite starts from the untouched file.
    QByteArray patched = *file;
    if (inPlace && exifpatch::patchExif(&patched, changes) && exifpatch::patchXmp(&patched, changes.width, changes.height)) {
        *file = std::move(patched);
        return true;
    }
    return rewriteWithExiv2(file, turn, changes.width, changes.height, error);
}

} // namespace imageio::jpegturn
