// PNG through libpng. libpng reports errors by longjmp; the functions that
// call setjmp below hold only plain C data.
#include "Codecs.h"
#include "ColorManagement.h"
#include "Metadata.h"
#include "PixelOps.h"

#include <QVariantList>

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace imageio {

namespace {

// Limits handed to libpng: no side above this (the pixel limit applies too),
// no ancillary chunk above this many bytes.
constexpr png_uint_32 kMaxSide = 1u << 20;
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;

// A cursor over borrowed bytes. pos never passes size, which the subtraction in pngRead() relies
// on.
struct MemoryReader {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

// Delivers the whole length or nothing. Comparing with the remaining bytes avoids the overflow
// that pos + length could have, and png_error() does not return, so the copy runs only when the
// data is there.
extern "C" void pngRead(png_structp png, png_bytep out, size_t length)
{
    MemoryReader *r = static_cast<MemoryReader *>(png_get_io_ptr(png));
    if (length > r->size - r->pos)
        png_error(png, "read past end");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// libpng requires that its error handler does not return. The jump lands in the setjmp branch of
// readPngHeader() or decodePng(), whichever is running.
extern "C" void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print to stderr.
extern "C" void pngWarning(png_structp, png_const_charp) {}

// The text of a chunk that may matter, copied out as plain bytes.
struct Blob {
    uint8_t *data;
    size_t size;
};

// Filled by readPngHeader() and read by the PngSource constructor. The has... flags tell whether
// the matching values were in the file; for a blob, a null data pointer means it is absent.
struct PngInfo {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    int interlace;
    int hasTrns;
    int hasIccp;
    int hasSrgb;
    int srgbIntent;
    int hasGama;
    double gamma;
    int hasPhys;
    png_uint_32 xPixelsPerUnit;
    png_uint_32 yPixelsPerUnit;
    int physUnit;
    Blob exif;
    Blob icc;
    Blob xmp;
    Blob rawProfileExif;   // ImageMagick's hex-coded "Raw profile type exif" text
};

// Clears the pointers after freeing them, so a second call does no harm. Absent blobs are null,
// which free() accepts.
void freeInfo(PngInfo *info)
{
    std::free(info->exif.data);
    std::free(info->icc.data);
    std::free(info->xmp.data);
    std::free(info->rawProfileExif.data);
    info->rawProfileExif = Blob{nullptr, 0};
    info->exif = Blob{nullptr, 0};
    info->icc = Blob{nullptr, 0};
    info->xmp = Blob{nullptr, 0};
}

// Returns a malloc'ed copy that freeInfo() releases. Empty input and a failed allocation both give
// a null blob, so a chunk that could not be copied is treated as absent.
Blob copyBlob(const void *data, size_t size)
{
    Blob b{nullptr, 0};
    if (!data || size == 0)
        return b;
    b.data = static_cast<uint8_t *>(std::malloc(size));
    if (b.data) {
        std::memcpy(b.data, data, size);
        b.size = size;
    }
    return b;
}

// Must run before png_read_info(), since the limits apply to chunks as they are read. It also has
// to come after setjmp, as the libpng calls here may report errors. The cache limit bounds how
// many ancillary chunks libpng keeps.
void setUp(png_structp png, png_infop info, MemoryReader *reader)
{
    png_set_read_fn(png, reader, pngRead);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, 1000);
    (void)info;
}

// Reads the chunks up to the image data; 0 on success. On success the blobs
// of *out belong to the caller (freeInfo).
int readPngHeader(const uint8_t *data, size_t size, PngInfo *out)
{
    // Has to come before the first thing that can fail: the error branch frees the blobs and must
    // find either null or a real allocation in them.
    std::memset(out, 0, sizeof *out);
    MemoryReader reader{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return 1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 1;
    }
    // Returns 0 when first reached and 1 when pngError() jumps back. Any libpng error further down
    // therefore ends here, with the blobs copied so far released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        freeInfo(out);
        return 1;
    }
    setUp(png, info, &reader);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    out->colorType = png_get_color_type(png, info);
    out->interlace = png_get_interlace_type(png, info);
    out->hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (png_get_valid(png, info, PNG_INFO_sRGB)) {
        out->hasSrgb = 1;
        png_get_sRGB(png, info, &out->srgbIntent);
    }
    if (png_get_valid(png, info, PNG_INFO_gAMA)) {
        out->hasGama = 1;
        png_get_gAMA(png, info, &out->gamma);
    }
    if (png_get_valid(png, info, PNG_INFO_pHYs)) {
        out->hasPhys = 1;
        png_get_pHYs(png, info, &out->xPixelsPerUnit, &out->yPixelsPerUnit, &out->physUnit);
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    // The profile, like the EXIF block and the texts below, belongs to the info struct and goes
    // away with png_destroy_read_struct(), hence the copies.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile) {
        out->hasIccp = 1;
        out->icc = copyBlob(profile, profileLength);
    }
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) && exif)
        out->exif = copyBlob(exif, exifLength);
    png_textp texts = nullptr;
    int textCount = 0;
    png_get_text(png, info, &texts, &textCount);
    for (int i = 0; i < textCount; ++i) {
        if (texts[i].key && std::strcmp(texts[i].key, "XML:com.adobe.xmp") == 0 && !out->xmp.data) {
            // libpng keeps the length of an iTXt text in itxt_length and leaves text_length at 0.
            // The plain and compressed Latin-1 kinds have lower compression values and use
            // text_length.
            const size_t length = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE ? texts[i].itxt_length
                                                                                       : texts[i].text_length;
            out->xmp = copyBlob(texts[i].text, length);
        }
        if (texts[i].key && !out->rawProfileExif.data &&
            (std::strcmp(texts[i].key, "Raw profile type exif") == 0 ||
             std::strcmp(texts[i].key, "Raw profile type APP1") == 0))
            out->rawProfileExif = copyBlob(texts[i].text, texts[i].text_length);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

enum { PngOk = 0, PngFailed = 1, PngCancelled = 2 };

// Selects between two ways of decoding: into a full frame through rows, or one row at a time
// through scratch and rowDone. It holds only borrowed pointers, which the caller keeps alive until
// decodePng() returns.
struct PngDecodeParams {
    const uint8_t *data;
    size_t size;
    uint8_t **rows;          // height row pointers into the RGBA buffer, or null:
    uint8_t *scratch;        // then each row is decoded here (not interlaced only)
    void (*rowDone)(void *context, uint8_t *row);   // and handed over; must not throw
    void *rowContext;
    png_uint_32 width;
    png_uint_32 height;
    bool (*cancelled)(void *);
    void *cancelContext;
};

// Asks libpng to turn every PNG colour layout into 8-bit RGBA with straight alpha, then reads the
// rows in order. After a failure or a cancel the caller's rows may be partly written, so the
// callers drop the buffer unless the result is PngOk.
int decodePng(const PngDecodeParams *p)
{
    MemoryReader reader{p->data, p->size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return PngFailed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngFailed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngFailed;
    }
    setUp(png, info, &reader);
    png_read_info(png, info);
    // The caller sized its buffers from an earlier header read. Another size here would make the
    // row writes run past them.
    if (png_get_image_width(png, info) != p->width || png_get_image_height(png, info) != p->height) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngFailed;
    }
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);                       // palette, low gray depths, tRNS to alpha
    // Scales the 16-bit value instead of cutting off its low byte: 0x00FF becomes 1, where cutting
    // would give 0.
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no effect where alpha exists
    const int passes = png_set_interlace_handling(png);
    // Each pass of an interlaced image adds pixels to rows left by the passes before it. A single
    // scratch row cannot keep them, so this mode accepts only one pass.
    if (!p->rows && passes != 1) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngFailed;
    }
    png_read_update_info(png, info);
    // Last check that the transformations really give four bytes per pixel, because rows and
    // scratch have room for exactly that.
    if (png_get_rowbytes(png, info) != size_t(p->width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngFailed;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < p->height; ++y) {
            // Asked every 16 rows, starting with row 0 of each pass, which keeps the cost of the
            // callback low and the wait after a cancel short.
            if (p->cancelled && (y & 15) == 0 && p->cancelled(p->cancelContext)) {
                png_destroy_read_struct(&png, &info, nullptr);
                return PngCancelled;
            }
            if (p->rows) {
                // For interlaced images the same row is passed again in each pass; libpng then
                // sets only the pixels of that pass and leaves the earlier ones in place.
                png_read_row(png, p->rows[y], nullptr);
            } else {
                png_read_row(png, p->scratch, nullptr);
                // The next read overwrites scratch, so the callback has to finish with the row
                // before it returns. An exception from it would skip the destroy call below and
                // leak the libpng structs.
                p->rowDone(p->rowContext, p->scratch);
            }
        }
    }
    // Reads on to the end chunk. Data that stops before it raises a libpng error, so the decode
    // fails even though all rows were read.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngOk;
}

// Lets the plain function pointer in PngDecodeParams reach a CancelCheck. Callers pass it only
// when their check is set, so there is always something to call here.
bool callCancel(void *context)
{
    return (*static_cast<const CancelCheck *>(context))();
}

// Makes a deep copy, so the blob can be freed while the array lives on.
QByteArray toByteArray(const Blob &b)
{
    return b.data ? QByteArray(reinterpret_cast<const char *>(b.data), qsizetype(b.size)) : QByteArray();
}

// "\nexif\n   <length>\n<hex digits over lines>": the bytes, or empty.
QByteArray decodeRawProfile(const QByteArray &text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.size() < 3)
        return {};
    bool ok = false;
    const qlonglong length = lines[1].trimmed().toLongLong(&ok);
    // Each byte takes two digits, so a length above the size of the text itself cannot be right.
    if (!ok || length <= 0 || length > text.size())
        return {};
    QByteArray hex;
    for (qsizetype i = 2; i < lines.size(); ++i)
        hex.append(lines[i].trimmed());
    const QByteArray bytes = QByteArray::fromHex(hex);
    // Too few bytes reject the block; surplus ones are cut off below.
    if (bytes.size() < length)
        return {};
    return bytes.left(qsizetype(length));
}

// Properties and raw metadata are collected once in the constructor; pixels are not cached, and
// each image or thumbnail call decodes m_data again.
class PngSource final : public ImageSource {
public:
    // The casts to int cannot overflow, because setUp() limits both sides to 1 << 20. The blobs in
    // info are copied, so the caller may free them afterwards.
    PngSource(const QByteArray &data, const PngInfo &info)
        : m_data(data), m_width(int(info.width)), m_height(int(info.height)),
          m_interlaced(info.interlace != PNG_INTERLACE_NONE),
          m_alpha((info.colorType & PNG_COLOR_MASK_ALPHA) || info.hasTrns)
    {
        QVariantMap &p = m_properties;
        p.insert(QLatin1String(key::PixelWidth), m_width);
        p.insert(QLatin1String(key::PixelHeight), m_height);
        p.insert(QLatin1String(key::Depth), info.bitDepth);
        p.insert(QLatin1String(key::HasAlpha), m_alpha);
        // Palette images carry the colour bit too and are reported as RGB.
        p.insert(QLatin1String(key::ColorModel),
                 (info.colorType & PNG_COLOR_MASK_COLOR) ? QStringLiteral("RGB") : QStringLiteral("Gray"));
        QVariantMap png;
        png.insert(QStringLiteral("InterlaceType"), info.interlace);
        if (info.hasGama)
            png.insert(QStringLiteral("Gamma"), info.gamma);
        if (info.hasSrgb)
            png.insert(QStringLiteral("sRGBIntent"), info.srgbIntent);
        if (info.hasPhys) {
            png.insert(QStringLiteral("XPixelsPerMeter"), qlonglong(info.xPixelsPerUnit));
            png.insert(QStringLiteral("YPixelsPerMeter"), qlonglong(info.yPixelsPerUnit));
            if (info.physUnit == PNG_RESOLUTION_METER && info.xPixelsPerUnit > 0 && info.yPixelsPerUnit > 0) {
                // An inch is 0.0254 metres, so 2835 pixels per metre come out as about 72 DPI.
                // This is set before the EXIF block is read, whose resolution then does not
                // replace it.
                p.insert(QLatin1String(key::DPIWidth), info.xPixelsPerUnit * 0.0254);
                p.insert(QLatin1String(key::DPIHeight), info.yPixelsPerUnit * 0.0254);
            }
        }
        p.insert(QLatin1String(key::PNGDictionary), png);
        m_raw.icc = toByteArray(info.icc);
        if (!m_raw.icc.isEmpty()) {
            const QString name = iccDescription(m_raw.icc);
            if (!name.isEmpty())
                p.insert(QLatin1String(key::ProfileName), name);
        }
        // A real EXIF chunk wins over the hex text form. Both come before the XMP packet, which
        // supplies an orientation only if EXIF gave none.
        if (info.exif.data)
            metadata::readFromExif(toByteArray(info.exif), &p, &m_raw);
        else if (info.rawProfileExif.data)
            metadata::readFromExif(decodeRawProfile(toByteArray(info.rawProfileExif)), &p, &m_raw);
        if (info.xmp.data) {
            m_raw.xmp = toByteArray(info.xmp);
            metadata::readFromXmp(m_raw.xmp, &p);
        }
    }

    QString type() const override { return QStringLiteral("image/png"); }
    int count() const override { return 1; }
    QVariantMap propertiesAtIndex(int index) const override { return index == 0 ? m_properties : QVariantMap(); }
    QVariantMap properties() const override { return {}; }
    RawMetadata rawMetadata() const override { return m_raw; }

    std::optional<PixelBuffer> createImageAtIndex(int index, const CancelCheck &cancelled) override
    {
        if (index != 0)
            return std::nullopt;
        PixelBuffer buffer = PixelBuffer::allocate(m_width, m_height);
        if (buffer.isNull())
            return std::nullopt;
        // libpng writes through these pointers straight into the frame, so no copy follows the
        // decode.
        std::vector<uint8_t *> rows(static_cast<size_t>(m_height));
        for (int y = 0; y < m_height; ++y)
            rows[size_t(y)] = buffer.row(y);
        PngDecodeParams params;
        params.data = reinterpret_cast<const uint8_t *>(m_data.constData());
        params.size = size_t(m_data.size());
        params.rows = rows.data();
        params.scratch = nullptr;
        params.rowDone = nullptr;
        params.rowContext = nullptr;
        params.width = png_uint_32(m_width);
        params.height = png_uint_32(m_height);
        params.cancelled = cancelled ? callCancel : nullptr;
        params.cancelContext = const_cast<CancelCheck *>(&cancelled);
        if (decodePng(&params) != PngOk)
            return std::nullopt;
        // The profile describes straight colours, so the conversion has to come before
        // premultiplying. Done the other way round, a half transparent colour would be converted
        // as if it were a darker one.
        if (!m_raw.icc.isEmpty())
            convertRgbaToSrgb(m_raw.icc, buffer.data.get(), m_width, m_height, buffer.bytesPerRow());
        if (m_alpha)   // else every pixel is opaque already (the filler)
            premultiply(buffer);
        return buffer;
    }

    std::optional<PixelBuffer> createThumbnailAtIndex(int index, int maxPixelSize, const CancelCheck &cancelled) override
    {
        if (index != 0 || maxPixelSize <= 0)
            return std::nullopt;
        const QSize size = fitSize(m_width, m_height, maxPixelSize);
        // Streaming pays off only when the size really shrinks. An image already within
        // maxPixelSize takes the full decode below, and resampleToFit() then hands back the same
        // pixels.
        if (!m_interlaced && size != QSize(m_width, m_height))
            return reduceWhileDecoding(size, cancelled);
        // Interlaced rows arrive in seven passes: they need the whole frame.
        std::optional<PixelBuffer> full = createImageAtIndex(index, cancelled);
        if (!full)
            return std::nullopt;
        PixelBuffer reduced = resampleToFit(*full, maxPixelSize);
        if (reduced.isNull())
            return std::nullopt;
        return reduced;
    }

    // The EXIF block may come from the EXIF chunk or from the hex text. The JPEG inside it is
    // opened as a source of its own, which does the scaling; with maxPixelSize at 0 or less it is
    // decoded at its stored size.
    std::optional<PixelBuffer> copyEmbeddedThumbnail(int maxPixelSize) override
    {
        if (m_raw.exif.isEmpty())
            return std::nullopt;
        const QByteArray thumb = metadata::exifThumbnail(m_raw.exif);
        if (thumb.isEmpty())
            return std::nullopt;
        std::shared_ptr<ImageSource> source = openJpeg(thumb);
        if (!source)
            return std::nullopt;
        return maxPixelSize > 0 ? source->createThumbnailAtIndex(0, maxPixelSize, {}) : source->createImageAtIndex(0, {});
    }

private:
    // What rowDone() needs for one decode. The pointers refer to locals of reduceWhileDecoding(),
    // which outlive the decodePng() call.
    struct Streaming {
        RowReducer *reducer;
        const ColorTransform *transform;
        int width;
        bool alpha;
    };

    // Applies the steps of the full decode to a single row, in the same order: colour conversion,
    // premultiplying, then averaging. The first two work in place, as scratch is refilled for the
    // next row anyway.
    static void rowDone(void *context, uint8_t *row)
    {
        const Streaming *s = static_cast<const Streaming *>(context);
        if (s->transform)
            s->transform->convertRow(row, row, s->width);
        if (s->alpha)
            premultiplyRow(row, s->width);
        s->reducer->addRow(row);
    }

    // Rows go through the reducer as they are decoded: no full-size frame.
    std::optional<PixelBuffer> reduceWhileDecoding(const QSize &size, const CancelCheck &cancelled)
    {
        RowReducer reducer(m_width, m_height, size.width(), size.height());
        if (reducer.isNull())
            return std::nullopt;
        std::unique_ptr<ColorTransform> transform;
        // libpng has already spread gray samples over R, G and B, so a gray profile needs the
        // input kind that expects this. If no transform can be made, rowDone() passes the colours
        // on unconverted.
        if (!m_raw.icc.isEmpty()) {
            const QString model = iccColorModel(m_raw.icc);
            transform = ColorTransform::create(m_raw.icc, model == QLatin1String("Gray") ? IccInput::GrayInRgba
                                                                                            : IccInput::Rgba);
        }
        // The nothrow form turns a failed allocation into an empty result instead of an exception.
        std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[size_t(m_width) * 4]);
        if (!scratch)
            return std::nullopt;
        Streaming streaming{&reducer, transform.get(), m_width, m_alpha};
        PngDecodeParams params;
        params.data = reinterpret_cast<const uint8_t *>(m_data.constData());
        params.size = size_t(m_data.size());
        params.rows = nullptr;
        params.scratch = scratch.get();
        params.rowDone = rowDone;
        params.rowContext = &streaming;
        params.width = png_uint_32(m_width);
        params.height = png_uint_32(m_height);
        params.cancelled = cancelled ? callCancel : nullptr;
        params.cancelContext = const_cast<CancelCheck *>(&cancelled);
        if (decodePng(&params) != PngOk)
            return std::nullopt;
        PixelBuffer result = reducer.result();
        if (result.isNull())
            return std::nullopt;
        return result;
    }

    QByteArray m_data;
    int m_width;
    int m_height;
    bool m_interlaced;
    bool m_alpha;   // an alpha channel or a tRNS chunk
    QVariantMap m_properties;
    RawMetadata m_raw;
};

// Walks the chunk list: false when a chunk runs past the end of the data or an
// ancillary chunk is larger than libpng may allocate for it. libpng itself
// would allocate a chunk's declared length before finding the data missing.
bool chunksFit(const QByteArray &data)
{
    const auto *d = reinterpret_cast<const uint8_t *>(data.constData());
    const qint64 size = data.size();
    // Skips the 8-byte signature. The 12 added for each chunk are its length, type and checksum
    // fields, so a header chunk with 13 bytes of data puts the next chunk at 8 + 12 + 13 = 33.
    qint64 pos = 8;
    while (pos + 12 <= size) {
        const quint32 length = (quint32(d[pos]) << 24) | (quint32(d[pos + 1]) << 16) | (quint32(d[pos + 2]) << 8) |
                               quint32(d[pos + 3]);
        const bool idat = std::memcmp(d + pos + 4, "IDAT", 4) == 0;
        // PNG allows chunk lengths up to 2^31 - 1. The sum is taken in 64 bits, so a huge declared
        // length cannot wrap round and seem to fit.
        if (length > 0x7FFFFFFFu || pos + 12 + qint64(length) > size)
            return false;
        // Image data is exempt, as a large picture may hold it in one big chunk.
        if (!idat && length > kMaxChunkBytes)
            return false;
        // Bytes after the end chunk are not looked at.
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0)
            return true;
        pos += 12 + qint64(length);
    }
    return true;   // a file cut short after its last whole chunk: libpng decides
}

} // namespace

bool sniffPng(const QByteArray &head)
{
    return head.startsWith("\x89PNG\r\n\x1a\n");
}

// The cheap checks come first, so libpng sees only data with the right signature and plausible
// chunk lengths. Null means that the data is not a PNG or its header cannot be read.
std::shared_ptr<ImageSource> openPng(const QByteArray &data)
{
    if (!sniffPng(data) || !chunksFit(data))
        return nullptr;
    PngInfo info;
    if (readPngHeader(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), &info) != 0)
        return nullptr;
    std::shared_ptr<ImageSource> source;
    if (info.width > 0 && info.height > 0)
        source = std::make_shared<PngSource>(data, info);
    // Needed whether or not a source was made, since a successful header read leaves the blobs to
    // this function.
    freeInfo(&info);
    return source;
}

} // namespace imageio
