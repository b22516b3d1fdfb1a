// TIFF through libtiff, read from memory. Every directory of the main chain
// is one image; reduced-resolution directories and SubIFDs serve reduced
// decodes. Pixels come from libtiff's RGBA interface, read in bands so that
// a decode can stop between them, with the stored row order kept
// (orientation is reported, never applied).
#include "Codecs.h"
#include "ColorManagement.h"
#include "FrameListSource.h"
#include "Metadata.h"
#include "PixelOps.h"

#include <tiffio.h>

#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace imageio {

namespace {

// Directories beyond this many are not read (a chain of tiny IFDs is cheap
// to write and expensive to walk).
constexpr int kMaxDirectories = 1024;
// No single allocation inside libtiff may exceed this.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(1) << 30;

struct MemoryStream {
    const char *data = nullptr;
    toff_t size = 0;
    toff_t position = 0;
};

tsize_t streamRead(thandle_t handle, tdata_t buffer, tsize_t length)
{
    auto *s = static_cast<MemoryStream *>(handle);
    if (length <= 0 || s->position >= s->size)
        return 0;
    const toff_t n = std::min<toff_t>(toff_t(length), s->size - s->position);
    std::memcpy(buffer, s->data + s->position, size_t(n));
    s->position += n;
    return tsize_t(n);
}

tsize_t streamWrite(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t streamSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *s = static_cast<MemoryStream *>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = s->position;
    else if (whence == SEEK_END)
        base = s->size;
    // Offsets are unsigned; a negative relative seek arrives wrapped around.
    s->position = base + offset;
    return s->position;
}

int streamClose(thandle_t) { return 0; }
toff_t streamSize(thandle_t handle) { return static_cast<MemoryStream *>(handle)->size; }

int streamMap(thandle_t handle, tdata_t *base, toff_t *size)
{
    auto *s = static_cast<MemoryStream *>(handle);
    *base = const_cast<char *>(s->data);
    *size = s->size;
    return 1;
}

void streamUnmap(thandle_t, tdata_t, toff_t) {}

int quiet(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// One libtiff handle over the data, closed when it goes.
class TiffHandle {
public:
    explicit TiffHandle(const QByteArray &data)
    {
        m_stream.data = data.constData();
        m_stream.size = toff_t(data.size());
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        if (!options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
        m_tif = TIFFClientOpenExt("memory", "r", &m_stream, streamRead, streamWrite, streamSeek, streamClose,
                                  streamSize, streamMap, streamUnmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffHandle()
    {
        if (m_tif)
            TIFFClose(m_tif);
    }
    TiffHandle(const TiffHandle &) = delete;
    TiffHandle &operator=(const TiffHandle &) = delete;
    TIFF *get() const { return m_tif; }

private:
    MemoryStream m_stream;
    TIFF *m_tif = nullptr;
};

// What one directory holds, read once when the source opens.
struct Directory {
    int number = -1;          // in the main chain; -1 for a SubIFD
    uint64_t offset = 0;      // of a SubIFD
    int width = 0;
    int height = 0;
    bool reduced = false;     // NewSubfileType marks a reduced-resolution image
    bool decodable = false;
};

struct DirectoryInfo {
    Directory dir;
    QVariantMap properties;
    QVector<uint64_t> subIfds;
    QByteArray icc;
    bool alpha = false;
    uint16_t photometric = 0;
};

bool directoryDecodable(TIFF *tif);

bool readDirectory(TIFF *tif, DirectoryInfo &info)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return false;
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF
        || int64_t(width) * int64_t(height) > kMaxFramePixels)
        return false;
    info.dir.width = int(width);
    info.dir.height = int(height);
    uint32_t subfileType = 0;
    if (TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfileType))
        info.dir.reduced = (subfileType & FILETYPE_REDUCEDIMAGE) != 0;
    info.dir.decodable = directoryDecodable(tif);

    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    info.photometric = photometric;
    uint16_t extraCount = 0;
    uint16_t *extraTypes = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 && extraTypes)
        info.alpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    QString model = QStringLiteral("RGB");
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        model = QStringLiteral("Gray");
    else if (photometric == PHOTOMETRIC_SEPARATED)
        model = QStringLiteral("CMYK");
    QVariantMap &p = info.properties;
    p.insert(key::PixelWidth, info.dir.width);
    p.insert(key::PixelHeight, info.dir.height);
    p.insert(key::HasAlpha, info.alpha);
    p.insert(key::ColorModel, model);
    p.insert(key::Depth, int(bits));
    Q_UNUSED(samples);

    uint16_t orientation = 0;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8)
        p.insert(key::Orientation, int(orientation));

    float xres = 0;
    float yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres)
        && unit != RESUNIT_NONE) {
        const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (std::isfinite(xres) && std::isfinite(yres) && xres > 0 && yres > 0) {
            p.insert(key::DPIWidth, xres * factor);
            p.insert(key::DPIHeight, yres * factor);
        }
    }

    uint32_t iccSize = 0;
    void *iccData = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &iccData) && iccData && iccSize > 0) {
        info.icc = QByteArray(static_cast<const char *>(iccData), int(std::min<uint32_t>(iccSize, 1u << 26)));
        setProfileName(p, info.icc);
    }

    uint16_t subCount = 0;
    uint64_t *subOffsets = nullptr;
    if (TIFFGetField(tif, TIFFTAG_SUBIFD, &subCount, &subOffsets) && subOffsets)
        for (int i = 0; i < std::min<int>(subCount, 16); ++i)
            info.subIfds.append(subOffsets[i]);
    return true;
}

bool selectDirectory(TIFF *tif, const Directory &dir)
{
    if (dir.number >= 0)
        return TIFFSetDirectory(tif, tdir_t(dir.number)) != 0;
    return TIFFSetSubDirectory(tif, dir.offset) != 0;
}

// The layout of the selected directory, for the sample reader.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    int colors = 1;          // gray/palette 1, RGB 3, CMYK 4
    int alpha = -1;          // index of the alpha sample
    bool associated = false; // alpha already multiplied in
    uint16_t *map[3] = {nullptr, nullptr, nullptr};
    bool map16 = false;      // the colour map uses 16 bits per entry
    bool floating = false;   // IEEE samples of 16, 32 or 64 bits, 0..1 spanning black to white
};

// Unsigned samples of 1 to 16, 24 and 32 bits and floating-point samples
// (0 to 1) in the plain colour spaces are read by our own sample reader
// (planar or contiguous, strips or tiles); the rest (YCbCr, Lab, LogLuv,
// old JPEG, signed) go through libtiff's RGBA interface.
bool sampleLayout(TIFF *tif, Layout &l)
{
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return false;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))   // missing: what the samples suggest
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (compression == COMPRESSION_OJPEG)
        return false;
    if (format == SAMPLEFORMAT_IEEEFP) {
        if (l.bits != 16 && l.bits != 32 && l.bits != 64)
            return false;
        l.floating = true;
    } else if (format != SAMPLEFORMAT_UINT || l.bits < 1 || (l.bits > 16 && l.bits != 24 && l.bits != 32)) {
        return false;
    }
    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        l.colors = 1;
        break;
    case PHOTOMETRIC_PALETTE:
        l.colors = 1;
        if (l.floating)
            return false;
        if (l.bits > 8 && l.bits != 16)
            return false;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &l.map[0], &l.map[1], &l.map[2]) || !l.map[0])
            return false;
        break;
    case PHOTOMETRIC_RGB:
        l.colors = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkset = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
        if (inkset != INKSET_CMYK)
            return false;
        l.colors = 4;
        break;
    }
    default:
        return false;
    }
    if (l.samples < l.colors || l.samples > 16)
        return false;
    if (compression == COMPRESSION_JPEG && l.bits != 8)
        return false;
    uint16_t extraCount = 0;
    uint16_t *extraTypes = nullptr;
    if (l.samples > l.colors && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraTypes
        && extraCount > 0 && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alpha = l.colors;
        l.associated = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        // Old writers store 8-bit entries in the 16-bit map.
        const size_t entries = size_t(1) << l.bits;
        for (size_t i = 0; i < entries && !l.map16; ++i)
            l.map16 = l.map[0][i] > 255 || l.map[1][i] > 255 || l.map[2][i] > 255;
    }
    return true;
}

bool directoryDecodable(TIFF *tif)
{
    Layout layout;
    if (sampleLayout(tif, layout))
        return true;
    char message[1024] = {};
    return TIFFRGBAImageOK(tif, message) != 0;
}

// Samples of one band of rows (a strip or a row of tiles), all samples of a
// pixel together, each at most 16 bits.
class SampleBand {
public:
    SampleBand(const Layout &l, uint32_t rows)
        : m_l(l), m_rows(rows), m_memory(allocateZeroedBlock(size_t(l.width) * rows * l.samples * sizeof(uint16_t))),
          m_values(reinterpret_cast<uint16_t *>(m_memory.get()))
    {
    }

    bool isNull() const { return !m_values; }
    uint16_t *row(uint32_t r) { return m_values + size_t(r) * m_l.width * m_l.samples; }

    // Unpacks a block of rows of the given width (a strip: the image width;
    // a tile: the tile width) placed at column x0. plane -1: contiguous.
    void unpack(const uint8_t *block, tmsize_t blockSize, uint32_t blockWidth, uint32_t rows, uint32_t x0, int plane)
    {
        const int perPixel = plane < 0 ? m_l.samples : 1;
        const size_t rowBits = size_t(blockWidth) * perPixel * m_l.bits;
        const size_t rowBytes = (rowBits + 7) / 8;
        const uint32_t columns = std::min(blockWidth, m_l.width - std::min(x0, m_l.width));
        for (uint32_t r = 0; r < rows && r < m_rows; ++r) {
            if (tmsize_t((r + 1) * rowBytes) > blockSize)
                return;
            const uint8_t *src = block + r * rowBytes;
            uint16_t *dst = row(r) + size_t(x0) * m_l.samples;
            for (uint32_t x = 0; x < columns; ++x) {
                for (int s = 0; s < perPixel; ++s) {
                    const size_t index = size_t(x) * perPixel + s;
                    dst[size_t(x) * m_l.samples + (plane < 0 ? s : plane)] = sample(src, index);
                }
            }
        }
    }

private:
    static uint16_t fromUnit(double v)
    {
        if (!(v > 0))   // also NaN
            return 0;
        return v >= 1 ? 65535 : uint16_t(std::lround(v * 65535));
    }

    static float fromHalf(uint16_t h)
    {
        const int exponent = (h >> 10) & 31;
        const int mantissa = h & 1023;
        float v;
        if (exponent == 0)
            v = std::ldexp(float(mantissa), -24);
        else if (exponent == 31)
            v = mantissa ? NAN : INFINITY;
        else
            v = std::ldexp(float(mantissa | 1024), exponent - 25);
        return (h & 0x8000) ? -v : v;
    }

    uint16_t sample(const uint8_t *src, size_t index) const
    {
        if (m_l.floating) {
            // Host order after libtiff's swab (and its floating-point predictor).
            if (m_l.bits == 16) {
                uint16_t h;
                std::memcpy(&h, src + 2 * index, 2);
                return fromUnit(fromHalf(h));
            }
            if (m_l.bits == 32) {
                float f;
                std::memcpy(&f, src + 4 * index, 4);
                return fromUnit(f);
            }
            double d;
            std::memcpy(&d, src + 8 * index, 8);
            return fromUnit(d);
        }
        switch (m_l.bits) {
        case 8:
            return src[index];
        case 16: {
            uint16_t v;
            std::memcpy(&v, src + 2 * index, 2);   // libtiff hands 16-bit samples in host order
            return v;
        }
        case 24: {
            // Host (little-endian) order after libtiff's swab; kept to 16 bits.
            const uint8_t *p = src + 3 * index;
            return uint16_t(p[1] | (p[2] << 8));
        }
        case 32: {
            uint32_t v;
            std::memcpy(&v, src + 4 * index, 4);
            return uint16_t(v >> 16);
        }
        default: {
            // A bit stream, most significant bit first.
            size_t bit = index * m_l.bits;
            uint32_t v = 0;
            for (int i = 0; i < m_l.bits; ++i, ++bit)
                v = (v << 1) | ((src[bit >> 3] >> (7 - (bit & 7))) & 1);
            return uint16_t(v);
        }
        }
    }

    const Layout &m_l;
    uint32_t m_rows;
    std::shared_ptr<uint8_t[]> m_memory;   // lazily zeroed
    uint16_t *m_values;
};

// One band of samples to straight RGBA rows of out, starting at row y.
void convertBand(const Layout &l, SampleBand &band, uint32_t rows, PixelBuffer &out, uint32_t y,
                 const ColorTransform *cmykTransform)
{
    // 24- and 32-bit samples were kept to their upper 16 bits, floating-point
    // ones mapped to 16 bits.
    const uint32_t max = l.floating ? 65535u : (1u << std::min<int>(l.bits, 16)) - 1;
    auto to8 = [&](uint32_t v) -> uint8_t { return uint8_t((std::min(v, max) * 255 + max / 2) / max); };
    std::vector<uint8_t> cmyk(l.colors == 4 ? size_t(l.width) * 4 : 0);
    for (uint32_t r = 0; r < rows; ++r) {
        const uint16_t *src = band.row(r);
        uint8_t *dst = out.row(int(y + r));
        for (uint32_t x = 0; x < l.width; ++x) {
            const uint16_t *px = src + size_t(x) * l.samples;
            uint8_t *o = dst + 4 * x;
            switch (l.photometric) {
            case PHOTOMETRIC_MINISWHITE:
                o[0] = o[1] = o[2] = to8(max - px[0]);
                break;
            case PHOTOMETRIC_MINISBLACK:
                o[0] = o[1] = o[2] = to8(px[0]);
                break;
            case PHOTOMETRIC_PALETTE: {
                const uint16_t i = px[0];
                for (int c = 0; c < 3; ++c)
                    o[c] = l.map16 ? uint8_t(l.map[c][i] >> 8) : uint8_t(l.map[c][i]);
                break;
            }
            case PHOTOMETRIC_RGB:
                o[0] = to8(px[0]);
                o[1] = to8(px[1]);
                o[2] = to8(px[2]);
                break;
            default:
                for (int c = 0; c < 4; ++c)
                    cmyk[4 * x + c] = to8(px[c]);
                break;
            }
            uint8_t a = 255;
            if (l.alpha >= 0) {
                a = to8(px[l.alpha]);
                if (l.associated)   // already premultiplied: a colour never exceeds its alpha
                    for (int c = 0; c < 3; ++c)
                        o[c] = std::min(o[c], a);
            }
            o[3] = a;
        }
        if (l.colors == 4) {
            if (cmykTransform)
                cmykTransform->convertRow(cmyk.data(), dst, int(l.width));
            else
                cmykRowToRgba(cmyk.data(), dst, int(l.width), false);
            if (l.alpha >= 0)
                for (uint32_t x = 0; x < l.width; ++x)
                    dst[4 * x + 3] = to8(src[size_t(x) * l.samples + l.alpha]);
        }
    }
}

// Whether the selected directory's strips can be reduced one by one while
// they are read: contiguous samples in strips (tiles and separate planes
// are assembled into a full frame first).
bool streamsStrips(TIFF *tif, const Layout &l)
{
    return !TIFFIsTiled(tif) && (l.planar != PLANARCONFIG_SEPARATE || l.samples == 1);
}

// Whether the data of one strip or tile lies within the file. Old-style JPEG
// may keep its data elsewhere and always counts as present.
bool blockPresent(TIFF *tif, uint32_t block)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_OJPEG)
        return true;
    const toff_t fileSize = static_cast<MemoryStream *>(TIFFClientdata(tif))->size;
    int err = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, block, &err);
    if (err)
        return false;
    const uint64_t count = TIFFGetStrileByteCountWithErr(tif, block, &err);
    return !err && count > 0 && offset < fileSize && count <= fileSize - offset;
}

// The most bytes a block's data can decode to, for the compressions whose
// ratio is bounded (none 1, PackBits 64, LZW below 4096, Deflate below 1100);
// the block's full size for the others.
tmsize_t mostDecodedBytes(TIFF *tif, uint32_t block, tmsize_t blockSize)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    uint64_t ratio = 0;
    switch (compression) {
    case COMPRESSION_NONE: ratio = 1; break;
    case COMPRESSION_PACKBITS: ratio = 64; break;
    case COMPRESSION_LZW: ratio = 4096; break;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: ratio = 1100; break;
    default: return blockSize;
    }
    int err = 0;
    const uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, block, &err);
    if (err)
        return blockSize;
    return tmsize_t(std::min<uint64_t>(uint64_t(blockSize), bytes * ratio));
}

// The rows of a strip that its data can fill (all of them when the decode worked).
uint32_t rowsFilled(tmsize_t got, tmsize_t mostBytes, const Layout &l, int planes, uint32_t rows)
{
    if (got >= 0)
        return rows;
    const uint64_t rowBits = uint64_t(l.width) * uint64_t(planes > 1 ? 1 : l.samples) * uint64_t(l.bits);
    const uint64_t rowBytes = std::max<uint64_t>(1, (rowBits + 7) / 8);
    return uint32_t(std::min<uint64_t>(rows, (uint64_t(mostBytes) + rowBytes - 1) / rowBytes));
}

bool anyBlockPresent(TIFF *tif)
{
    const uint32_t blocks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t b = 0; b < blocks; ++b)
        if (blockPresent(tif, b))
            return true;
    return false;
}

// Decodes the selected directory through the sample reader. With a target
// size smaller than the image (and a layout streamsStrips() accepts), each
// strip is converted, premultiplied and fed to an area reducer as it is
// read, so that only one strip and the reduced image are ever held; the
// pixels are those of reducing the full decode.
std::optional<PixelBuffer> decodeSamples(TIFF *tif, const Layout &l, const QByteArray &icc,
                                         const CancelCheck &cancelled, QSize target = QSize())
{
    const bool streaming = target.isValid() && streamsStrips(tif, l)
                           && (uint32_t(target.width()) < l.width || uint32_t(target.height()) < l.height);
    std::unique_ptr<RowReducer> reducer;
    PixelBuffer out;
    if (streaming) {
        reducer = std::make_unique<RowReducer>(int(l.width), int(l.height), target.width(), target.height());
        if (reducer->isNull())
            return std::nullopt;
    } else {
        out = PixelBuffer::allocate(int(l.width), int(l.height));
        if (out.isNull())
            return std::nullopt;
    }
    std::unique_ptr<ColorTransform> cmykTransform;
    if (l.colors == 4 && !icc.isEmpty())
        cmykTransform = ColorTransform::create(icc, IccInput::Cmyk);
    const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    const bool tiled = TIFFIsTiled(tif);
    const tmsize_t blockSize = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (blockSize <= 0 || blockSize > kMaxLibraryAllocation)
        return std::nullopt;
    // Lazily zeroed, and cleared again only after a read wrote into it.
    const std::shared_ptr<uint8_t[]> blockMemory = allocateZeroedBlock(size_t(blockSize));
    if (!blockMemory)
        return std::nullopt;
    uint8_t *const block = blockMemory.get();
    bool blockWritten = false;
    auto clearBlock = [&] {
        if (blockWritten)
            std::memset(block, 0, size_t(blockSize));
        blockWritten = false;
    };
    uint32_t bandRows = 0;
    uint32_t tileWidth = 0;
    if (tiled) {
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows)
            || tileWidth == 0 || bandRows == 0)
            return std::nullopt;
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bandRows);
        if (bandRows == 0 || bandRows > l.height)
            bandRows = l.height;
    }
    if (uint64_t(l.width) * bandRows * l.samples > uint64_t(kMaxFramePixels) * 4)
        return std::nullopt;
    SampleBand band(l, bandRows);
    if (band.isNull())
        return std::nullopt;
    // Associated alpha arrives premultiplied; a profile converts straight colours only.
    const bool premultiplied = l.alpha >= 0 && l.associated && l.colors != 4;
    std::unique_ptr<ColorTransform> profileTransform;
    if (streaming) {
        // One strip of RGBA rows, converted as the full decode converts the whole frame.
        out = PixelBuffer::allocate(int(l.width), int(bandRows));
        if (out.isNull())
            return std::nullopt;
        if (!icc.isEmpty() && l.colors != 4 && !premultiplied) {
            const QString model = iccColorModel(icc);
            if (model == QLatin1String("RGB"))
                profileTransform = ColorTransform::create(icc, IccInput::Rgba);
            else if (model == QLatin1String("Gray"))
                profileTransform = ColorTransform::create(icc, IccInput::GrayInRgba);
        }
    }
    // A block that fails to decode leaves its rows as far as they were
    // decoded (libtiff fills what it could), as libtiff's own reader does;
    // an image of which no block decodes is none.
    bool anyBlock = false;
    std::vector<std::pair<uint32_t, uint32_t>> converted;   // bands of rows given data: first row, count
    const std::vector<uint8_t> emptyRow(streaming ? size_t(l.width) * 4 : 0, 0);
    // Rows without data reach the reducer only once some row has data, so
    // that an image without any costs no reduced frame either.
    uint32_t pendingEmptyRows = 0;
    auto flushEmptyRows = [&] {
        for (; pendingEmptyRows > 0; --pendingEmptyRows)
            reducer->addRow(emptyRow.data());
    };
    for (uint32_t y = 0; y < l.height; y += bandRows) {
        if (isCancelled(cancelled))
            return std::nullopt;
        const uint32_t rows = std::min(bandRows, l.height - y);
        // A band none of whose blocks has data in the file is skipped whole.
        bool bandPresent = false;
        for (int plane = 0; plane < planes && !bandPresent; ++plane) {
            if (tiled) {
                for (uint32_t x = 0; x < l.width && !bandPresent; x += tileWidth)
                    bandPresent = blockPresent(tif, TIFFComputeTile(tif, x, y, 0, uint16_t(plane)));
            } else {
                bandPresent = blockPresent(tif, TIFFComputeStrip(tif, y, uint16_t(plane)));
            }
        }
        uint32_t bandFilled = tiled ? rows : 0;
        for (int plane = 0; plane < planes && bandPresent; ++plane) {
            const int unpackPlane = planes > 1 ? plane : -1;
            if (tiled) {
                for (uint32_t x = 0; x < l.width; x += tileWidth) {
                    const uint32_t tile = TIFFComputeTile(tif, x, y, 0, uint16_t(plane));
                    clearBlock();
                    const bool present = blockPresent(tif, tile);
                    blockWritten = present;
                    const tmsize_t got =
                        present ? TIFFReadEncodedTile(tif, tile, block, mostDecodedBytes(tif, tile, blockSize)) : -1;
                    anyBlock = anyBlock || got >= 0;
                    band.unpack(block, blockSize, tileWidth, rows, x, unpackPlane);
                }
            } else {
                const uint32_t strip = TIFFComputeStrip(tif, y, uint16_t(plane));
                clearBlock();
                const bool present = blockPresent(tif, strip);
                blockWritten = present;
                // Read no further than the data can reach: a few bytes declaring a
                // huge strip cost no more than they can decode to.
                const tmsize_t most = present ? mostDecodedBytes(tif, strip, blockSize) : 0;
                const tmsize_t got = present ? TIFFReadEncodedStrip(tif, strip, block, most) : -1;
                anyBlock = anyBlock || got >= 0;
                // A strip that failed part way holds no more rows than its data can make.
                const uint32_t filled = rowsFilled(got, most, l, planes, rows);
                bandFilled = std::max(bandFilled, filled);
                band.unpack(block, blockSize, l.width, filled, 0, unpackPlane);
            }
        }
        if (!streaming) {
            // Rows without any data stay untouched (transparent), costing no memory.
            if (bandPresent && bandFilled > 0) {
                convertBand(l, band, bandFilled, out, y, cmykTransform.get());
                // Consecutive bands make one range (one colour transform for all of it).
                if (!converted.empty() && converted.back().first + converted.back().second == y)
                    converted.back().second += bandFilled;
                else
                    converted.push_back({y, bandFilled});
            }
            continue;
        }
        if (bandPresent)
            convertBand(l, band, bandFilled, out, 0, cmykTransform.get());
        for (uint32_t r = 0; r < rows; ++r) {
            if (r >= bandFilled) {
                ++pendingEmptyRows;
                continue;
            }
            flushEmptyRows();
            uint8_t *row = out.row(int(r));
            if (profileTransform)
                profileTransform->convertRow(row, row, int(l.width));
            if (!premultiplied)
                premultiplyRow(row, int(l.width));
            reducer->addRow(row);
        }
    }
    if (!anyBlock)
        return std::nullopt;
    if (streaming) {
        flushEmptyRows();
        PixelBuffer reduced = reducer->result();
        if (reduced.isNull())
            return std::nullopt;
        return reduced;
    }
    // Only the rows that were given data: the others are transparent and cost no memory.
    for (const auto &[y, count] : converted) {
        if (!icc.isEmpty() && l.colors != 4 && !premultiplied)
            convertRgbaToSrgb(icc, out.row(int(y)), out.width, int(count), out.bytesPerRow());
        if (!premultiplied)
            for (uint32_t r = 0; r < count; ++r)
                premultiplyRow(out.row(int(y + r)), out.width);
    }
    return out;
}

// Decodes the selected directory through libtiff's RGBA interface,
// premultiplied, stored row order.
std::optional<PixelBuffer> decodeRgba(TIFF *tif, const QByteArray &icc, const CancelCheck &cancelled)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
        return std::nullopt;
    TIFFRGBAImage image;
    std::memset(&image, 0, sizeof image);
    if (!TIFFRGBAImageBegin(&image, tif, 0, message))
        return std::nullopt;
    std::optional<PixelBuffer> result;
    const int width = int(image.width);
    const int height = int(image.height);
    // The stored orientation is asked for, so libtiff flips nothing.
    image.req_orientation = image.orientation;
    PixelBuffer out = PixelBuffer::allocate(width, height);
    if (!out.isNull()) {
        uint32_t band = 0;
        if (TIFFIsTiled(tif))
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
        if (band == 0 || band > uint32_t(height))
            band = uint32_t(height);
        // Bands of whole strips or tile rows, some hundreds of rows each.
        band *= std::max<uint32_t>(1, 256 / band);
        bool ok = true;
        for (uint32_t y = 0; y < uint32_t(height) && ok; y += band) {
            if (isCancelled(cancelled)) {
                ok = false;
                break;
            }
            const uint32_t rows = std::min(band, uint32_t(height) - y);
            image.row_offset = int(y);
            image.col_offset = 0;
            ok = TIFFRGBAImageGet(&image, reinterpret_cast<uint32_t *>(out.row(int(y))), uint32_t(width), rows) != 0;
        }
        if (ok) {
            // libtiff hands out associated (premultiplied) alpha; a profile
            // converts opaque images only.
            if (!icc.isEmpty() && image.alpha == 0 && image.photometric != PHOTOMETRIC_SEPARATED)
                convertRgbaToSrgb(icc, out.data.get(), width, height, out.bytesPerRow());
            result = out;
        }
    }
    TIFFRGBAImageEnd(&image);
    return result;
}

// target: when valid, the decode may come out reduced to exactly that size
// instead of at the stored size.
std::optional<PixelBuffer> decodeSelected(TIFF *tif, const QByteArray &icc, const CancelCheck &cancelled,
                                          QSize target = QSize())
{
    // A directory whose strips or tiles all lie outside the file has no pixels:
    // refused before any frame is allocated for its declared size.
    if (!anyBlockPresent(tif))
        return std::nullopt;
    Layout layout;
    if (sampleLayout(tif, layout))
        return decodeSamples(tif, layout, icc, cancelled, target);
    return decodeRgba(tif, icc, cancelled);
}

class TiffSource : public FrameListSource {
public:
    explicit TiffSource(const QByteArray &data) : FrameListSource(QStringLiteral("image/tiff"), data) {}

    bool load()
    {
        TiffHandle handle(m_data);
        TIFF *tif = handle.get();
        if (!tif)
            return false;
        int number = 0;
        do {
            DirectoryInfo info;
            info.dir.number = number;
            if (readDirectory(tif, info) && info.dir.decodable) {
                m_dirs.append(info);
                m_frames.append(info.properties);
            } else if (number == 0) {
                return false;
            }
            ++number;
        } while (number < kMaxDirectories && TIFFReadDirectory(tif));

        // SubIFDs of each image: reduced decodes may use them.
        for (DirectoryInfo &info : m_dirs) {
            for (uint64_t offset : info.subIfds) {
                if (!TIFFSetSubDirectory(tif, offset))
                    continue;
                DirectoryInfo sub;
                sub.dir.offset = offset;
                if (readDirectory(tif, sub) && sub.dir.decodable)
                    m_subImages[info.dir.number].append(sub);
            }
        }

        // The first image's metadata (EXIF, IPTC, XMP) through the metadata reader;
        // the values read from its own tags take precedence.
        metadata::readFromFile(m_data, &m_frames[0], &m_raw);
        m_raw.icc = m_dirs[0].icc;
        return !m_frames.isEmpty();
    }

protected:
    std::optional<PixelBuffer> decode(int index, int maxPixelSize, const CancelCheck &cancelled) override
    {
        const DirectoryInfo &main = m_dirs[index];
        const DirectoryInfo *chosen = &main;
        if (maxPixelSize > 0) {
            for (const DirectoryInfo *candidate : reducedImagesOf(index)) {
                const int longer = std::max(candidate->dir.width, candidate->dir.height);
                if (longer >= maxPixelSize
                    && longer < std::max(chosen->dir.width, chosen->dir.height))
                    chosen = candidate;
            }
        }
        // The full-size image reduced while it is read, where its layout allows.
        const QSize target = chosen == &main && maxPixelSize > 0
                                 ? fitSize(main.dir.width, main.dir.height, maxPixelSize)
                                 : QSize();
        return decodeDirectory(*chosen, cancelled, target);
    }

    std::optional<PixelBuffer> decodeEmbeddedThumbnail(const CancelCheck &cancelled) override
    {
        const DirectoryInfo *smallest = nullptr;
        for (const DirectoryInfo *candidate : reducedImagesOf(0))
            if (!smallest || candidate->dir.width * int64_t(candidate->dir.height)
                                 < smallest->dir.width * int64_t(smallest->dir.height))
                smallest = candidate;
        if (!smallest)
            return std::nullopt;
        return decodeDirectory(*smallest, cancelled);
    }

private:
    // The reduced-resolution versions of an image with (nearly) its aspect:
    // its SubIFDs, and the reduced directories that follow it in the chain.
    QVector<const DirectoryInfo *> reducedImagesOf(int index) const
    {
        QVector<const DirectoryInfo *> result;
        const DirectoryInfo &main = m_dirs[index];
        auto sameAspect = [&](const DirectoryInfo &d) {
            const double a = double(main.dir.width) / main.dir.height;
            const double b = double(d.dir.width) / d.dir.height;
            return std::abs(a - b) <= 0.02 * a + 1.0 / d.dir.height;
        };
        const auto subs = m_subImages.constFind(main.dir.number);
        if (subs != m_subImages.constEnd())
            for (const DirectoryInfo &sub : *subs)
                if (sameAspect(sub) && sub.dir.width < main.dir.width)
                    result.append(&sub);
        // The directories that follow, until the next full-resolution image.
        for (int i = index + 1; i < m_dirs.size() && m_dirs[i].dir.reduced; ++i)
            if (sameAspect(m_dirs[i]) && m_dirs[i].dir.width < main.dir.width)
                result.append(&m_dirs[i]);
        return result;
    }

    // target: see decodeSelected(); the image comes out at the stored size or at target.
    std::optional<PixelBuffer> decodeDirectory(const DirectoryInfo &info, const CancelCheck &cancelled,
                                               QSize target = QSize()) const
    {
        TiffHandle handle(m_data);
        if (!handle.get() || !selectDirectory(handle.get(), info.dir))
            return std::nullopt;
        std::optional<PixelBuffer> image = decodeSelected(handle.get(), info.icc, cancelled, target);
        const QSize size = image ? QSize(image->width, image->height) : QSize();
        if (image && size != QSize(info.dir.width, info.dir.height) && size != target)
            return std::nullopt;
        return image;
    }

    QVector<DirectoryInfo> m_dirs;
    QHash<int, QVector<DirectoryInfo>> m_subImages;
};

} // namespace

bool sniffTiff(const QByteArray &head)
{
    if (head.size() < 4)
        return false;
    const char *h = head.constData();
    // Classic (42) and BigTIFF (43), either byte order.
    return (h[0] == 'I' && h[1] == 'I' && (h[2] == 42 || h[2] == 43) && h[3] == 0)
        || (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && (h[3] == 42 || h[3] == 43));
}

std::shared_ptr<ImageSource> openTiff(const QByteArray &data)
{
    if (!sniffTiff(data))
        return nullptr;
    auto source = std::make_shared<TiffSource>(data);
    if (!source->load())
        return nullptr;
    return source;
}

} // namespace imageio
