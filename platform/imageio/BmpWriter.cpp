// BMP encoding: bottom-up rows, 24-bit BGR (BITMAPINFOHEADER), or 32-bit BGRA
// with explicit channel masks (BITMAPV4HEADER) when some pixel is not opaque,
// so that readers keep the alpha. The resolution goes into the header.
#include "WriterSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstring>

namespace imageio::writer {

namespace {

void put16(char *p, uint16_t v)
{
    p[0] = char(v & 0xff);
    p[1] = char(v >> 8);
}

// Writes the lowest byte first on any host: 0x0000ff00 becomes 00 ff 00 00.
void put32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}

// BMP stores pixels per metre: 72 dpi / 0.0254 is 2834.6, rounded to 2835. A dpi of 0 or less is
// written as 0, which states no resolution.
int32_t perMetre(double dpi)
{
    return dpi > 0 ? int32_t(std::min(std::lround(dpi / 0.0254), 0x7fffffffL)) : 0;
}

} // namespace

bool encodeBmp(const PixelBuffer &pixels, const EncodeOptions &options, QByteArray *out, QString *error)
{
    const bool alpha = options.alpha;
    const uint32_t infoSize = alpha ? 108 : 40;
    const uint32_t offset = 14 + infoSize;
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 = 16.
    // Four-byte pixels need no padding. The arithmetic is 64-bit so that the check below sees
    // sizes too big for the header's 32-bit fields.
    const uint64_t rowSize = alpha ? uint64_t(pixels.width) * 4 : (uint64_t(pixels.width) * 3 + 3) & ~uint64_t(3);
    const uint64_t imageSize = rowSize * uint64_t(pixels.height);
    if (imageSize + offset > 0xffffffffULL || pixels.height > 0x7fffffff) {
        if (error)
            *error = QStringLiteral("BMP: image too large");
        return false;
    }
    out->resize(qsizetype(offset + imageSize));
    // Clears the row padding and the header fields that are not set below.
    out->fill(0);
    char *p = out->data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, uint32_t(offset + imageSize));
    put32(p + 10, offset);
    char *h = p + 14;
    put32(h + 0, infoSize);
    put32(h + 4, uint32_t(pixels.width));
    put32(h + 8, uint32_t(pixels.height));   // positive: bottom row first
    put16(h + 12, 1);
    put16(h + 14, alpha ? 32 : 24);
    put32(h + 16, alpha ? 3 : 0);            // BI_BITFIELDS or BI_RGB
    put32(h + 20, uint32_t(imageSize));
    put32(h + 24, uint32_t(perMetre(options.dpiX)));
    put32(h + 28, uint32_t(perMetre(options.dpiY)));
    if (alpha) {
        // Read as little-endian numbers, the masks describe the byte order B, G, R, A that the
        // pixel loop writes.
        put32(h + 40, 0x00ff0000);   // red
        put32(h + 44, 0x0000ff00);   // green
        put32(h + 48, 0x000000ff);   // blue
        put32(h + 52, 0xff000000);   // alpha
        put32(h + 56, 0x73524742);   // 'sRGB'
    }

    std::vector<uint8_t> row(size_t(pixels.width) * 4);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < pixels.height; ++y) {
        if (encoderFailsAtRow(y)) {
            if (error)
                *error = QStringLiteral("BMP: encoder stopped at row %1").arg(y);
            // Emptied so that a caller does not see a partly filled image.
            out->clear();
            return false;
        }
        unpremultiplyRow(pixels.row(y), row.data(), pixels.width, channels);
        // Row 0 goes to the end of the file: with a height of 3, y = 0 lands in slot 2.
        uint8_t *dst = reinterpret_cast<uint8_t *>(p + offset + rowSize * uint64_t(pixels.height - 1 - y));
        for (int x = 0; x < pixels.width; ++x) {
            const uint8_t *s = row.data() + size_t(x) * size_t(channels);
            uint8_t *d = dst + size_t(x) * size_t(channels);
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (alpha)
                d[3] = s[3];
        }
    }
    return true;
}

} // namespace imageio::writer
