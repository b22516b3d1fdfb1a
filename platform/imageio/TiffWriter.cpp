// TIFF encoding with libtiff into memory: 8-bit RGB, or RGB with an
// unassociated alpha sample when some pixel is not opaque; uncompressed, LZW
// or PackBits; orientation and resolution tags when given.
#include "WriterSupport.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <tiffio.h>

namespace imageio::writer {

namespace {

// Hands out at most what lies between the position and the end of the data: with 100 bytes,
// position 90 and size 20 it copies 10. A seek may have put the position past the end; the lower
// bound of 0 then turns the read into an empty one.
extern "C" tmsize_t tiffRead(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *s = static_cast<MemoryOutput *>(handle);
    const qint64 available = std::max<qint64>(0, s->data->size() - s->position);
    const qint64 n = std::min<qint64>(available, size);
    if (n > 0)
        std::memcpy(buffer, s->data->constData() + s->position, size_t(n));
    s->position += n;
    return tmsize_t(n);
}

extern "C" tmsize_t tiffWrite(thandle_t handle, void *buffer, tmsize_t size)
{
    // libtiff takes a count other than the requested one as a failed write, hence -1. The stream
    // keeps its failed flag as well, which encodeTiff looks at after closing.
    return static_cast<MemoryOutput *>(handle)->write(buffer, qint64(size)) ? size : -1;
}

// Any whence other than SEEK_CUR and SEEK_END counts from the start. The offset type is unsigned,
// so the cast to qint64 brings back a negative offset: -8 from the end of 100 bytes gives 92. A
// target past the end is accepted and moves only the position.
extern "C" toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *s = static_cast<MemoryOutput *>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = s->position;
    else if (whence == SEEK_END)
        base = s->data->size();
    const qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    s->position = target;
    return toff_t(target);
}

// Nothing to release here: the stream is a local of encodeTiff and the bytes belong to its caller.
extern "C" int tiffClose(thandle_t) { return 0; }

extern "C" toff_t tiffSize(thandle_t handle)
{
    return toff_t(static_cast<MemoryOutput *>(handle)->data->size());
}

// Returning 0 says that no memory mapping is available, so libtiff stays with the read and seek
// callbacks.
extern "C" int tiffMap(thandle_t, void **, toff_t *) { return 0; }
extern "C" void tiffUnmap(thandle_t, void *, toff_t) {}

// The user pointer is encodeTiff's message buffer, whose size must stay in step with the 256 here.
// Longer texts are cut, and a later error replaces an earlier one.
extern "C" int tiffMessage(TIFF *, void *user, const char *, const char *format, va_list args)
{
    if (user)
        std::vsnprintf(static_cast<char *>(user), 256, format, args);
    return 1;   // handled: the global handlers stay quiet
}

extern "C" int tiffWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

} // namespace

bool encodeTiff(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = QStringLiteral("TIFF: ") + text;
        return false;
    };
    const uint16_t compression = uint16_t(options.tiffCompression);
    // Tested before out is cleared, so a refused codec leaves the caller's bytes untouched. After
    // a later failure out may hold part of a file, and only the return value tells.
    if (!TIFFIsCODECConfigured(compression))
        return fail(QStringLiteral("compression not available"));

    char message[256] = {0};
    out->clear();
    MemoryOutput stream{out};
    TIFFOpenOptions *openOptions = TIFFOpenOptionsAlloc();
    // Handlers set through the open options belong to this one handle, so encodes running side by
    // side keep their messages apart.
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, tiffMessage, message);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, tiffWarning, nullptr);
    TIFF *tif = TIFFClientOpenExt("memory", "w", &stream, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, openOptions);
    // libtiff has taken over the settings by now, so the options are freed at once, whether or not
    // the open succeeded.
    TIFFOpenOptionsFree(openOptions);
    if (!tif)
        return fail(QString::fromLocal8Bit(message));

    const int channels = options.alpha ? 4 : 3;
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(pixels.width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(pixels.height)) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (ok && channels == 4) {
        // Unassociated matches the straight colours that unpremultiplyRow puts into each row.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (ok && options.orientation > 0)
        ok = TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(options.orientation));
    if (ok && options.dpiX > 0 && options.dpiY > 0)
        ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(options.dpiX)) &&
             TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(options.dpiY)) &&
             TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // A request of 0 asks for libtiff's default strip height. It depends on the bytes per row, so
    // width, sample count and depth must be set first.
    if (ok)
        ok = TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    std::vector<uint8_t> row(size_t(pixels.width) * size_t(channels));
    for (int y = 0; ok && y < pixels.height; ++y) {
        if (encoderFailsAtRow(y)) {
            // Uses the buffer that tiffMessage fills, so this stop is reported the same way as an
            // error from libtiff.
            std::snprintf(message, sizeof message, "encoder stopped at row %d", y);
            ok = false;
            break;
        }
        unpremultiplyRow(pixels.row(y), row.data(), pixels.width, channels);
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    // TIFFClose returns nothing, so pending strips and the directory are flushed first, where a
    // failure can still be seen.
    if (ok)
        ok = TIFFFlush(tif) == 1;
    // Reached on failure too, since the handle must be freed either way. Closing can still write
    // through the stream, so stream.failed is read only afterwards.
    TIFFClose(tif);
    if (stream.failed)
        ok = false;
    if (!ok)
        return fail(QString::fromLocal8Bit(message));
    return true;
}

} // namespace imageio::writer
