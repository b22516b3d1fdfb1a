// GIF through giflib: every image descriptor is a frame, composed on the
// full canvas with its disposal mode. giflib reports errors by return codes.
#include "Codecs.h"
#include "PixelOps.h"

#include <QVariantList>

#include <cstring>
#include <mutex>
#include <vector>

#include <gif_lib.h>

namespace imageio {

namespace {

// A frame delay below this plays at the default delay.
constexpr double kMinimumDelay = 0.02;
constexpr double kDefaultDelay = 0.1;

struct Reader {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

int readGif(GifFileType *gif, GifByteType *out, int length)
{
    Reader *r = static_cast<Reader *>(gif->UserData);
    if (length <= 0)
        return 0;
    const size_t n = std::min(size_t(length), r->size - r->pos);
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
    return int(n);
}

// An open giflib decoder over a data block, closed on destruction.
struct Decoder {
    Reader reader;
    GifFileType *gif = nullptr;
    explicit Decoder(const QByteArray &data)
        : reader{reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), 0}
    {
        int error = 0;
        gif = DGifOpen(&reader, readGif, &error);
    }
    ~Decoder()
    {
        if (gif) {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;
};

struct Palette {
    int count = 0;
    uint8_t rgb[256][3] = {};
};

Palette paletteOf(const ColorMapObject *map)
{
    Palette p;
    if (!map || !map->Colors)
        return p;
    p.count = std::min(map->ColorCount, 256);
    for (int i = 0; i < p.count; ++i) {
        p.rgb[i][0] = map->Colors[i].Red;
        p.rgb[i][1] = map->Colors[i].Green;
        p.rgb[i][2] = map->Colors[i].Blue;
    }
    return p;
}

struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    int delayCentiseconds = 0;
    bool hasLocalPalette = false;
    bool empty = false;   // no decodable image data: draws nothing
    int64_t dataBytes = 0;   // compressed bytes of its image data
};

// Reads an extension; a graphics control block goes to *gcb, a loop count to *loop.
bool readExtension(GifFileType *gif, GraphicsControlBlock *gcb, bool *hasGcb, int *loop)
{
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    bool application = false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        if (DGifExtensionToGCB(block[0], block + 1, gcb) == GIF_OK)
            *hasGcb = true;
    } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
               (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0)) {
        application = true;
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
        if (application && block && block[0] >= 3 && block[1] == 1) {
            if (loop && *loop < 0)
                *loop = block[2] | (block[3] << 8);
            application = false;
        }
    }
    return true;
}

// Frame layout and timing of a whole file, found without decompressing.
struct Structure {
    int width = 0;
    int height = 0;
    int loopCount = -1;   // -1: no loop extension
    bool hasGlobalPalette = false;
    std::vector<Frame> frames;
};

bool scan(const QByteArray &data, Structure *out)
{
    Decoder d(data);
    if (!d.gif)
        return false;
    out->width = d.gif->SWidth;
    out->height = d.gif->SHeight;
    out->hasGlobalPalette = d.gif->SColorMap != nullptr;
    GraphicsControlBlock gcb{};
    bool hasGcb = false;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(d.gif, &type) == GIF_ERROR)
            break;   // a file cut short keeps the frames before the cut
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(d.gif, &gcb, &hasGcb, &out->loopCount))
                break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            break;
        if (DGifGetImageDesc(d.gif) == GIF_ERROR) {
            Frame f;
            f.empty = true;
            out->frames.push_back(f);
            break;
        }
        Frame f;
        f.left = d.gif->Image.Left;
        f.top = d.gif->Image.Top;
        f.width = d.gif->Image.Width;
        f.height = d.gif->Image.Height;
        f.interlaced = d.gif->Image.Interlace;
        f.hasLocalPalette = d.gif->Image.ColorMap != nullptr;
        if (hasGcb) {
            f.disposal = gcb.DisposalMode;
            f.transparent = gcb.TransparentColor;
            f.delayCentiseconds = gcb.DelayTime;
        }
        hasGcb = false;
        gcb = GraphicsControlBlock{};
        int codeSize = 0;
        GifByteType *block = nullptr;
        if (DGifGetCode(d.gif, &codeSize, &block) == GIF_ERROR)
            break;
        bool ok = true;
        while (block) {
            f.dataBytes += block[0];
            if (DGifGetCodeNext(d.gif, &block) == GIF_ERROR) {
                ok = false;
                break;
            }
        }
        out->frames.push_back(f);
        if (!ok)
            break;
        if (out->frames.size() >= 100000)
            break;
    }
    return true;
}

// Composes frames in order on the canvas, from an open decoder.
class Composer {
public:
    Composer(const QByteArray &data, const Structure &structure) : m_decoder(data), m_structure(structure)
    {
        if (m_decoder.gif)
            m_global = paletteOf(m_decoder.gif->SColorMap);
        m_canvas = PixelBuffer::allocate(structure.width, structure.height);
    }

    bool valid() const { return m_decoder.gif && !m_canvas.isNull(); }
    int next() const { return m_next; }
    const PixelBuffer &canvas() const { return m_canvas; }

    // Decodes and draws the next frame; false when it cannot be decoded.
    bool advance(const CancelCheck &cancelled)
    {
        if (!valid() || m_failed || m_next >= int(m_structure.frames.size()))
            return false;
        const int index = m_next;
        const Frame &frame = m_structure.frames[size_t(index)];
        if (index > 0)
            dispose(m_structure.frames[size_t(index - 1)]);
        if (frame.disposal == DISPOSE_PREVIOUS) {
            m_saved = PixelBuffer::allocate(m_canvas.width, m_canvas.height);
            if (m_saved.isNull())
                return fail();
            std::memcpy(m_saved.data.get(), m_canvas.data.get(), m_canvas.byteCount());
        }
        if (frame.empty) {
            ++m_next;
            m_failed = true;   // the data ends here: no later frame
            return true;
        }
        if (!seekImage())
            return fail();
        Palette local = m_decoder.gif->Image.ColorMap ? paletteOf(m_decoder.gif->Image.ColorMap) : m_global;
        if (!draw(frame, local, cancelled))
            return fail();
        ++m_next;
        return true;
    }

private:
    bool fail()
    {
        m_failed = true;
        return false;
    }

    // Skips extensions up to the next image descriptor and reads it.
    bool seekImage()
    {
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(m_decoder.gif, &type) == GIF_ERROR)
                return false;
            if (type == EXTENSION_RECORD_TYPE) {
                GraphicsControlBlock gcb{};
                bool hasGcb = false;
                if (!readExtension(m_decoder.gif, &gcb, &hasGcb, nullptr))
                    return false;
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE)
                return false;
            return DGifGetImageDesc(m_decoder.gif) != GIF_ERROR;
        }
    }

    void clearRect(const Frame &f)
    {
        const int x0 = std::max(0, f.left), y0 = std::max(0, f.top);
        const int x1 = std::min(m_canvas.width, f.left + f.width);
        const int y1 = std::min(m_canvas.height, f.top + f.height);
        for (int y = y0; y < y1; ++y)
            if (x1 > x0)
                std::memset(m_canvas.row(y) + size_t(x0) * 4, 0, size_t(x1 - x0) * 4);
    }

    void dispose(const Frame &previous)
    {
        if (previous.disposal == DISPOSE_BACKGROUND) {
            clearRect(previous);
        } else if (previous.disposal == DISPOSE_PREVIOUS && !m_saved.isNull()) {
            std::memcpy(m_canvas.data.get(), m_saved.data.get(), m_canvas.byteCount());
        }
    }

    bool draw(const Frame &frame, const Palette &palette, const CancelCheck &cancelled)
    {
        const int width = m_decoder.gif->Image.Width;
        const int height = m_decoder.gif->Image.Height;
        if (width <= 0 || height <= 0) {
            // An empty image still consumes its (empty) data.
            int codeSize = 0;
            GifByteType *block = nullptr;
            if (DGifGetCode(m_decoder.gif, &codeSize, &block) == GIF_ERROR)
                return true;
            while (block)
                if (DGifGetCodeNext(m_decoder.gif, &block) == GIF_ERROR)
                    break;
            return true;
        }
        std::vector<GifPixelType> line(static_cast<size_t>(width));
        static const int offsets[4] = {0, 4, 2, 1};
        static const int steps[4] = {8, 8, 4, 2};
        const int passes = frame.interlaced ? 4 : 1;
        bool ended = false;
        for (int pass = 0; pass < passes && !ended; ++pass) {
            const int first = frame.interlaced ? offsets[pass] : 0;
            const int step = frame.interlaced ? steps[pass] : 1;
            for (int row = first; row < height; row += step) {
                if (cancelled && (row & 15) == 0 && cancelled())
                    return false;
                if (DGifGetLine(m_decoder.gif, line.data(), width) == GIF_ERROR) {
                    // Data that ends early keeps what was decoded; bad codes fail the frame.
                    if (m_decoder.gif->Error == D_GIF_ERR_EOF_TOO_SOON || m_decoder.gif->Error == D_GIF_ERR_READ_FAILED) {
                        ended = true;
                        m_failed = true;   // the decoder cannot go on to later frames
                        break;
                    }
                    return false;
                }
                const int y = frame.top + row;
                if (y < 0 || y >= m_canvas.height)
                    continue;
                uint8_t *dst = m_canvas.row(y);
                for (int x = 0; x < width; ++x) {
                    const int cx = frame.left + x;
                    if (cx < 0 || cx >= m_canvas.width)
                        continue;
                    const int index = line[size_t(x)];
                    if (index == frame.transparent)
                        continue;
                    uint8_t *px = dst + size_t(cx) * 4;
                    if (index < palette.count) {
                        px[0] = palette.rgb[index][0];
                        px[1] = palette.rgb[index][1];
                        px[2] = palette.rgb[index][2];
                    } else {
                        px[0] = px[1] = px[2] = 0;   // an index past the palette is black
                    }
                    px[3] = 255;
                }
            }
        }
        return true;
    }

    Decoder m_decoder;
    const Structure &m_structure;
    Palette m_global;
    PixelBuffer m_canvas;
    PixelBuffer m_saved;
    int m_next = 0;
    bool m_failed = false;
};

class GifSource final : public ImageSource {
public:
    GifSource(const QByteArray &data, Structure structure) : m_data(data), m_structure(std::move(structure)) {}

    QString type() const override { return QStringLiteral("image/gif"); }
    int count() const override { return int(m_structure.frames.size()); }

    QVariantMap propertiesAtIndex(int index) const override
    {
        if (index < 0 || index >= count())
            return {};
        const Frame &f = m_structure.frames[size_t(index)];
        QVariantMap p;
        p.insert(QLatin1String(key::PixelWidth), m_structure.width);
        p.insert(QLatin1String(key::PixelHeight), m_structure.height);
        p.insert(QLatin1String(key::Depth), 8);
        p.insert(QLatin1String(key::ColorModel), QStringLiteral("RGB"));
        p.insert(QLatin1String(key::HasAlpha), true);
        QVariantMap gif;
        const double unclamped = f.delayCentiseconds / 100.0;
        gif.insert(QStringLiteral("UnclampedDelayTime"), unclamped);
        gif.insert(QStringLiteral("DelayTime"), unclamped < kMinimumDelay ? kDefaultDelay : unclamped);
        gif.insert(QStringLiteral("ImageColorMap"), f.hasLocalPalette);
        p.insert(QLatin1String(key::GIFDictionary), gif);
        return p;
    }

    QVariantMap properties() const override
    {
        QVariantMap gif;
        if (m_structure.loopCount >= 0)
            gif.insert(QStringLiteral("LoopCount"), m_structure.loopCount);
        gif.insert(QStringLiteral("HasGlobalColorMap"), m_structure.hasGlobalPalette);
        gif.insert(QStringLiteral("CanvasPixelWidth"), m_structure.width);
        gif.insert(QStringLiteral("CanvasPixelHeight"), m_structure.height);
        QVariantMap p;
        p.insert(QLatin1String(key::GIFDictionary), gif);
        return p;
    }

    RawMetadata rawMetadata() const override { return {}; }

    std::optional<PixelBuffer> createImageAtIndex(int index, const CancelCheck &cancelled) override
    {
        if (index < 0 || index >= count())
            return std::nullopt;
        // Every frame is a full canvas: an animation over the budget plays only its first frame.
        const int64_t canvasBytes = int64_t(m_structure.width) * m_structure.height * 4;
        if (index > 0 && canvasBytes * count() > kMaxDecodeBytes)
            return std::nullopt;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!composeUpTo(index, cancelled))
            return std::nullopt;
        PixelBuffer copy = PixelBuffer::allocate(m_structure.width, m_structure.height);
        if (copy.isNull())
            return std::nullopt;
        std::memcpy(copy.data.get(), m_composer->canvas().data.get(), copy.byteCount());
        return copy;
    }

    std::optional<PixelBuffer> createThumbnailAtIndex(int index, int maxPixelSize, const CancelCheck &cancelled) override
    {
        if (maxPixelSize <= 0 || index < 0 || index >= count())
            return std::nullopt;
        const int64_t canvasBytes = int64_t(m_structure.width) * m_structure.height * 4;
        if (index > 0 && canvasBytes * count() > kMaxDecodeBytes)
            return std::nullopt;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!composeUpTo(index, cancelled))
            return std::nullopt;
        // Reduced straight from the composed canvas, without a full-size copy.
        PixelBuffer reduced = resampleToFit(m_composer->canvas(), maxPixelSize);
        if (reduced.isNull())
            return std::nullopt;
        return reduced;
    }

    std::optional<PixelBuffer> copyEmbeddedThumbnail(int) override { return std::nullopt; }

private:
    // Brings the composer's canvas to the frame at index (lock held).
    bool composeUpTo(int index, const CancelCheck &cancelled)
    {
        // Go on from the last canvas when it lies before the frame asked for.
        if (!m_composer || m_composer->next() > index + 1) {
            m_composer = std::make_unique<Composer>(m_data, m_structure);
            if (!m_composer->valid()) {
                m_composer.reset();
                return false;
            }
        }
        while (m_composer->next() <= index) {
            if (!m_composer->advance(cancelled)) {
                m_composer.reset();
                return false;
            }
        }
        return true;
    }

    QByteArray m_data;
    Structure m_structure;
    std::mutex m_mutex;
    std::unique_ptr<Composer> m_composer;   // the canvas after the last frame asked for
};

// The most pixels an LZW stream of this many bytes can give: at least three
// bits per code, and no code longer than the codes before it (nor than the
// 4096-entry table).
int64_t maxPixelsOfData(int64_t bytes)
{
    const int64_t codes = bytes * 8 / 3 + 1;
    return codes * std::min<int64_t>(codes + 1, 4096);
}

// A canvas above this many pixels costs memory worth checking against what its frames paint.
constexpr int64_t kCanvasCheckPixels = int64_t(1) << 22;

// A declared canvas far larger than everything its frames can paint (judged
// by their rectangles and by how many pixels their data can hold) is cut to
// the painted part, so that a few bytes cannot claim gigabytes. False when a
// large canvas has nothing painted on it at all.
bool fitCanvasToFrames(Structure *s)
{
    const int64_t canvasPixels = int64_t(s->width) * s->height;
    if (canvasPixels <= kCanvasCheckPixels)
        return true;
    int x0 = s->width, y0 = s->height, x1 = 0, y1 = 0;
    for (const Frame &f : s->frames) {
        if (f.empty || f.width <= 0 || f.height <= 0)
            continue;
        const int64_t painted = maxPixelsOfData(f.dataBytes);
        const int64_t rows = (painted + f.width - 1) / f.width;
        // Interlaced rows spread over eight times as many lines in the first pass.
        const int64_t reach = std::min<int64_t>(f.height, f.interlaced ? rows * 8 : rows);
        const int fx0 = std::max(0, f.left), fy0 = std::max(0, f.top);
        const int fx1 = int(std::min<int64_t>(s->width, int64_t(f.left) + f.width));
        const int fy1 = int(std::min<int64_t>(s->height, int64_t(f.top) + reach));
        if (fx1 <= fx0 || fy1 <= fy0)
            continue;
        x0 = std::min(x0, fx0);
        y0 = std::min(y0, fy0);
        x1 = std::max(x1, fx1);
        y1 = std::max(y1, fy1);
    }
    if (x1 <= x0 || y1 <= y0)
        return false;
    const int64_t paintedPixels = int64_t(x1 - x0) * (y1 - y0);
    if (paintedPixels * 4 >= canvasPixels)
        return true;
    for (Frame &f : s->frames) {
        f.left -= x0;
        f.top -= y0;
    }
    s->width = x1 - x0;
    s->height = y1 - y0;
    return true;
}

} // namespace

bool sniffGif(const QByteArray &head)
{
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

std::shared_ptr<ImageSource> openGif(const QByteArray &data)
{
    if (!sniffGif(data))
        return nullptr;
    Structure structure;
    if (!scan(data, &structure))
        return nullptr;
    if (structure.width <= 0 || structure.height <= 0)
        return nullptr;
    if (!fitCanvasToFrames(&structure))
        return nullptr;
    // A file without any image shows its empty (transparent) canvas.
    if (structure.frames.empty()) {
        Frame empty;
        empty.empty = true;
        structure.frames.push_back(empty);
    }
    return std::make_shared<GifSource>(data, std::move(structure));
}

} // namespace imageio
