#pragma once
// The device-independent bitmap inside BMP files and ICO entries: every
// header version (OS/2 core and v2, INFO, v2/v3 masks, v4, v5), 1/2/4/8/16/
// 24/32 bits per pixel, bit fields, RLE4/RLE8/RLE24, top-down rows. Every
// read is bounds-checked against the data; nothing is allocated before the
// header, the pixel size and the available data agree.
#include "PixelBuffer.h"
#include "ImageSource.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace imageio {

// Little-endian fields of the BMP and ICO headers; p must hold the bytes.
inline uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct DibInfo {
    int width = 0;
    int height = 0;                // rows of the colour image (ICO: half the stored height)
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;      // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields, 4 JPEG (RLE24 for OS/2), 5 PNG, 6 alpha bit fields
    bool os2 = false;
    bool hasAlpha = false;         // the pixels carry alpha (masks, RLE gaps, ICO masks)
    double dpiX = 0;
    double dpiY = 0;
    QByteArray icc;                // embedded v5 profile
    QByteArray embedded;           // JPEG or PNG stream for compressions 4 / 5
};

class DibDecoder {
public:
    // The header at offset headerOffset of data. bitsOffset: where the pixel
    // bits start (a BMP's file header says so); negative: right after the
    // header, masks and palette (ICO entries). icoEntry: the stored height
    // covers the colour image and the AND mask.
    static std::optional<DibDecoder> parse(const QByteArray &data, qint64 headerOffset, qint64 bitsOffset,
                                           bool icoEntry);

    const DibInfo &info() const { return m_info; }

    // Premultiplied RGBA, top row first; none on damaged data that cannot
    // give a sane image. Not for compressions 4 and 5 (see info().embedded).
    std::optional<PixelBuffer> decode(const CancelCheck &cancelled) const;

private:
    struct Mask {
        uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
    };
    bool decodeRows(PixelBuffer &out, const CancelCheck &cancelled) const;
    bool decodeRle(PixelBuffer &out, const CancelCheck &cancelled) const;
    void applyAndMask(PixelBuffer &out) const;
    static bool makeMask(uint32_t value, Mask &mask);

    QByteArray m_data;
    DibInfo m_info;
    bool m_icoEntry = false;
    qint64 m_bitsOffset = 0;
    int m_rowStride = 0;
    uint32_t m_palette[256] = {};  // straight RGBA, opaque
    int m_paletteSize = 0;
    Mask m_masks[4];               // R, G, B, A
    bool m_useAlphaMask = false;
    bool m_alphaFromByte = false;  // 32-bit RGB whose fourth byte holds alpha (ICO)
};

} // namespace imageio
