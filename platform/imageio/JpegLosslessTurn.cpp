/*
 * Applies a quarter turn or flip to a JPEG in memory or on disk through TurboJPEG's transform, and
 * estimates a file's encoding quality from its quantisation table. A small marker parser runs
 * first: its frame size decides whether the transform is tried at all, and its luminance table
 * feeds the estimate. turnFile reads the source, takes the estimate, hands the bytes to turnData
 * and writes the target only once that has succeeded. Nothing is shared between calls; every call
 * parses the bytes anew and makes its own transform handle.
 */
#include "JpegLosslessTurn.h"

#include "AtomicFile.h"
#include "ImageSource.h"
#include "JpegTurnMetadata.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace imageio {

namespace {

// What the markers before the first scan say about a JPEG.
struct JpegLayout {
    bool valid = false;         // a frame header was found before the first scan
    bool progressive = false;
    int width = 0;
    int height = 0;
    bool hasLumaTable = false;
    // Stays all zero unless hasLumaTable is set; 16 bits wide because a table may hold two-byte
    // entries.
    uint16_t lumaTable[64] = {};   // natural order
};

// Zigzag position to natural (row-major) position of an 8x8 block.
constexpr int kNaturalOrder[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The luminance table of the standard (quality 50), natural order.
constexpr int kStandardLuma[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40, 57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64,  78,  87, 103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99,
};

// Reads the segments between SOI and the first SOS; nothing past the data.
JpegLayout readLayout(const QByteArray &data)
{
    // Every early return below hands back what was found so far, so a table can be present while
    // valid is still false.
    JpegLayout layout;
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    const qsizetype size = data.size();
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return layout;
    qsizetype at = 2;
    // Four bytes must remain: two for the marker and two for the length read further down.
    while (at + 4 <= size) {
        if (p[at] != 0xFF)
            return layout;
        const uint8_t marker = p[at + 1];
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so reading one would take the next
        // marker for a length.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return layout;
        // The length counts its own two bytes but not the marker. A segment with one 8-bit table
        // has length 67: 65 bytes of payload (1 + 64), and the next marker lies 69 bytes on.
        const int length = (p[at + 2] << 8) | p[at + 3];
        if (length < 2 || at + 2 + length > size)
            return layout;
        const uint8_t *segment = p + at + 4;
        const int bytes = length - 2;
        if (marker == 0xDB) {
            // One segment may hold several tables, each led by a byte with the precision in the
            // high half and the table id in the low half.
            int pos = 0;
            while (pos < bytes) {
                const int precision = segment[pos] >> 4;
                const int id = segment[pos] & 0x0F;
                const int entries = precision ? 128 : 64;
                // A table cut short is dropped, but the walk still goes on with the next segment.
                if (pos + 1 + entries > bytes)
                    break;
                // Table 0 is taken as the luminance table; if it is defined again before the scan,
                // the later one wins.
                if (id == 0) {
                    for (int i = 0; i < 64; ++i) {
                        const uint16_t q = precision ? uint16_t((segment[pos + 1 + 2 * i] << 8) | segment[pos + 2 + 2 * i])
                                                     : segment[pos + 1 + i];
                        layout.lumaTable[kNaturalOrder[i]] = q;
                    }
                    layout.hasLumaTable = true;
                }
                pos += 1 + entries;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // C4, C8 and CC lie in the frame header range without being frame headers. The payload
            // starts with the sample precision, then height before width.
            if (bytes >= 5) {
                layout.height = (segment[1] << 8) | segment[2];
                layout.width = (segment[3] << 8) | segment[4];
                layout.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
                layout.valid = layout.width > 0 && layout.height > 0;
            }
        }
        at += 2 + length;
    }
    return layout;
}

int tjOperation(QuarterTurn turn)
{
    switch (turn) {
    case QuarterTurn::None: return TJXOP_NONE;
    case QuarterTurn::FlipHorizontal: return TJXOP_HFLIP;
    case QuarterTurn::FlipVertical: return TJXOP_VFLIP;
    case QuarterTurn::Transpose: return TJXOP_TRANSPOSE;
    case QuarterTurn::Transverse: return TJXOP_TRANSVERSE;
    case QuarterTurn::Rotate90: return TJXOP_ROT90;
    case QuarterTurn::Rotate180: return TJXOP_ROT180;
    case QuarterTurn::Rotate270: return TJXOP_ROT270;
    }
    return TJXOP_NONE;
}

// Frees the transform handle on every way out of turnData. Copying is deleted because two owners
// would destroy the same handle twice.
struct TjHandle {
    tjhandle handle;
    explicit TjHandle(tjhandle h) : handle(h) {}
    ~TjHandle()
    {
        if (handle)
            tjDestroy(handle);
    }
    TjHandle(const TjHandle &) = delete;
    TjHandle &operator=(const TjHandle &) = delete;
};

// Files whose frame is far larger than their data could fill are left to
// the decoder, which bounds what it allocates; the coefficient arrays of the
// transform would be allocated at the frame's full size.
constexpr double kMaxPixels = double(1 << 28);
constexpr double kMaxPixelsPerByte = 2048.0;

} // namespace

JpegLosslessTurn::Result JpegLosslessTurn::turnData(const QByteArray &jpeg, QuarterTurn turn, QByteArray *out,
                                                    QString *error)
{
    auto failWith = [error](Result result, const QString &reason) {
        if (error)
            *error = reason;
        return result;
    };
    const JpegLayout layout = readLayout(jpeg);
    if (!layout.valid)
        return failWith(Result::Unsuitable, QStringLiteral("not a JPEG file"));
    // Computed in double because 65535 x 65535, the largest frame the header can state, overflows
    // an int. By the ratio, a 4000 x 3000 frame needs at least 5860 bytes of file.
    const double pixels = double(layout.width) * double(layout.height);
    if (pixels > kMaxPixels || pixels > double(jpeg.size()) * kMaxPixelsPerByte)
        return failWith(Result::Unsuitable, QStringLiteral("the picture is larger than its data"));

    TjHandle tj(tjInitTransform());
    if (!tj.handle)
        return failWith(Result::Failed, QStringLiteral("not enough memory"));
    tjtransform transform;
    // Zeroed fields mean no cropping and no custom coefficient filter.
    std::memset(&transform, 0, sizeof transform);
    transform.op = tjOperation(turn);
    // With TJXOPT_PERFECT the call fails instead of leaving partial edge blocks unturned. With 16
    // x 16 blocks, a width of 1000 (62.5 blocks) cannot be flipped horizontally, while 1008 (63
    // blocks) can.
    transform.options = TJXOPT_PERFECT | (layout.progressive ? TJXOPT_PROGRESSIVE : 0);
    // Starting from null lets TurboJPEG allocate the output, which must then go back through
    // tjFree.
    unsigned char *dst = nullptr;
    unsigned long dstSize = 0;
    // A damaged file stops the transform: the decoder's own repair is used then.
    const int rc = tjTransform(tj.handle, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                               static_cast<unsigned long>(jpeg.size()), 1, &dst, &dstSize, &transform,
                               TJFLAG_STOPONWARNING);
    if (rc != 0) {
        if (dst)
            tjFree(dst);
        const QString reason = QString::fromUtf8(tjGetErrorStr2(tj.handle));
        // The return code is the same for an inexact transform and for bad data, so only the
        // message text tells them apart.
        if (reason.contains(QLatin1String("perfect"), Qt::CaseInsensitive))
            return failWith(Result::NotExact, QStringLiteral("the picture's edges are not whole blocks"));
        return failWith(Result::Unsuitable, reason);
    }
    // Makes a deep copy, so the library's buffer can be freed straight away.
    QByteArray turned(reinterpret_cast<const char *>(dst), qsizetype(dstSize));
    tjFree(dst);
    QString reason;
    // Works on the local copy; out is assigned only after this succeeds, so a failure leaves the
    // caller's array as it was.
    if (!jpegturn::makeMetadataUpright(&turned, turn, &reason))
        return failWith(Result::Unsuitable, reason);
    *out = std::move(turned);
    return Result::Done;
}

JpegLosslessTurn::Result JpegLosslessTurn::turnFile(const QString &source, const QString &target, QuarterTurn turn,
                                                    QString *error, std::optional<int> *sourceQuality)
{
    const std::optional<QByteArray> data = readFileLimited(source, qint64(1) << 30);
    if (!data) {
        if (error)
            *error = QStringLiteral("the file could not be read");
        return Result::Failed;
    }
    // Set before the turn, so the caller has it even when the result is NotExact or Unsuitable and
    // it must encode instead.
    if (sourceQuality)
        *sourceQuality = estimatedQuality(*data);
    QByteArray turned;
    const Result result = turnData(*data, turn, &turned, error);
    if (result != Result::Done)
        return result;
    // The source is already wholly in memory here, which is what allows target to be the same
    // file.
    if (!AtomicFile::writeFile(target, turned, error))
        return Result::Failed;
    return Result::Done;
}

std::optional<int> JpegLosslessTurn::estimatedQuality(const QByteArray &jpeg)
{
    const JpegLayout layout = readLayout(jpeg);
    if (!layout.hasLumaTable)
        return std::nullopt;
    // The standard encoder scales the quality-50 table by s percent
    // (s = 5000 / q below 50, 200 - 2q above); the mean ratio gives s back.
    double scale = 0;
    // At quality 80, s is 40: the first entry 16 becomes 6.4, stored as 6, and gives back 37.5.
    // Averaging all 64 entries evens out such rounding, and (200 - 40) / 2 returns 80.
    for (int i = 0; i < 64; ++i)
        scale += double(layout.lumaTable[i]) * 100.0 / kStandardLuma[i];
    scale /= 64.0;
    // An all-zero table would otherwise come out as quality 100.
    if (scale <= 0)
        return std::nullopt;
    // Both formulas give 50 at a scale of 100, so the switch leaves no jump; a scale of 200 gives
    // 25.
    const double quality = scale <= 100.0 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
    // Very coarse tables round to 0, for example a scale of 20000 giving 0.25, and are raised to
    // 1.
    return std::clamp(int(std::lround(quality)), 1, 100);
}

} // namespace imageio
