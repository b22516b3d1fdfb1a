/*
 * Reads a device-independent bitmap in two stages. parse checks the header, works out masks,
 * palette, row stride and the start of the pixel bits, and refuses data that cannot cover the
 * picture; decode then relies on those checks and does the pixel work. decode sends run-length
 * data to decodeRle and the rest to decodeRows, lets applyAndMask cut out the transparent parts of
 * an icon entry, and premultiplies last. A JPEG or PNG stream inside the bitmap is only located by
 * parse and left in info().embedded for the caller.
 */
#include "DibDecoder.h"

#include "FrameListSource.h"
#include "PixelOps.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace imageio {

namespace {

int32_t i32(const uint8_t *p) { return int32_t(le32(p)); }

// Packs a pixel with R in the lowest byte. put stores the bytes from the lowest up, so memory
// holds R, G, B, A whatever the byte order of the machine.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

void put(uint8_t *px, uint32_t c)
{
    px[0] = uint8_t(c);
    px[1] = uint8_t(c >> 8);
    px[2] = uint8_t(c >> 16);
    px[3] = uint8_t(c >> 24);
}

constexpr uint32_t kProfileEmbedded = 0x4D424544; // 'MBED'

} // namespace

// Splits a channel mask into shift and width. 0x03E0 has 5 trailing zeros and leaves 0x1F, so
// shift is 5 and bits is 5. A zero mask is accepted and means the channel is absent (bits stays
// 0).
bool DibDecoder::makeMask(uint32_t value, Mask &mask)
{
    mask = Mask();
    if (value == 0)
        return true;
    mask.mask = value;
    mask.shift = std::countr_zero(value);
    const uint32_t shifted = value >> mask.shift;
    // Only contiguous masks describe a channel.
    if ((shifted & (shifted + 1)) != 0)
        return false;
    mask.bits = std::popcount(shifted);
    return true;
}

std::optional<DibDecoder> DibDecoder::parse(const QByteArray &data, qint64 headerOffset, qint64 bitsOffset,
                                            bool icoEntry)
{
    const qint64 size = data.size();
    const uint8_t *d = reinterpret_cast<const uint8_t *>(data.constData());
    // 16 bytes cover the fixed fields read below, up to the bit count at offset 14; later fields
    // are read only when headerSize says they are there.
    if (headerOffset < 0 || headerOffset + 16 > size)
        return std::nullopt;
    const uint8_t *h = d + headerOffset;
    const uint32_t headerSize = le32(h);
    if (headerSize < 12 || headerOffset + qint64(headerSize) > size)
        return std::nullopt;

    DibDecoder dib;
    // decode reads the pixels later, so the decoder holds on to the data itself.
    dib.m_data = data;
    dib.m_icoEntry = icoEntry;
    DibInfo &info = dib.m_info;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t colorsUsed = 0;
    int paletteEntrySize = 4;
    // The size alone tells the header kinds apart. The os2 flag set from it matters later:
    // compression 4 means RLE24 there and JPEG otherwise, and bit fields are refused.
    const bool windows = headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108
        || headerSize == 124;
    if (headerSize == 12) {
        info.os2 = true;
        width = le16(h + 4);
        height = int16_t(le16(h + 6));
        info.bitCount = le16(h + 10);
        paletteEntrySize = 3;
    } else if (windows || (headerSize >= 16 && headerSize <= 64)) {
        info.os2 = !windows;
        width = i32(h + 4);
        height = i32(h + 8);
        info.bitCount = le16(h + 14);
        if (headerSize >= 20)
            info.compression = le32(h + 16);
        if (headerSize >= 32) {
            const int32_t xppm = i32(h + 24);
            const int32_t yppm = i32(h + 28);
            if (xppm > 0 && yppm > 0) {
                // The header stores pixels per metre; 3780 * 0.0254 gives about 96 dpi.
                info.dpiX = xppm * 0.0254;
                info.dpiY = yppm * 0.0254;
            }
        }
        if (headerSize >= 36)
            colorsUsed = le32(h + 32);
    } else {
        return std::nullopt;
    }

    // A negative height marks rows stored top to bottom. The 64-bit type keeps the negation from
    // overflowing for the smallest 32-bit value.
    if (height < 0) {
        info.topDown = true;
        height = -height;
    }
    if (icoEntry)
        height /= 2;
    // Both factors fit in 32 bits, so the 64-bit product cannot overflow before it is compared.
    if (width <= 0 || height <= 0 || width * height > kMaxFramePixels)
        return std::nullopt;
    info.width = int(width);
    info.height = int(height);

    // Compression, bit count and masks.
    qint64 afterHeader = headerOffset + headerSize;
    uint32_t masks[4] = {0, 0, 0, 0};
    const int bpp = info.bitCount;
    switch (info.compression) {
    case 0:
        if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            return std::nullopt;
        if (bpp == 16) {
            masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
            // The fourth byte counts as alpha only in icon entries; decodeRows drops it again if
            // it is zero throughout.
            dib.m_alphaFromByte = icoEntry;
        }
        // A v3 or later header's alpha mask holds for plain RGB pixels too.
        if ((bpp == 16 || bpp == 32) && headerSize >= 56 && !icoEntry)
            masks[3] = le32(h + 52);
        break;
    case 1:
        if (bpp != 8)
            return std::nullopt;
        break;
    case 2:
        if (bpp != 4)
            return std::nullopt;
        break;
    case 3:
    case 6: {
        if (info.os2 || (bpp != 16 && bpp != 32))
            return std::nullopt;
        const int count = info.compression == 6 ? 4 : 3;
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i)
                masks[i] = le32(h + 40 + 4 * i);
            if (headerSize >= 56)
                masks[3] = le32(h + 52);
        } else {
            // With a 40-byte header the masks follow the header in the data, so they need their
            // own bounds check, and afterHeader moves past them to where the palette or pixels
            // begin.
            if (afterHeader + 4 * count > size)
                return std::nullopt;
            for (int i = 0; i < count; ++i)
                masks[i] = le32(d + afterHeader + 4 * i);
            afterHeader += 4 * count;
        }
        break;
    }
    case 4:
        if (info.os2) {
            if (bpp != 24)
                return std::nullopt;
            break;
        }
        [[fallthrough]];
    case 5:
        if (icoEntry || bitsOffset < 0 || bitsOffset >= size)
            return std::nullopt;
        {
            const uint32_t imageSize = headerSize >= 24 ? le32(h + 20) : 0;
            qint64 length = size - bitsOffset;
            if (imageSize > 0 && imageSize < length)
                length = imageSize;
            // The stored image size only ever shortens the stream; a zero or oversized value means
            // everything up to the end of the data. bitsOffset is below size, so the result is not
            // empty, which is what decode tests for.
            info.embedded = data.mid(bitsOffset, length);
        }
        return dib;
    default:
        return std::nullopt;
    }
    for (int i = 0; i < 4; ++i)
        if (!dib.makeMask(masks[i], dib.m_masks[i]))
            return std::nullopt;
    dib.m_useAlphaMask = dib.m_masks[3].mask != 0;

    // Embedded colour profile of a v5 header (offset from the header's start).
    if (headerSize >= 124 && le32(h + 56) == kProfileEmbedded) {
        const qint64 profileOffset = headerOffset + qint64(le32(h + 112));
        const qint64 profileSize = le32(h + 116);
        // Offset and size are unsigned 32-bit values held in 64 bits, so the sum cannot wrap. A
        // profile that does not fit is ignored and the picture still opens.
        if (profileSize > 0 && profileOffset >= headerOffset && profileOffset + profileSize <= size)
            info.icc = data.mid(profileOffset, profileSize);
    }

    // Palette.
    if (bpp <= 8) {
        // Zero means a full palette: 16 entries for 4 bits per pixel. The count is then cut to
        // what the bit depth can index and to what fits before the pixel bits or the end of the
        // data.
        qint64 entries = colorsUsed == 0 ? (qint64(1) << bpp) : qint64(colorsUsed);
        const qint64 maxEntries = qint64(1) << bpp;
        const qint64 stored = entries;   // room the palette takes in the file
        entries = std::min(entries, maxEntries);
        qint64 available = (size - afterHeader) / paletteEntrySize;
        if (bitsOffset >= 0)
            available = std::min(available, std::max<qint64>(0, (bitsOffset - afterHeader) / paletteEntrySize));
        entries = std::min(entries, available);
        if (entries <= 0)
            return std::nullopt;
        for (qint64 i = 0; i < entries; ++i) {
            const uint8_t *p = d + afterHeader + i * paletteEntrySize;
            // Entries are stored blue, green, red; a fourth byte, where present, is ignored and
            // the colour is opaque.
            dib.m_palette[i] = rgba(p[2], p[1], p[0]);
        }
        dib.m_paletteSize = int(entries);
        // The pixels follow the declared palette, so the step uses the declared count, capped by
        // the bit depth, and not the number of entries loaded.
        if (bitsOffset < 0)
            afterHeader += std::min(stored, std::min<qint64>(maxEntries, 256)) * paletteEntrySize;
    } else if (bitsOffset < 0 && colorsUsed > 0 && colorsUsed <= 256) {
        // Deeper pixels do not use a palette, but one may still be stored and has to be stepped
        // over.
        afterHeader += qint64(colorsUsed) * paletteEntrySize;
    }

    dib.m_bitsOffset = bitsOffset >= 0 ? bitsOffset : afterHeader;
    if (dib.m_bitsOffset >= size)
        return std::nullopt;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, 32
    // bytes.
    dib.m_rowStride = int(((width * bpp + 31) / 32) * 4);

    const bool rle = info.compression == 1 || info.compression == 2 || (info.compression == 4 && info.os2);
    if (rle) {
        // Run codes can cover a huge frame with a few bytes; a large frame
        // must come with a plausible amount of data (a run code of two
        // bytes paints at most 255 pixels).
        const int64_t pixels = width * height;
        // A 5000 x 5000 frame is over the 16777216-pixel threshold and so needs at least 48829
        // bytes of codes.
        if (pixels > (int64_t(1) << 24) && pixels > (size - dib.m_bitsOffset) * 512)
            return std::nullopt;
    } else {
        // Every row must be there (the last one may lack its padding).
        const qint64 needed = qint64(dib.m_rowStride) * (height - 1) + (width * bpp + 7) / 8;
        // decodeRows reads without further bounds checks, so this test must hold for the last row
        // too. Two rows of 10 pixels at 24 bits need 32 + 30 = 62 bytes.
        if (dib.m_bitsOffset + needed > size)
            return std::nullopt;
    }
    info.hasAlpha = dib.m_useAlphaMask || icoEntry;
    return dib;
}

std::optional<PixelBuffer> DibDecoder::decode(const CancelCheck &cancelled) const
{
    // For an embedded stream parse returned early, without setting the stride or the offset of the
    // bits.
    if (!m_info.embedded.isEmpty())
        return std::nullopt;
    PixelBuffer out = PixelBuffer::allocate(m_info.width, m_info.height);
    if (out.isNull())
        return std::nullopt;
    const bool rle = m_info.compression == 1 || m_info.compression == 2 || (m_info.compression == 4 && m_info.os2);
    if (rle) {
        // Pixels that the codes skip (deltas, early line or bitmap ends, a
        // cut stream) are opaque black, as most readers show them.
        const uint32_t background = rgba(0, 0, 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                put(out.row(y) + 4 * x, background);
    }
    const bool ok = rle ? decodeRle(out, cancelled) : decodeRows(out, cancelled);
    if (!ok)
        return std::nullopt;
    if (m_icoEntry)
        applyAndMask(out);
    // This has to come last: applyAndMask clears only the alpha byte, and premultiplying
    // afterwards brings the colour into line with it.
    premultiply(out);
    return out;
}

bool DibDecoder::decodeRows(PixelBuffer &out, const CancelCheck &cancelled) const
{
    const uint8_t *d = reinterpret_cast<const uint8_t *>(m_data.constData());
    const int w = m_info.width;
    const int h = m_info.height;
    const int bpp = m_info.bitCount;
    // Brings one channel to 8 bits. Wider channels keep their top 8 bits; narrower ones are
    // stretched with rounding, so a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132 and 31 becomes
    // 255. A channel without a mask takes the absent value.
    auto scale = [](uint32_t px, const Mask &m, uint8_t absent) -> uint8_t {
        if (m.bits == 0)
            return absent;
        const uint32_t v = (px & m.mask) >> m.shift;
        if (m.bits >= 8)
            return uint8_t(v >> (m.bits - 8));
        const uint32_t max = (1u << m.bits) - 1;
        return uint8_t((v * 255 + max / 2) / max);
    };
    bool anyAlpha = false;
    for (int row = 0; row < h; ++row) {
        if ((row & 63) == 0 && isCancelled(cancelled))
            return false;
        const uint8_t *src = d + m_bitsOffset + qint64(m_rowStride) * row;
        // Rows are stored bottom first unless topDown is set, while the output has its top row
        // first.
        uint8_t *dst = out.row(m_info.topDown ? row : h - 1 - row);
        if (bpp <= 8) {
            const int perByte = 8 / bpp;
            const int mask = (1 << bpp) - 1;
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 3 reads
                // byte 1 with shift 8 - 4 * 2 = 0, the low half.
                const int shift = 8 - bpp * (x % perByte + 1);
                const int index = (src[x / perByte] >> shift) & mask;
                // The palette may be shorter than the bit depth allows; an index past its end
                // gives black.
                put(dst + 4 * x, index < m_paletteSize ? m_palette[index] : rgba(0, 0, 0));
            }
        } else if (bpp == 24) {
            for (int x = 0; x < w; ++x)
                put(dst + 4 * x, rgba(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
        } else {
            for (int x = 0; x < w; ++x) {
                const uint32_t px = bpp == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
                uint8_t a = 255;
                if (m_useAlphaMask)
                    a = scale(px, m_masks[3], 255);
                else if (m_alphaFromByte)
                    a = uint8_t(px >> 24);
                anyAlpha = anyAlpha || a != 0;
                put(dst + 4 * x, rgba(scale(px, m_masks[0], 0), scale(px, m_masks[1], 0), scale(px, m_masks[2], 0), a));
            }
        }
    }
    // Writers that declare an alpha channel and leave it zero everywhere mean
    // an opaque image; an ICO entry then takes its transparency from the AND mask.
    if (m_alphaFromByte && !anyAlpha) {
        for (int y = 0; y < h; ++y) {
            uint8_t *p = out.row(y);
            for (int x = 0; x < w; ++x)
                p[4 * x + 3] = 255;
        }
    }
    return true;
}

// Walks the run codes with p in the data and x, y in stored row order. A cut stream ends the loop
// and keeps what was painted, so false means cancelled and nothing else.
bool DibDecoder::decodeRle(PixelBuffer &out, const CancelCheck &cancelled) const
{
    const uint8_t *d = reinterpret_cast<const uint8_t *>(m_data.constData());
    const qint64 end = m_data.size();
    const int w = m_info.width;
    const int h = m_info.height;
    const int mode = m_info.compression == 4 ? 24 : (m_info.compression == 1 ? 8 : 4);
    qint64 p = m_bitsOffset;
    int64_t x = 0;
    int64_t y = 0;
    auto index = [&](int i) { return i < m_paletteSize ? m_palette[i] : rgba(0, 0, 0); };
    // Writes only inside the frame but moves x on regardless, so pixels past the right edge are
    // dropped and do not wrap into the next row.
    auto plot = [&](uint32_t c) {
        if (x < w && y < h)
            put(out.row(m_info.topDown ? int(y) : h - 1 - int(y)) + 4 * x, c);
        ++x;
    };
    int ops = 0;
    while (y < h && p + 1 < end) {
        if ((++ops & 4095) == 0 && isCancelled(cancelled))
            return false;
        const int n = d[p];
        const int c = d[p + 1];
        if (n > 0) {
            if (mode == 24) {
                // An RLE24 run takes four bytes, the count and then blue, green and red; the loop
                // condition has vouched for two of them.
                if (p + 4 > end)
                    break;
                const uint32_t colour = rgba(d[p + 3], d[p + 2], d[p + 1]);
                p += 4;
                for (int i = 0; i < n && x < w; ++i)
                    plot(colour);
            } else {
                p += 2;
                // In RLE4 one byte holds two colours that alternate: count 3 with 0x12 paints 1,
                // 2, 1. Stopping at the right edge spares needless steps.
                for (int i = 0; i < n && x < w; ++i)
                    plot(mode == 8 ? index(c) : index(i % 2 == 0 ? c >> 4 : c & 15));
            }
            continue;
        }
        p += 2;
        if (c == 0) {            // end of line
            x = 0;
            ++y;
        } else if (c == 1) {     // end of bitmap
            break;
        } else if (c == 2) {     // delta
            if (p + 2 > end)
                break;
            // A delta only moves right and down. It may leave the frame: plot ignores x past the
            // edge and the loop ends once y reaches h.
            x += d[p];
            y += d[p + 1];
            p += 2;
        } else {                 // absolute run of c pixels, padded to 16 bits
            const qint64 bytes = mode == 8 ? c : (mode == 4 ? (c + 1) / 2 : qint64(c) * 3);
            // The run may claim more bytes than are left, so the branches below paint only the
            // pixels whose bytes are present.
            const qint64 available = std::min(bytes, end - p);
            for (int i = 0; i < c; ++i) {
                if (mode == 8) {
                    if (i >= available)
                        break;
                    plot(index(d[p + i]));
                } else if (mode == 4) {
                    if (i / 2 >= available)
                        break;
                    const int v = d[p + i / 2];
                    plot(index(i % 2 == 0 ? v >> 4 : v & 15));
                } else {
                    if (qint64(i) * 3 + 3 > available)
                        break;
                    const uint8_t *q = d + p + qint64(i) * 3;
                    plot(rgba(q[2], q[1], q[0]));
                }
            }
            // Five RLE4 pixels take 3 bytes and one of padding, so p moves on by 4.
            p += bytes + (bytes & 1);
        }
    }
    return true;
}

void DibDecoder::applyAndMask(PixelBuffer &out) const
{
    const int w = m_info.width;
    const int h = m_info.height;
    // A 32-bit entry whose alpha bytes are used keeps them.
    if (m_alphaFromByte) {
        // One alpha value other than 255 shows that the channel is in use. If all are 255,
        // including when decodeRows has just filled them in, the mask decides.
        for (int y = 0; y < h; ++y) {
            const uint8_t *p = out.row(y);
            for (int x = 0; x < w; ++x)
                if (p[4 * x + 3] != 255)
                    return;
        }
    }
    const qint64 maskOffset = m_bitsOffset + qint64(m_rowStride) * h;
    // The mask has one bit per pixel and rows padded to 4 bytes: 48 pixels take 8 bytes, not 6.
    const qint64 maskStride = ((qint64(w) + 31) / 32) * 4;
    const uint8_t *d = reinterpret_cast<const uint8_t *>(m_data.constData());
    for (int row = 0; row < h; ++row) {
        const qint64 start = maskOffset + maskStride * row;
        if (start + (w + 7) / 8 > m_data.size())
            break;   // a truncated mask leaves the rest opaque
        uint8_t *dst = out.row(m_info.topDown ? row : h - 1 - row);
        // A set bit means transparent, the highest bit being the leftmost pixel. The colour bytes
        // stay until premultiply runs.
        for (int x = 0; x < w; ++x)
            if ((d[start + x / 8] >> (7 - x % 8)) & 1)
                dst[4 * x + 3] = 0;
    }
}

} // namespace imageio
