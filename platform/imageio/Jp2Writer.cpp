// JPEG 2000 (JP2 boxes) encoding with OpenJPEG into memory: RGB, or RGBA with
// a straight alpha channel when some pixel is not opaque.
//
// Quality: 1 is lossless (reversible 5/3 wavelet). Below 1 the irreversible
// 9/7 wavelet runs in one layer at the compression ratio 1 + 99 x (1 - q),
// so the default 0.9 compresses about 11:1 and 0 about 100:1.
#include "WriterSupport.h"

#include <algorithm>
#include <vector>
#include <cstring>

#include <openjpeg.h>

namespace imageio::writer {

namespace {

// The library takes a returned count as success and -1 as failure, so a write is reported whole or
// not at all.
extern "C" OPJ_SIZE_T jp2Write(void *buffer, OPJ_SIZE_T size, void *user)
{
    return static_cast<MemoryOutput *>(user)->write(buffer, qint64(size)) ? size : OPJ_SIZE_T(-1);
}

// Moves the position without writing. A move to before the start is refused and leaves the
// position alone.
extern "C" OPJ_OFF_T jp2Skip(OPJ_OFF_T count, void *user)
{
    auto *s = static_cast<MemoryOutput *>(user);
    if (s->position + count < 0)
        return -1;
    s->position += count;
    return count;
}

// Needed because the encoder goes back to fill in box lengths it knows only after the codestream
// is written.
extern "C" OPJ_BOOL jp2Seek(OPJ_OFF_T position, void *user)
{
    auto *s = static_cast<MemoryOutput *>(user);
    if (position < 0)
        return OPJ_FALSE;
    s->position = position;
    return OPJ_TRUE;
}

extern "C" void jp2Message(const char *, void *) {}

} // namespace

// Splits the pixels into component planes, sets the compression, then runs the encoder into out.
// The image and codec are released by hand, so a new early return must free what exists by then.
// After a failure the content of out is not to be used.
bool encodeJp2(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error)
{
    auto fail = [&](const char *text) {
        if (error)
            *error = QStringLiteral("JPEG 2000: ") + QLatin1String(text);
        return false;
    };
    const int channels = options.alpha ? 4 : 3;
    opj_image_cmptparm_t components[4];
    std::memset(components, 0, sizeof components);
    for (int c = 0; c < channels; ++c) {
        components[c].dx = components[c].dy = 1;
        components[c].w = OPJ_UINT32(pixels.width);
        components[c].h = OPJ_UINT32(pixels.height);
        components[c].prec = 8;
        components[c].sgnd = 0;
    }
    opj_image_t *image = opj_image_create(OPJ_UINT32(channels), components, OPJ_CLRSPC_SRGB);
    if (!image)
        return fail("out of memory");
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(pixels.width);
    image->y1 = OPJ_UINT32(pixels.height);
    // Marks the fourth plane as opacity; otherwise a reader would have to guess from the component
    // count.
    if (channels == 4)
        image->comps[3].alpha = 1;

    std::vector<uint8_t> row(size_t(pixels.width) * size_t(channels));
    for (int y = 0; y < pixels.height; ++y) {
        if (encoderFailsAtRow(y)) {
            opj_image_destroy(image);
            return fail("encoder stopped");
        }
        // The file holds straight alpha while the buffer is premultiplied, so colours are divided
        // out first, one row at a time.
        unpremultiplyRow(pixels.row(y), row.data(), pixels.width, channels);
        const size_t base = size_t(y) * size_t(pixels.width);
        for (int c = 0; c < channels; ++c) {
            OPJ_INT32 *dst = image->comps[c].data + base;
            // From interleaved to planar: with 4 channels, the green of pixel 2 is row[2 * 4 + 1].
            for (int x = 0; x < pixels.width; ++x)
                dst[x] = row[size_t(x) * size_t(channels) + size_t(c)];
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Makes the encoder follow tcp_rates, which would otherwise not steer the size.
    parameters.cp_disto_alloc = 1;
    // Decorrelates the first three components; alpha is coded apart.
    parameters.tcp_mct = 1;
    if (options.quality >= 1.0) {
        parameters.irreversible = 0;
        parameters.tcp_rates[0] = 0;   // lossless
    } else {
        parameters.irreversible = 1;
        // A compression ratio, so a larger number means a smaller file: quality 0.5 gives 50.5.
        parameters.tcp_rates[0] = float(1.0 + 99.0 * (1.0 - options.quality));
    }
    // Every resolution level needs at least one pixel.
    const int shorter = std::min(pixels.width, pixels.height);
    // n resolutions halve the image n - 1 times. With a shorter side of 20, 6 would need 32
    // pixels, so it drops to 5, which needs 16.
    while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > shorter)
        --parameters.numresolution;

    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    if (!codec) {
        opj_image_destroy(image);
        return fail("no encoder");
    }
    opj_set_info_handler(codec, jp2Message, nullptr);
    opj_set_warning_handler(codec, jp2Message, nullptr);
    opj_set_error_handler(codec, jp2Message, nullptr);

    out->clear();
    // The stream keeps a pointer to this object, so it must live until the stream is destroyed.
    MemoryOutput target{out};
    bool ok = opj_setup_encoder(codec, &parameters, image);
    opj_stream_t *stream = ok ? opj_stream_create(1 << 20, OPJ_FALSE) : nullptr;
    if (stream) {
        opj_stream_set_user_data(stream, &target, nullptr);
        opj_stream_set_write_function(stream, jp2Write);
        opj_stream_set_skip_function(stream, jp2Skip);
        opj_stream_set_seek_function(stream, jp2Seek);
        // The order is fixed, and the first step to fail skips the rest.
        ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
             opj_end_compress(codec, stream);
        opj_stream_destroy(stream);
    } else {
        ok = false;
    }
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // target.failed is checked as well, so a failed write counts even if the library reported
    // success.
    if (!ok || target.failed || out->isEmpty())
        return fail("encoding failed");
    return true;
}

} // namespace imageio::writer
