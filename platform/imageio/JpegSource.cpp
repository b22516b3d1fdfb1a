// JPEG through libjpeg-turbo. Errors of the library leave through longjmp;
// the functions that call setjmp below hold only plain C data, so no C++
// object is ever skipped by the jump.
#include "JpegSource.h"

#include "Codecs.h"
#include "ColorManagement.h"
#include "Metadata.h"
#include "PixelOps.h"

#include <QVariantList>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <jpeglib.h>
#include <jerror.h>

namespace imageio {

namespace {

thread_local QSize t_lastDecodedSize;

// The memory libjpeg may take for its own buffers (the coefficient arrays of a
// progressive file); a file that needs more is refused.
constexpr long kMaxLibjpegMemory = 2047L * 1024 * 1024;
// What libjpeg needs besides the coefficient arrays: row buffers, tables.
constexpr long kLibjpegWorkingMemory = 48L * 1024 * 1024;

// The most libjpeg needs for a file of this many bytes. A file whose image is
// kept whole as coefficients (progressive, or several scans) codes every 8 x 8
// block of every component at least once, and Huffman coding gives each
// block's DC value at least one bit: at most 8 blocks of 128 bytes of
// coefficients per byte of file. Arithmetic coding can go below one bit, so
// it gets more room. A few bytes declaring a huge frame are refused before
// libjpeg takes the frame's coefficient memory.
long libjpegMemoryCap(unsigned long fileBytes, bool arithmetic)
{
    const double perByte = arithmetic ? 32.0 * 1024 : 1024.0;
    return long(std::min<double>(double(kMaxLibjpegMemory), double(kLibjpegWorkingMemory) + perByte * double(fileBytes)));
}
// A full frame's bytes are at most this many times the file's bytes for the
// frame's memory to be taken ahead of the decode (photographs compress to a
// tenth or so; a frame of 1 GB needs a file of 4 MB).
constexpr int64_t kFillRatio = 256;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool dataEnded = false;   // libjpeg reached the end of the data and pads from here on
};

extern "C" void jpegErrorExit(j_common_ptr cinfo)
{
    ErrorManager *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    longjmp(err->jump, 1);
}

extern "C" void jpegOutputMessage(j_common_ptr) {}

extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    // Warnings (level -1) are counted by libjpeg; the trace messages are dropped.
    if (level < 0) {
        cinfo->err->num_warnings++;
        // The data ran out, or the entropy data ran into the end-of-image marker.
        const bool atEnd = cinfo->is_decompressor && cinfo->err->msg_code == JWRN_HIT_MARKER
                           && reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker == 0xD9;
        if (cinfo->err->msg_code == JWRN_JPEG_EOF || atEnd)
            reinterpret_cast<ErrorManager *>(cinfo->err)->dataEnded = true;
    }
}

void setUpErrors(ErrorManager *err)
{
    jpeg_std_error(&err->pub);
    err->pub.error_exit = jpegErrorExit;
    err->pub.output_message = jpegOutputMessage;
    err->pub.emit_message = jpegEmitMessage;
}

struct HeaderInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool adobe = false;
    bool progressive = false;
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    bool jfif = false;
    int jfifMajor = 0;
    int jfifMinor = 0;
};

// Output sizes of the scale denominators 1, 2, 4, 8 (index 0..3).
struct ScaledSizes {
    int width[4];
    int height[4];
};

// Reads the header; 0 on success.
int readHeader(const uint8_t *data, unsigned long size, HeaderInfo *info, ScaledSizes *sizes)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = &err.pub;
    setUpErrors(&err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    info->width = int(cinfo.image_width);
    info->height = int(cinfo.image_height);
    info->components = cinfo.num_components;
    info->colorSpace = cinfo.jpeg_color_space;
    info->adobe = cinfo.saw_Adobe_marker;
    info->progressive = cinfo.progressive_mode;
    info->jfif = cinfo.saw_JFIF_marker;
    info->jfifMajor = cinfo.JFIF_major_version;
    info->jfifMinor = cinfo.JFIF_minor_version;
    info->densityUnit = cinfo.density_unit;
    info->xDensity = cinfo.X_density;
    info->yDensity = cinfo.Y_density;
    for (int i = 0; i < 4; ++i) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = 1u << i;
        jpeg_calc_output_dimensions(&cinfo);
        sizes->width[i] = int(cinfo.output_width);
        sizes->height[i] = int(cinfo.output_height);
    }
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

enum DecodeResult { DecodeOk = 0, DecodeFailed = 1, DecodeCancelled = 2 };

struct DecodeParams {
    const uint8_t *data;
    unsigned long size;
    unsigned scaleDenom;        // 1, 2, 4, 8
    uint8_t *pixels;            // width x height x 4, RGBA out; or null:
    uint8_t *row;               // then each row is decoded here (width x 4 bytes)
    void (*rowDone)(void *context, uint8_t *row);   // and handed over; must not throw
    void *rowContext;
    size_t bytesPerRow;
    int width;                  // expected output size
    int height;
    int cmyk;                   // decode as CMYK and convert
    int inverted;               // Adobe CMYK
    const ColorTransform *cmykTransform;   // may be null: plain conversion
    uint8_t *scratch;           // width x 4 bytes for CMYK rows
    bool (*cancelled)(void *);
    void *cancelContext;
    int *outWidth;
    int *outHeight;
    int *outRows;               // rows the data covered
    void (*rowsBegin)(void *);   // may be null: called once the decoder is set up
    void *rowsBeginContext;
};

int decodeScanlines(const DecodeParams *p)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = &err.pub;
    setUpErrors(&err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeFailed;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    jpeg_mem_src(&cinfo, p->data, p->size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeFailed;
    }
    cinfo.mem->max_memory_to_use = libjpegMemoryCap(p->size, cinfo.arith_code);
    cinfo.scale_num = 1;
    cinfo.scale_denom = p->scaleDenom;
    cinfo.out_color_space = p->cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&cinfo);
    *p->outWidth = int(cinfo.output_width);
    *p->outHeight = int(cinfo.output_height);
    if (int(cinfo.output_width) != p->width || int(cinfo.output_height) != p->height ||
        cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeFailed;
    }
    // Data that ends while rows are given out (a sequential file cut short, or
    // a few bytes declaring a huge frame) ends the rows there: libjpeg would
    // pad every further row with gray, at the cost of the whole frame. A file
    // of several scans was read whole into coefficients before the first row
    // (their memory bounded by the file's size above): its rows all come.
    const bool wholeBeforeRows = jpeg_has_multiple_scans(&cinfo);
    if (p->rowsBegin)
        p->rowsBegin(p->rowsBeginContext);
    while (cinfo.output_scanline < cinfo.output_height) {
        if (err.dataEnded && !wholeBeforeRows)
            break;
        const int y = int(cinfo.output_scanline);
        if (p->cancelled && (y & 15) == 0 && p->cancelled(p->cancelContext)) {
            jpeg_destroy_decompress(&cinfo);
            return DecodeCancelled;
        }
        uint8_t *row = p->pixels ? p->pixels + p->bytesPerRow * size_t(y) : p->row;
        JSAMPROW target = p->cmyk ? p->scratch : row;
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1)
            break;
        if (p->cmyk) {
            if (p->cmykTransform)
                p->cmykTransform->convertRow(p->scratch, row, p->width);
            else
                cmykRowToRgba(p->scratch, row, p->width, p->inverted != 0);
        }
        if (!p->pixels)
            p->rowDone(p->rowContext, row);
    }
    *p->outRows = int(cinfo.output_scanline);
    // A stream that ends early keeps the rows decoded so far (libjpeg fills the
    // rest); rows it never gave stay transparent, as in a fresh buffer.
    if (!p->pixels && cinfo.output_scanline < cinfo.output_height) {
        std::memset(p->row, 0, size_t(p->width) * 4);
        for (JDIMENSION y = cinfo.output_scanline; y < cinfo.output_height; ++y)
            p->rowDone(p->rowContext, p->row);
    }
    jpeg_destroy_decompress(&cinfo);
    return DecodeOk;
}

bool callCancel(void *context)
{
    const CancelCheck *check = static_cast<const CancelCheck *>(context);
    return (*check)();
}

// Marker segments before the first scan.
struct Segments {
    QByteArray exif;
    QByteArray xmp;
    QByteArray iptcIrb;   // Photoshop APP13
    QByteArray icc;
};

Segments scanSegments(const QByteArray &data)
{
    Segments s;
    const auto *d = reinterpret_cast<const uint8_t *>(data.constData());
    const qsizetype n = data.size();
    QByteArray iccChunks[256];
    int iccCount = 0;
    qsizetype pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF) {
            ++pos;   // tolerate stray bytes between segments
            continue;
        }
        const uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        const qsizetype length = (qsizetype(d[pos + 2]) << 8) | d[pos + 3];
        if (length < 2 || pos + 2 + length > n)
            break;
        const char *payload = reinterpret_cast<const char *>(d + pos + 4);
        const qsizetype size = length - 2;
        if (marker == 0xE1) {
            if (s.exif.isEmpty() && size > 6 && std::memcmp(payload, "Exif\0", 5) == 0)
                s.exif = QByteArray(payload + 6, size - 6);
            static const char xmpHeader[] = "http://ns.adobe.com/xap/1.0/";
            const qsizetype h = qsizetype(sizeof xmpHeader);   // with its NUL
            if (s.xmp.isEmpty() && size > h && std::memcmp(payload, xmpHeader, size_t(h)) == 0)
                s.xmp = QByteArray(payload + h, size - h);
        } else if (marker == 0xE2) {
            if (size > 14 && std::memcmp(payload, "ICC_PROFILE\0", 12) == 0) {
                const int seq = uint8_t(payload[12]);
                const int count = uint8_t(payload[13]);
                if (seq >= 1 && seq <= count) {
                    iccCount = std::max(iccCount, count);
                    if (iccChunks[seq - 1].isEmpty())
                        iccChunks[seq - 1] = QByteArray(payload + 14, size - 14);
                }
            }
        } else if (marker == 0xED) {
            if (size > 14 && std::memcmp(payload, "Photoshop 3.0\0", 14) == 0)
                s.iptcIrb.append(payload + 14, size - 14);
        }
        pos += 2 + length;
    }
    if (iccCount > 0) {
        QByteArray icc;
        bool complete = true;
        for (int i = 0; i < iccCount; ++i) {
            if (iccChunks[i].isEmpty())
                complete = false;
            icc.append(iccChunks[i]);
        }
        if (complete)
            s.icc = icc;
    }
    return s;
}

class JpegSource final : public ImageSource {
public:
    // The metadata (EXIF, XMP, IPTC) is parsed when first asked for: a decode
    // needs only the colour profile.
    JpegSource(const QByteArray &data, const HeaderInfo &info, const ScaledSizes &sizes)
        : m_data(data), m_info(info), m_sizes(sizes), m_segments(scanSegments(m_data))
    {
        m_raw.icc = m_segments.icc;
    }

    QString type() const override { return QStringLiteral("image/jpeg"); }
    int count() const override { return 1; }
    QVariantMap propertiesAtIndex(int index) const override
    {
        if (index != 0)
            return {};
        parseMetadata();
        return m_properties;
    }
    QVariantMap properties() const override { return {}; }
    RawMetadata rawMetadata() const override
    {
        parseMetadata();
        return m_raw;
    }

    std::optional<PixelBuffer> createImageAtIndex(int index, const CancelCheck &cancelled) override
    {
        if (index != 0)
            return std::nullopt;
        return decode(0, cancelled);
    }

    std::optional<PixelBuffer> createThumbnailAtIndex(int index, int maxPixelSize, const CancelCheck &cancelled) override
    {
        if (index != 0 || maxPixelSize <= 0)
            return std::nullopt;
        // The smallest DCT scale whose output still covers the wanted size.
        int level = 0;
        for (int i = 3; i >= 1; --i) {
            if (std::max(m_sizes.width[i], m_sizes.height[i]) >= maxPixelSize) {
                level = i;
                break;
            }
        }
        const QSize target = fitSize(m_info.width, m_info.height, maxPixelSize);
        if (target == QSize(m_sizes.width[level], m_sizes.height[level]))
            return decode(level, cancelled);
        // The scaled rows go through the reducer as they come: no frame at the DCT scale.
        RowReducer reducer(m_sizes.width[level], m_sizes.height[level], target.width(), target.height());
        if (reducer.isNull() || !decode(level, cancelled, &reducer))
            return std::nullopt;
        PixelBuffer result = reducer.result();
        if (result.isNull())
            return std::nullopt;
        return result;
    }

    std::optional<PixelBuffer> copyEmbeddedThumbnail(int maxPixelSize) override
    {
        parseMetadata();
        if (m_raw.exif.isEmpty())
            return std::nullopt;
        const QByteArray thumb = metadata::exifThumbnail(m_raw.exif);
        if (thumb.isEmpty() || !sniffJpeg(thumb))
            return std::nullopt;
        HeaderInfo info;
        ScaledSizes sizes;
        if (readHeader(reinterpret_cast<const uint8_t *>(thumb.constData()), (unsigned long)thumb.size(), &info,
                       &sizes) != 0)
            return std::nullopt;
        JpegSource embedded(thumb, info, sizes);
        std::optional<PixelBuffer> image = embedded.decode(0, {});
        if (!image)
            return std::nullopt;
        if (maxPixelSize > 0) {
            PixelBuffer reduced = resampleToFit(*image, maxPixelSize);
            if (reduced.isNull())
                return std::nullopt;
            return reduced;
        }
        return image;
    }

private:
    bool isCmyk() const { return m_info.colorSpace == JCS_CMYK || m_info.colorSpace == JCS_YCCK; }

    struct Streaming {
        RowReducer *reducer;
        const ColorTransform *transform;   // the embedded RGB or gray profile, or null
        int width;
    };

    static void rowDone(void *context, uint8_t *row)
    {
        const Streaming *s = static_cast<const Streaming *>(context);
        if (s->transform)
            s->transform->convertRow(row, row, s->width);
        s->reducer->addRow(row);   // opaque: nothing to premultiply
    }

    // The frame at DCT scale 1 / 2^level; with a reducer, every scaled row goes
    // into it instead and a null buffer tells success.
    std::optional<PixelBuffer> decode(int level, const CancelCheck &cancelled, RowReducer *reducer = nullptr)
    {
        const int width = m_sizes.width[level];
        const int height = m_sizes.height[level];
        PixelBuffer buffer;
        std::unique_ptr<uint8_t[]> row;
        const bool plausible = int64_t(m_data.size()) * kFillRatio >= int64_t(width) * height * 4;
        if (reducer) {
            row.reset(new (std::nothrow) uint8_t[size_t(width) * 4]);
            if (!row)
                return std::nullopt;
        } else {
            // A file that holds plausibly enough data for its frame gets the
            // frame's memory brought in ahead of the rows; one that claims a
            // huge frame on a few bytes takes memory only as rows arrive.
            buffer = plausible ? PixelBuffer::allocateToFill(width, height) : PixelBuffer::allocate(width, height);
            if (buffer.isNull())
                return std::nullopt;
        }
        const bool cmyk = isCmyk();
        std::unique_ptr<ColorTransform> cmykTransform;
        if (cmyk && !m_raw.icc.isEmpty())
            cmykTransform = ColorTransform::create(m_raw.icc, m_info.adobe ? IccInput::CmykInverted : IccInput::Cmyk);
        std::unique_ptr<ColorTransform> rgbTransform;
        if (reducer && !cmyk && !m_raw.icc.isEmpty()) {
            const QString model = iccColorModel(m_raw.icc);
            if (model == QLatin1String("RGB"))
                rgbTransform = ColorTransform::create(m_raw.icc, IccInput::Rgba);
            else if (model == QLatin1String("Gray"))
                rgbTransform = ColorTransform::create(m_raw.icc, IccInput::GrayInRgba);
        }
        std::unique_ptr<uint8_t[]> scratch;
        if (cmyk) {
            scratch.reset(new (std::nothrow) uint8_t[size_t(width) * 4]);
            if (!scratch)
                return std::nullopt;
        }
        Streaming streaming{reducer, rgbTransform.get(), width};
        DecodeParams p;
        p.data = reinterpret_cast<const uint8_t *>(m_data.constData());
        p.size = (unsigned long)m_data.size();
        p.scaleDenom = 1u << level;
        p.pixels = reducer ? nullptr : buffer.data.get();
        p.row = row.get();
        p.rowDone = rowDone;
        p.rowContext = &streaming;
        p.bytesPerRow = buffer.bytesPerRow();
        p.width = width;
        p.height = height;
        p.cmyk = cmyk;
        p.inverted = m_info.adobe;
        p.cmykTransform = cmykTransform.get();
        p.scratch = scratch.get();
        p.cancelled = cancelled ? callCancel : nullptr;
        p.cancelContext = const_cast<CancelCheck *>(&cancelled);
        int outWidth = 0;
        int outHeight = 0;
        int rows = 0;
        p.outWidth = &outWidth;
        p.outHeight = &outHeight;
        p.outRows = &rows;
        p.rowsBegin = [](void *frame) { static_cast<const PixelBuffer *>(frame)->beginFill(); };
        p.rowsBeginContext = &buffer;
        const int result = decodeScanlines(&p);
        t_lastDecodedSize = QSize(outWidth, outHeight);
        if (result != DecodeOk)
            return std::nullopt;
        if (reducer)
            return PixelBuffer();
        // A frame far larger than the file could fill, whose data ran out
        // before its rows did, is not handed on: nearly all of it would be
        // empty rows taking the frame's memory wherever it goes. Its reduced
        // decodes still show what the data covers.
        if (rows < height && !plausible)
            return std::nullopt;
        if (!cmyk && !m_raw.icc.isEmpty())
            convertRgbaToSrgb(m_raw.icc, buffer.data.get(), width, height, buffer.bytesPerRow());
        return buffer;
    }

    void parseMetadata() const
    {
        std::call_once(m_parsed, [this] { buildProperties(); });
    }

    void buildProperties() const
    {
        const Segments &segments = m_segments;
        QVariantMap &p = m_properties;
        p.insert(QLatin1String(key::PixelWidth), m_info.width);
        p.insert(QLatin1String(key::PixelHeight), m_info.height);
        p.insert(QLatin1String(key::Depth), 8);
        p.insert(QLatin1String(key::HasAlpha), false);
        p.insert(QLatin1String(key::ColorModel),
                 isCmyk() ? QStringLiteral("CMYK")
                          : (m_info.components == 1 ? QStringLiteral("Gray") : QStringLiteral("RGB")));
        if (!segments.icc.isEmpty()) {
            const QString name = iccDescription(segments.icc);
            if (!name.isEmpty())
                p.insert(QLatin1String(key::ProfileName), name);
        }
        QVariantMap jfif;
        if (m_info.jfif) {
            jfif.insert(QStringLiteral("JFIFVersion"), QVariantList{m_info.jfifMajor, m_info.jfifMinor});
            jfif.insert(QStringLiteral("XDensity"), m_info.xDensity);
            jfif.insert(QStringLiteral("YDensity"), m_info.yDensity);
            jfif.insert(QStringLiteral("DensityUnit"), m_info.densityUnit);
        }
        jfif.insert(QStringLiteral("IsProgressive"), m_info.progressive);
        p.insert(QLatin1String(key::JFIFDictionary), jfif);
        // EXIF resolution first; the JFIF density serves when EXIF has none.
        if (!segments.exif.isEmpty())
            metadata::readFromExif(segments.exif, &p, &m_raw);
        if (m_info.jfif && (m_info.densityUnit == 1 || m_info.densityUnit == 2) && m_info.xDensity > 0 &&
            m_info.yDensity > 0) {
            const double factor = m_info.densityUnit == 2 ? 2.54 : 1.0;
            if (!p.contains(QLatin1String(key::DPIWidth)))
                p.insert(QLatin1String(key::DPIWidth), m_info.xDensity * factor);
            if (!p.contains(QLatin1String(key::DPIHeight)))
                p.insert(QLatin1String(key::DPIHeight), m_info.yDensity * factor);
        }
        if (!segments.xmp.isEmpty()) {
            m_raw.xmp = segments.xmp;
            metadata::readFromXmp(segments.xmp, &p);
        }
        if (!segments.iptcIrb.isEmpty()) {
            RawMetadata fromFile;
            metadata::readFromFile(m_data, &p, &fromFile);
            m_raw.iptc = fromFile.iptc;
        }
    }

    QByteArray m_data;
    HeaderInfo m_info;
    ScaledSizes m_sizes;
    Segments m_segments;
    mutable std::once_flag m_parsed;
    mutable QVariantMap m_properties;
    mutable RawMetadata m_raw;
};

} // namespace

namespace jpeg {
QSize lastDecodedSize()
{
    return t_lastDecodedSize;
}
} // namespace jpeg

bool sniffJpeg(const QByteArray &head)
{
    return head.size() >= 3 && uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0xD8 && uint8_t(head[2]) == 0xFF;
}

std::shared_ptr<ImageSource> openJpeg(const QByteArray &data)
{
    if (!sniffJpeg(data))
        return nullptr;
    HeaderInfo info;
    ScaledSizes sizes;
    if (readHeader(reinterpret_cast<const uint8_t *>(data.constData()), (unsigned long)data.size(), &info, &sizes) != 0)
        return nullptr;
    if (info.width <= 0 || info.height <= 0)
        return nullptr;
    return std::make_shared<JpegSource>(data, info, sizes);
}

} // namespace imageio
