// JPEG encoding with libjpeg-turbo into memory.
//
// Quality: the request's 0..1 maps linearly onto libjpeg's 1..100 scale,
// rounded (0.9, the default, is libjpeg quality 90). JPEG has no alpha: the
// premultiplied colour is written, that is, translucent pixels come out as
// if laid over black. The resolution goes into the JFIF header (dots per inch).
#include "WriterSupport.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace imageio::writer {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void onJpegError(j_common_ptr cinfo)
{
    auto *manager = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    longjmp(manager->jump, 1);
}

extern "C" void onJpegMessage(j_common_ptr, int) {}

// Plain data only: the encoding function below uses setjmp, so nothing with
// a destructor may live in its frame.
struct JpegJob {
    const uint8_t *pixels;
    int width;
    int height;
    size_t bytesPerRow;
    uint8_t *row;          // width * 3 bytes
    int quality;
    unsigned dpiX;
    unsigned dpiY;
    unsigned char *out;    // malloc'ed by libjpeg
    unsigned long outSize;
    char message[JMSG_LENGTH_MAX];
};

bool runJpeg(JpegJob *job)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.emit_message = onJpegMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(job->message, sizeof job->message, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job->out, &job->outSize);
    cinfo.image_width = JDIMENSION(job->width);
    cinfo.image_height = JDIMENSION(job->height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    // Optimised Huffman tables save a few per cent but make libjpeg hold every
    // coefficient of the image (about 3 bytes per pixel): only up to 16 MP.
    cinfo.optimize_coding = int64_t(job->width) * job->height <= (int64_t(1) << 24) ? TRUE : FALSE;
    if (job->dpiX > 0 && job->dpiY > 0) {
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(job->dpiX);
        cinfo.Y_density = UINT16(job->dpiY);
    }
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < job->height; ++y) {
        if (encoderFailsAtRow(y)) {
            std::snprintf(job->message, sizeof job->message, "encoder stopped at row %d", y);
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        const uint8_t *src = job->pixels + job->bytesPerRow * size_t(y);
        for (int x = 0; x < job->width; ++x) {
            job->row[x * 3 + 0] = src[x * 4 + 0];
            job->row[x * 3 + 1] = src[x * 4 + 1];
            job->row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {job->row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

unsigned densityOf(double dpi)
{
    return dpi > 0 ? unsigned(std::clamp(std::lround(dpi), 1L, 65535L)) : 0;
}

} // namespace

bool encodeJpeg(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error)
{
    if (pixels.width > JPEG_MAX_DIMENSION || pixels.height > JPEG_MAX_DIMENSION) {
        if (error)
            *error = QStringLiteral("image too large for JPEG");
        return false;
    }
    std::vector<uint8_t> row(size_t(pixels.width) * 3);
    JpegJob job;
    std::memset(&job, 0, sizeof job);
    job.pixels = pixels.data.get();
    job.width = pixels.width;
    job.height = pixels.height;
    job.bytesPerRow = pixels.bytesPerRow();
    job.row = row.data();
    job.quality = std::clamp(int(std::lround(options.quality * 100)), 1, 100);
    job.dpiX = densityOf(options.dpiX);
    job.dpiY = densityOf(options.dpiY);

    const bool ok = runJpeg(&job);
    if (ok && job.out && job.outSize > 0)
        *out = QByteArray(reinterpret_cast<const char *>(job.out), qsizetype(job.outSize));
    std::free(job.out);
    if (!ok && error)
        *error = QStringLiteral("JPEG: ") + QString::fromLocal8Bit(job.message);
    return ok && !out->isEmpty();
}

} // namespace imageio::writer
