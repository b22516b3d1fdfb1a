// JPEG 2000 through OpenJPEG, from memory: JP2 files and raw codestreams.
// Reduced sizes are decoded at a lower resolution level; components of any
// precision, sign and subsampling become 8-bit RGBA (gray, gray + alpha,
// RGB, RGBA, sYCC, CIELab, CMYK; palettes and channel definitions are applied by
// the library). The library's messages are muted.
#include "Jp2Source.h"

#include "Codecs.h"
#include "ColorManagement.h"
#include "FrameListSource.h"
#include "Metadata.h"
#include "PixelOps.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace imageio {

namespace {

// Set by decodeAt just before the library decodes. When a reduced decode fails and the full-size
// retry gets that far, 0 is left here.
thread_local int lastReduction = -1;

// All components of one decode together: at most this many samples (each
// takes 4 bytes inside the library).
constexpr int64_t kMaxSamples = int64_t(1) << 28;

const uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
const uint8_t kJ2kSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// A read position over borrowed bytes: the byte array must outlive the stream. The callbacks below
// keep position within 0..size.
struct MemoryStream {
    const uint8_t *data;
    OPJ_SIZE_T size;
    OPJ_SIZE_T position;
};

// The library expects -1, not 0, at the end of the data. Near the end a short count is returned:
// asked for 4096 with 10 bytes left, it copies and reports 10.
OPJ_SIZE_T streamRead(void *buffer, OPJ_SIZE_T bytes, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    if (s->position >= s->size)
        return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T n = std::min(bytes, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

// Moves are cut off at both ends and the distance really moved is returned: a skip of 100 with 30
// bytes left returns 30, and a skip of -100 from position 20 returns -20.
OPJ_OFF_T streamSkip(OPJ_OFF_T bytes, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    if (bytes < 0) {
        const OPJ_SIZE_T back = std::min<OPJ_SIZE_T>(OPJ_SIZE_T(-bytes), s->position);
        s->position -= back;
        return -OPJ_OFF_T(back);
    }
    const OPJ_SIZE_T ahead = std::min<OPJ_SIZE_T>(OPJ_SIZE_T(bytes), s->size - std::min(s->position, s->size));
    s->position += ahead;
    return OPJ_OFF_T(ahead);
}

// An offset equal to size is accepted; the next read then reports the end. A refused seek leaves
// the position as it was.
OPJ_BOOL streamSeek(OPJ_OFF_T offset, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    if (offset < 0 || OPJ_SIZE_T(offset) > s->size)
        return OPJ_FALSE;
    s->position = OPJ_SIZE_T(offset);
    return OPJ_TRUE;
}

void quiet(const char *, void *) {}

// The length is tested first so that memcmp stays inside a short array. The answer also picks the
// codec and decides whether boxes are searched for resolution and metadata.
bool isJp2(const QByteArray &data)
{
    return data.size() >= 12 && std::memcmp(data.constData(), kJp2Signature, 12) == 0;
}

bool isJ2k(const QByteArray &data)
{
    return data.size() >= 4 && std::memcmp(data.constData(), kJ2kSignature, 4) == 0;
}

// One codec, stream and image, released together.
class Decoder {
public:
    // A failure here leaves a null pointer behind instead of reporting it; readHeader checks for
    // that. It must be called before resolutions or decode.
    explicit Decoder(const QByteArray &data)
    {
        m_memory = {reinterpret_cast<const uint8_t *>(data.constData()), OPJ_SIZE_T(data.size()), 0};
        m_codec = opj_create_decompress(isJp2(data) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (!m_codec)
            return;
        opj_set_info_handler(m_codec, quiet, nullptr);
        opj_set_warning_handler(m_codec, quiet, nullptr);
        opj_set_error_handler(m_codec, quiet, nullptr);
        m_stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        if (!m_stream)
            return;
        opj_stream_set_read_function(m_stream, streamRead);
        opj_stream_set_skip_function(m_stream, streamSkip);
        opj_stream_set_seek_function(m_stream, streamSeek);
        opj_stream_set_user_data(m_stream, &m_memory, nullptr);
        // The library works out from this length how many bytes are left, which it cannot learn
        // from the callbacks.
        opj_stream_set_user_data_length(m_stream, m_memory.size);
    }
    ~Decoder()
    {
        // Each pointer is tested because construction or the header read may have stopped early.
        if (m_image)
            opj_image_destroy(m_image);
        if (m_stream)
            opj_stream_destroy(m_stream);
        if (m_codec)
            opj_destroy_codec(m_codec);
    }
    // The stream holds a pointer to m_memory inside this object, and the three handles have one
    // owner, so a copy would read through the wrong object and release twice.
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Creates m_image with sizes and component descriptions but no samples yet. A header with no
    // components or an empty area counts as a failure, so callers may use comps[0] after success.
    bool readHeader()
    {
        if (!m_codec || !m_stream)
            return false;
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(m_codec, &parameters))
            return false;
        return opj_read_header(m_stream, m_codec, &m_image) && m_image && m_image->numcomps > 0
            && m_image->comps && m_image->x1 > m_image->x0 && m_image->y1 > m_image->y0;
    }

    // The fewest resolution levels of any component (from the main header).
    int resolutions() const
    {
        opj_codestream_info_v2_t *info = opj_get_cstr_info(m_codec);
        // One resolution means that no level may be dropped, so jp2ReductionFor then returns 0.
        if (!info)
            return 1;
        // Starts from the most resolutions the format allows. One reduction applies to the whole
        // image, so the component with the fewest sets the limit: 6, 6 and 4 give 4.
        int levels = 33;
        if (info->m_default_tile_info.tccp_info)
            for (OPJ_UINT32 c = 0; c < info->nbcomps; ++c)
                levels = std::min<int>(levels, int(info->m_default_tile_info.tccp_info[c].numresolutions));
        opj_destroy_cstr_info(&info);
        return std::clamp(levels, 1, 33);
    }

    // Fills the image made by readHeader with samples. The reduction has to be set between the
    // header and the decode. The stream is used up afterwards, so another attempt needs a new
    // Decoder.
    bool decode(int reduction)
    {
        if (reduction > 0 && !opj_set_decoded_resolution_factor(m_codec, OPJ_UINT32(reduction)))
            return false;
        return opj_decode(m_codec, m_stream, m_image) && opj_end_decompress(m_codec, m_stream);
    }

    // Still owned by the decoder and gone with it.
    opj_image_t *image() const { return m_image; }

private:
    MemoryStream m_memory;
    opj_codec_t *m_codec = nullptr;
    opj_stream_t *m_stream = nullptr;
    opj_image_t *m_image = nullptr;
};

// The resolution of a JP2 file's header box: the display resolution
// ("resd") if given, else the capture resolution ("resc"), in dots per inch.
bool jp2Resolution(const QByteArray &data, double &dpiX, double &dpiY)
{
    const auto *d = reinterpret_cast<const uint8_t *>(data.constData());
    const qint64 size = data.size();
    // Neither reader checks bounds; the callers make sure beforehand that the bytes exist.
    auto be32 = [&](qint64 at) { return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3]; };
    auto be16 = [&](qint64 at) { return uint32_t((d[at] << 8) | d[at + 1]); };
    // Walks the boxes of [begin, end) and gives the payload of the first of that type.
    auto find = [&](qint64 begin, qint64 end, const char *type, qint64 &payload, qint64 &payloadEnd) {
        qint64 at = begin;
        while (at + 8 <= end) {
            qint64 length = be32(at);
            qint64 header = 8;
            // A length of 1 means that the real 64-bit length follows the type, which makes the
            // header 16 bytes long.
            if (length == 1) {
                if (at + 16 > end)
                    return false;
                length = (qint64(be32(at + 8)) << 32) | be32(at + 12);
                header = 16;
            } else if (length == 0) {
                // A length of 0 means that the box runs to the end of the enclosing range.
                length = end - at;
            }
            // Rejecting lengths below the header size also catches 64-bit lengths that turned
            // negative and guarantees that the walk moves forward. Comparing with end - at avoids
            // an overflow in at + length.
            if (length < header || length > end - at)
                return false;
            if (std::memcmp(d + at + 4, type, 4) == 0) {
                payload = at + header;
                payloadEnd = at + length;
                return true;
            }
            at += length;
        }
        return false;
    };
    qint64 headerBox = 0, headerEnd = 0, resBox = 0, resEnd = 0, box = 0, boxEnd = 0;
    // The boxes are nested, so each search is confined to the payload found by the one before.
    if (!find(0, size, "jp2h", headerBox, headerEnd) || !find(headerBox, headerEnd, "res ", resBox, resEnd))
        return false;
    if (!find(resBox, resEnd, "resd", box, boxEnd) && !find(resBox, resEnd, "resc", box, boxEnd))
        return false;
    // Four 16-bit numbers and two exponent bytes are read below, 10 bytes together.
    if (boxEnd - box < 10)
        return false;
    // The vertical fraction comes before the horizontal one, and the exponents follow in the same
    // order as signed bytes. For example 11811 / 1 with exponent 0 is 11811 points per metre,
    // times 0.0254 about 300 dpi.
    const double vn = be16(box), vd = be16(box + 2), hn = be16(box + 4), hd = be16(box + 6);
    const int ve = int8_t(d[box + 8]);
    const int he = int8_t(d[box + 9]);
    if (vd == 0 || hd == 0)
        return false;
    // Grid points per metre.
    dpiY = vn / vd * std::pow(10.0, ve) * 0.0254;
    dpiX = hn / hd * std::pow(10.0, he) * 0.0254;
    return true;
}

// Divides by 2^r rounding up, as JPEG 2000 sizes its lower levels: 5 at r = 1 gives (5 + 1) >> 1 =
// 3. The 64-bit type leaves room for the addition.
int64_t ceilShift(int64_t v, int r) { return (v + (int64_t(1) << r) - 1) >> r; }

// A component's samples as 8-bit values.
struct Channel {
    // Borrowed from the decoded image, which must outlive the channel.
    const opj_image_comp_t *comp = nullptr;
    // Added to signed samples to make them start at 0: 128 for 8 bits, so -128 becomes 0. Unsigned
    // components keep 0.
    int64_t offset = 0;
    int64_t max = 255;

    std::vector<int> columns;              // the component column shown in each output column
    int outputHeight = 1;
    mutable int cachedRow = -1;            // the output row whose component row is at hand
    mutable const OPJ_INT32 *row = nullptr;

    // Maps the output size onto the component's (subsampled or reduced) grid.
    void prepare(int width, int height)
    {
        columns.resize(size_t(width));
        // Picks a source column by position, without interpolation, and once per image instead of
        // once per pixel. A component 3 wide shown 5 wide uses columns 0, 0, 1, 1, 2.
        for (int x = 0; x < width; ++x)
            columns[size_t(x)] = std::min<int>(int(comp->w) - 1, int(int64_t(x) * comp->w / width));
        outputHeight = height;
        cachedRow = -1;
    }

    // The sample shown at output pixel (x, y), unsigned, 0..max.
    int64_t raw(int x, int y) const
    {
        // Output is walked row by row, so the row lookup and its division run once per row. This
        // cache changes inside a const method, so one Channel must not be shared between threads.
        if (y != cachedRow) {
            const int cy = std::min<int>(int(comp->h) - 1, int(int64_t(y) * comp->h / outputHeight));
            row = comp->data + size_t(cy) * comp->w;
            cachedRow = y;
        }
        // Lossy decoding can overshoot the nominal range, hence the clamp before scaling.
        return std::clamp<int64_t>(int64_t(row[columns[size_t(x)]]) + offset, 0, max);
    }

    // Scales to 0..255 with rounding; adding max / 2 does the rounding. A 12-bit 2048 gives (2048
    // * 255 + 2047) / 4095 = 128, and a 1-bit 1 gives 255. max must not be 0.
    uint8_t at(int x, int y) const
    {
        const int64_t v = raw(x, y);
        return max == 255 ? uint8_t(v) : uint8_t((v * 255 + max / 2) / max);
    }
};

// The library hands a CIELab image's parameters (enumerated colour space 14)
// in the profile buffer with a zero length: enumcs, "DEF" or 0, then the
// ranges and offsets of L, a and b and the illuminant.
bool isCieLab(const opj_image_t *image)
{
    if (!image->icc_profile_buf || image->icc_profile_len != 0 || image->numcomps < 3)
        return false;
    uint32_t enumcs = 0;
    std::memcpy(&enumcs, image->icc_profile_buf, 4);
    return enumcs == 14;
}

uint8_t srgbEncode(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return uint8_t(std::lround(v * 255));
}

// CIELab (D50) samples to sRGB, with the ranges the reference decoder uses.
void labToRgb(const opj_image_t *image, const std::vector<Channel> &channels, int width, int height, PixelBuffer &out)
{
    // Copied out word by word since the buffer is typed as bytes. Word 0 is the colour space, word
    // 1 the defaults marker, words 2 to 7 the range and offset pairs for L, a and b.
    uint32_t params[9] = {};
    std::memcpy(params, image->icc_profile_buf, sizeof params);
    const double maxL = double(channels[0].max), maxA = double(channels[1].max), maxB = double(channels[2].max);
    double rl, ra, rb, ol, oa, ob;
    if (params[1] == 0x44454600) {   // "DEF": the default ranges
        rl = 100;
        ra = 170;
        rb = 200;
        ol = 0;
        // The default offsets depend on the precision: for 8 bits oa is 128 and ob is 64 + 32 =
        // 96.
        oa = std::ldexp(1.0, int(image->comps[1].prec) - 1);
        ob = std::ldexp(1.0, int(image->comps[2].prec) - 2) + std::ldexp(1.0, int(image->comps[2].prec) - 3);
    } else {
        rl = params[2];
        ol = params[3];
        ra = params[4];
        oa = params[5];
        rb = params[6];
        ob = params[7];
    }
    // The value that sample 0 stands for. With 8-bit defaults minA is -(170 * 128) / 255, about
    // -85.3, so sample 128 comes out as a = 0.
    const double minL = -(rl * ol) / maxL, minA = -(ra * oa) / maxA, minB = -(rb * ob) / maxB;
    // Inverse of the Lab curve: a cube above 6/29 and a straight line below, where the cube would
    // be wrong for dark colours.
    auto finv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    for (int y = 0; y < height; ++y) {
        uint8_t *dst = out.row(y);
        for (int x = 0; x < width; ++x) {
            // Uses raw rather than at, so components deeper than 8 bits keep their precision until
            // the final encoding.
            const double L = minL + double(channels[0].raw(x, y)) * rl / maxL;
            const double a = minA + double(channels[1].raw(x, y)) * ra / maxA;
            const double b = minB + double(channels[2].raw(x, y)) * rb / maxB;
            const double fy = (L + 16) / 116;
            // The factors for X and Z are the D50 white point with Y = 1. L = 100 with a = b = 0
            // gives exactly that white, which the matrix below turns into 255, 255, 255.
            const double X = 0.96422 * finv(fy + a / 500);
            const double Y = finv(fy);
            const double Z = 0.82521 * finv(fy - b / 200);
            // XYZ (D50) to linear sRGB, Bradford-adapted.
            dst[4 * x] = srgbEncode(3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z);
            dst[4 * x + 1] = srgbEncode(-0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z);
            dst[4 * x + 2] = srgbEncode(0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z);
        }
    }
}

// Sorts the components into colours and alpha, writes straight RGBA row by row, corrects the
// colours over the whole image and premultiplies at the end. Components smaller than the output
// are stretched by Channel. Gives none for an unusable component, a failed allocation or a
// cancelled decode.
std::optional<PixelBuffer> toRgba(const opj_image_t *image, int width, int height, const CancelCheck &cancelled)
{
    const int count = int(image->numcomps);
    std::vector<Channel> channels;
    int alpha = -1;
    for (int c = 0; c < count; ++c) {
        const opj_image_comp_t &comp = image->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec < 1 || comp.prec > 31)
            return std::nullopt;
        Channel ch;
        ch.comp = &comp;
        ch.max = (int64_t(1) << comp.prec) - 1;
        ch.offset = comp.sgnd ? (int64_t(1) << (comp.prec - 1)) : 0;
        // The first component marked as alpha is used; a later one stays among the colours.
        if (comp.alpha && alpha < 0)
            alpha = c;
        ch.prepare(width, height);
        channels.push_back(ch);
    }
    const bool cmyk = image->color_space == OPJ_CLRSPC_CMYK && count >= 4;
    // Without a mark the count decides: 2 components are gray and alpha, 4 are RGB and alpha
    // unless the file says CMYK.
    if (alpha < 0 && !cmyk && (count == 2 || count == 4))
        alpha = count - 1;
    std::vector<int> colours;
    for (int c = 0; c < count; ++c)
        if (c != alpha)
            colours.push_back(c);
    bool ycc = image->color_space == OPJ_CLRSPC_SYCC;
    // As the reference decoder does: subsampled chroma without a colour space is sYCC.
    if (!ycc && image->color_space != OPJ_CLRSPC_SRGB && count == 3 && image->comps[0].dx == image->comps[0].dy
        && image->comps[1].dx != 1)
        ycc = true;

    PixelBuffer out = PixelBuffer::allocate(width, height);
    if (out.isNull())
        return std::nullopt;
    std::vector<uint8_t> inks(cmyk ? size_t(width) * 4 : 0);
    for (int y = 0; y < height; ++y) {
        // Polled every 128 rows, which keeps the cost of the callback low.
        if ((y & 127) == 0 && isCancelled(cancelled))
            return std::nullopt;
        uint8_t *dst = out.row(y);
        for (int x = 0; x < width; ++x) {
            uint8_t *o = dst + 4 * x;
            if (cmyk) {
                for (int k = 0; k < 4; ++k)
                    inks[4 * x + k] = channels[colours[k]].at(x, y);
            } else if (colours.size() >= 3) {
                const uint8_t a = channels[colours[0]].at(x, y);
                const uint8_t b = channels[colours[1]].at(x, y);
                const uint8_t c = channels[colours[2]].at(x, y);
                if (ycc) {
                    // Samples are already 8-bit here, so the chroma centre is 128 whatever the
                    // stored precision. With Y 100, Cb 128 and Cr 178 the pixel becomes 170, 64,
                    // 100.
                    const double cb = b - 128.0;
                    const double cr = c - 128.0;
                    o[0] = uint8_t(std::clamp(std::lround(a + 1.402 * cr), 0L, 255L));
                    o[1] = uint8_t(std::clamp(std::lround(a - 0.344136 * cb - 0.714136 * cr), 0L, 255L));
                    o[2] = uint8_t(std::clamp(std::lround(a + 1.772 * cb), 0L, 255L));
                } else {
                    o[0] = a;
                    o[1] = b;
                    o[2] = c;
                }
            } else {
                // One colour fills all three channels. If the sole component is marked as alpha,
                // colours is empty and that component serves as gray too.
                o[0] = o[1] = o[2] = channels[colours.empty() ? 0 : colours[0]].at(x, y);
            }
            o[3] = alpha >= 0 ? channels[alpha].at(x, y) : 255;
        }
        if (cmyk) {
            cmykRowToRgba(inks.data(), dst, width, false);
            // Written after the ink conversion so that the component's alpha is what remains in
            // the row.
            if (alpha >= 0)
                for (int x = 0; x < width; ++x)
                    dst[4 * x + 3] = channels[alpha].at(x, y);
        }
    }
    // (A CIELab image carries its parameters in the profile buffer with a zero length.)
    if (isCieLab(image) && colours.size() >= 3)
        labToRgb(image, {channels[colours[0]], channels[colours[1]], channels[colours[2]]}, width, height, out);
    // A CMYK profile describes inks, not the RGB values already made from them, so it is not
    // applied here.
    if (image->icc_profile_buf && image->icc_profile_len > 0 && !cmyk) {
        const QByteArray icc(reinterpret_cast<const char *>(image->icc_profile_buf), int(image->icc_profile_len));
        convertRgbaToSrgb(icc, out.data.get(), width, height, out.bytesPerRow());
    }
    // Has to come last: the profile and Lab steps work on straight colour values.
    premultiply(out);
    return out;
}

// Keeps the compressed data and the properties taken from the header. Each decode starts afresh
// with its own Decoder, so no library state is held between calls.
class Jp2Source : public FrameListSource {
public:
    Jp2Source(const QByteArray &data, int width, int height, int resolutions, const opj_image_t *header)
        : FrameListSource(QStringLiteral("image/jp2"), data), m_width(width), m_height(height),
          m_resolutions(resolutions)
    {
        const int count = int(header->numcomps);
        // Follows the same count rule as toRgba, so HasAlpha agrees with the pixels for unmarked
        // components.
        bool alpha = count == 2 || count == 4;
        for (int c = 0; c < count; ++c)
            alpha = alpha || header->comps[c].alpha;
        QString model = count >= 3 ? QStringLiteral("RGB") : QStringLiteral("Gray");
        if (header->color_space == OPJ_CLRSPC_CMYK) {
            model = QStringLiteral("CMYK");
            // Four components are the inks, so alpha needs a fifth.
            alpha = count >= 5;
        }
        QVariantMap p = basicProperties(width, height, alpha, model, int(header->comps[0].prec));
        if (header->icc_profile_buf && header->icc_profile_len > 0) {
            m_raw.icc = QByteArray(reinterpret_cast<const char *>(header->icc_profile_buf), int(header->icc_profile_len));
            setProfileName(p, m_raw.icc);
        }
        double dpiX = 0;
        double dpiY = 0;
        // A raw codestream has no boxes, so resolution and metadata are looked for in JP2 files
        // alone.
        if (isJp2(data) && jp2Resolution(data, dpiX, dpiY))
            setResolution(p, dpiX, dpiY);
        if (isJp2(data))
            metadata::readFromFile(data, &p, &m_raw);
        m_frames.append(p);
    }

protected:
    // The index is ignored because there is a single frame. The result can be larger than
    // maxPixelSize, since levels halve the size and cannot hit it exactly.
    std::optional<PixelBuffer> decode(int, int maxPixelSize, const CancelCheck &cancelled) override
    {
        const int reduction = jp2ReductionFor(m_width, m_height, m_resolutions, maxPixelSize);
        std::optional<PixelBuffer> image = decodeAt(reduction, cancelled);
        // A cancelled decode also yields none; testing for it here avoids starting a full decode
        // that nobody wants.
        if (!image && reduction > 0 && !isCancelled(cancelled))
            image = decodeAt(0, cancelled);   // a tile may allow fewer levels than the main header says
        return image;
    }

private:
    std::optional<PixelBuffer> decodeAt(int reduction, const CancelCheck &cancelled)
    {
        Decoder decoder(m_data);
        if (!decoder.readHeader())
            return std::nullopt;
        opj_image_t *image = decoder.image();
        // Counted at the reduced size and before decoding, when the library would allocate the
        // planes. A 16384 x 16384 gray image is exactly at the limit; the same size in RGB passes
        // only from reduction 1 on, with 3 * 8192 * 8192 samples.
        int64_t samples = 0;
        for (OPJ_UINT32 c = 0; c < image->numcomps; ++c)
            samples += ceilShift(image->comps[c].w, reduction) * ceilShift(image->comps[c].h, reduction);
        if (samples > kMaxSamples || isCancelled(cancelled))
            return std::nullopt;
        lastReduction = reduction;
        // The library is not interrupted while it decodes, so cancelling takes effect before or
        // after this call.
        if (!decoder.decode(reduction) || isCancelled(cancelled))
            return std::nullopt;
        // Both corners are rounded up before subtracting, because the image may not start at 0.
        // From 1 to 6 at reduction 1 the width is 3 - 1 = 2, while halving the width 5 would give
        // 3.
        const int width = int(ceilShift(image->x1, reduction) - ceilShift(image->x0, reduction));
        const int height = int(ceilShift(image->y1, reduction) - ceilShift(image->y0, reduction));
        if (width <= 0 || height <= 0)
            return std::nullopt;
        return toRgba(image, width, height, cancelled);
    }

    int m_width;
    int m_height;
    int m_resolutions;
};

} // namespace

int jp2ReductionFor(int width, int height, int resolutions, int maxPixelSize)
{
    if (maxPixelSize <= 0 || width <= 0 || height <= 0)
        return 0;
    const int64_t longer = std::max(width, height);
    int r = 0;
    // For 4000 pixels, 6 resolutions and a limit of 300 the sides go 2000, 1000, 500; the next
    // would be 250, so r stays 3. The last condition stops once a level no longer shrinks the
    // side, as at 1 pixel.
    while (r + 1 < resolutions && r < 30 && ceilShift(longer, r + 1) >= maxPixelSize
           && ceilShift(longer, r + 1) < ceilShift(longer, r))
        ++r;
    return r;
}

int jp2LastReduction()
{
    return lastReduction;
}

// Needs 12 bytes at most, so it works on the short head as well as on the whole data in openJp2.
bool sniffJp2(const QByteArray &head)
{
    return isJp2(head) || isJ2k(head);
}

// Reads the header without decoding pixels. The decoder and its image end with this call, so the
// source must copy what it needs from the header in its constructor.
std::shared_ptr<ImageSource> openJp2(const QByteArray &data)
{
    if (!sniffJp2(data))
        return nullptr;
    Decoder decoder(data);
    if (!decoder.readHeader())
        return nullptr;
    const opj_image_t *image = decoder.image();
    const int64_t width = int64_t(image->x1) - image->x0;
    const int64_t height = int64_t(image->y1) - image->y0;
    if (width <= 0 || height <= 0 || width * height > kMaxFramePixels || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return nullptr;
    // A precision of 0 would make Channel::max 0 and at() divide by it; above 31 bits a sample no
    // longer fits the library's signed 32-bit values.
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c)
        if (image->comps[c].prec < 1 || image->comps[c].prec > 31 || image->comps[c].dx == 0 || image->comps[c].dy == 0)
            return nullptr;
    return std::make_shared<Jp2Source>(data, int(width), int(height), decoder.resolutions(), image);
}

} // namespace imageio
