#pragma once
// Turning a JPEG by quarter turns and flips without decoding it: the DCT
// blocks are moved (libjpeg-turbo's lossless transform), so the pixels keep
// every bit of their quality. The result is upright: its EXIF orientation
// (and XMP tiff:Orientation) says 1, the pixel dimensions are swapped with a
// quarter turn, the embedded EXIF thumbnail is turned with the picture, and
// every other marker (EXIF, XMP, IPTC, ICC profile, comments) is kept.
//
// A transform is done only when it is exact: a picture whose turned edges
// would cut through a partial block (its size not a multiple of the block
// size the transform moves) is refused, never trimmed, so the caller can fall
// back to decoding and encoding at the file's own quality.
#include <QByteArray>
#include <QString>
#include <optional>

namespace imageio {

// The eight quarter-turn transforms of a picture (y down), each named by what
// it does to the picture as it stands.
enum class QuarterTurn {
    None,
    FlipHorizontal,   // left and right swap
    FlipVertical,     // top and bottom swap
    Transpose,        // mirrored along the top-left to bottom-right diagonal
    Transverse,       // mirrored along the top-right to bottom-left diagonal
    Rotate90,         // a quarter turn clockwise
    Rotate180,
    Rotate270,        // a quarter turn counter-clockwise
};

class JpegLosslessTurn {
public:
    enum class Result {
        Done,
        Unsuitable, // not a JPEG this transform can take (damaged, its frame far larger than its
                    // data, metadata that cannot be written back): decode and encode instead
        NotExact,   // the transform would have to trim partial edge blocks
        Failed,     // reading, transforming or writing failed (error says why)
    };

    // The turned file in memory.
    static Result turnData(const QByteArray &jpeg, QuarterTurn turn, QByteArray *out, QString *error = nullptr);
    // Reads source, turns it and writes the result over target atomically
    // (target may be source). On anything but Done the target is untouched.
    // sourceQuality, when given, gets estimatedQuality of the bytes read, for
    // a caller that encodes the picture instead.
    static Result turnFile(const QString &source, const QString &target, QuarterTurn turn,
                           QString *error = nullptr, std::optional<int> *sourceQuality = nullptr);

    // The quality (1..100) a standard encoder would have used for the file's
    // luminance quantisation table; none when the data has no such table.
    static std::optional<int> estimatedQuality(const QByteArray &jpeg);
};

} // namespace imageio
