// WBMP type 0: a two-byte header, width and height as variable-length
// integers, then rows of 1-bit pixels (1 white, 0 black), each padded to a
// byte. The format has no magic number, so the header must be exactly
// type 0 without extension headers and the file as long as the pixel rows
// that the header announces (give or take a few bytes of padding).
#include "Codecs.h"
#include "FrameListSource.h"

namespace imageio {

namespace {

constexpr int kMaxSide = 65535;
constexpr qint64 kMaxTrailingBytes = 4;

struct WbmpHeader {
    int width = 0;
    int height = 0;
    int dataOffset = 0;
};

// A multi-byte integer: 7 bits per byte, high bit set on all but the last.
// Minimal encodings only (no leading zero groups), at most 3 bytes.
bool readVarint(const QByteArray &data, int &at, int &value)
{
    value = 0;
    for (int i = 0; i < 3; ++i) {
        if (at >= data.size())
            return false;
        const uint8_t b = uint8_t(data[at++]);
        if (i == 0 && b == 0x80)
            return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

std::optional<WbmpHeader> parseHeader(const QByteArray &data)
{
    if (data.size() < 4 || data[0] != 0 || data[1] != 0)
        return std::nullopt;
    WbmpHeader h;
    int at = 2;
    if (!readVarint(data, at, h.width) || !readVarint(data, at, h.height))
        return std::nullopt;
    if (h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide)
        return std::nullopt;
    h.dataOffset = at;
    return h;
}

qint64 rowBytes(const WbmpHeader &h) { return (qint64(h.width) + 7) / 8; }

class WbmpSource : public FrameListSource {
public:
    WbmpSource(const QByteArray &data, const WbmpHeader &header)
        : FrameListSource(QStringLiteral("image/vnd.wap.wbmp"), data), m_header(header)
    {
        m_frames.append(basicProperties(header.width, header.height, false, QStringLiteral("Gray"), 1));
    }

protected:
    std::optional<PixelBuffer> decode(int, int, const CancelCheck &cancelled) override
    {
        PixelBuffer out = PixelBuffer::allocate(m_header.width, m_header.height);
        if (out.isNull())
            return std::nullopt;
        const auto *bits = reinterpret_cast<const uint8_t *>(m_data.constData()) + m_header.dataOffset;
        const qint64 stride = rowBytes(m_header);
        for (int y = 0; y < m_header.height; ++y) {
            if ((y & 255) == 0 && isCancelled(cancelled))
                return std::nullopt;
            const uint8_t *src = bits + stride * y;
            uint8_t *dst = out.row(y);
            for (int x = 0; x < m_header.width; ++x) {
                const uint8_t v = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
                dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = v;
                dst[4 * x + 3] = 255;
            }
        }
        return out;
    }

private:
    WbmpHeader m_header;
};

} // namespace

bool sniffWbmp(const QByteArray &head)
{
    return parseHeader(head).has_value();
}

std::shared_ptr<ImageSource> openWbmp(const QByteArray &data)
{
    const std::optional<WbmpHeader> header = parseHeader(data);
    if (!header)
        return nullptr;
    // Writers may leave a few bytes of padding after the last row.
    const qint64 extra = data.size() - header->dataOffset - rowBytes(*header) * header->height;
    if (extra < 0 || extra >= kMaxTrailingBytes)
        return nullptr;
    return std::make_shared<WbmpSource>(data, *header);
}

} // namespace imageio
