// PNG encoding with libpng into memory: 8-bit RGB, or RGBA when some pixel
// is not opaque (straight alpha). The resolution goes into pHYs.
#include "WriterSupport.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

namespace imageio::writer {

namespace {

// Plain data only: the encoding function uses setjmp.
struct PngJob {
    const uint8_t *pixels;
    int width;
    int height;
    size_t bytesPerRow;
    int channels;
    uint8_t *row;              // width * channels bytes
    QByteArray *out;
    png_uint_32 ppmX;          // pixels per metre, 0: none
    png_uint_32 ppmY;
    // Filled by onPngError; stays an empty string when a failure comes without a report from
    // libpng.
    char message[256];
};

// libpng requires that an error handler never returns, so this one jumps back to the setjmp in
// runPng. The text is copied into the job first, cut to 255 characters if longer.
extern "C" void onPngError(png_structp png, png_const_charp text)
{
    auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", text ? text : "");
    png_longjmp(png, 1);
}

// Passing null instead would make libpng print warnings to stderr.
extern "C" void onPngWarning(png_structp, png_const_charp) {}

extern "C" void onPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto *job = static_cast<PngJob *>(png_get_io_ptr(png));
    bool ok = true;
    try {
        job->out->append(reinterpret_cast<const char *>(data), qsizetype(length));
    } catch (...) {
        ok = false;
    }
    // Raised only after the catch block has ended: an exception must not pass through libpng's C
    // frames, and a longjmp must not leave a handler halfway.
    if (!ok)
        png_error(png, "out of memory");
}

extern "C" void onPngFlush(png_structp) {}

// A longjmp skips destructors, so no local here may own anything through one. png and info are set
// before setjmp and left unchanged until destroyed, so they are still valid after the jump.
bool runPng(PngJob *job)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, onPngError, onPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job, onPngWrite, onPngFlush);
    // zlib level 3: about three times as fast as the default 6 on large images, for
    // files a few per cent larger.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 8,
                 job->channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Both axes are needed; if either is 0, no resolution is written.
    if (job->ppmX > 0 && job->ppmY > 0)
        png_set_pHYs(png, info, job->ppmX, job->ppmY, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < job->height; ++y) {
        if (encoderFailsAtRow(y))
            png_error(png, "encoder stopped");
        unpremultiplyRow(job->pixels + job->bytesPerRow * size_t(y), job->row, job->width, job->channels);
        png_write_row(png, job->row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

png_uint_32 perMetre(double dpi)
{
    // 300 dpi gives 300 / 0.0254 = 11811.02, stored as 11811. The lower bound of 1 keeps a tiny
    // positive dpi from turning into 0, which means none.
    return dpi > 0 ? png_uint_32(std::clamp(std::lround(dpi / 0.0254), 1L, 0x7fffffffL)) : 0;
}

} // namespace

bool encodePng(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error)
{
    PngJob job;
    std::memset(&job, 0, sizeof job);
    job.channels = options.alpha ? 4 : 3;
    // Owned here and not in runPng, so the row is freed normally even after a jump.
    std::vector<uint8_t> row(size_t(pixels.width) * size_t(job.channels));
    job.pixels = pixels.data.get();
    job.width = pixels.width;
    job.height = pixels.height;
    job.bytesPerRow = pixels.bytesPerRow();
    job.row = row.data();
    job.out = out;
    job.ppmX = perMetre(options.dpiX);
    job.ppmY = perMetre(options.dpiY);
    // onPngWrite appends, so old content must go first. After a failure, out may hold part of a
    // PNG.
    out->clear();
    const bool ok = runPng(&job);
    if (!ok && error)
        *error = QStringLiteral("PNG: ") + QString::fromLocal8Bit(job.message);
    return ok;
}

} // namespace imageio::writer
