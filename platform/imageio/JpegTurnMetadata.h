#pragma once
// The metadata pass of a lossless JPEG turn: the orientation entries say 1,
// the pixel dimensions follow a quarter turn, and the EXIF thumbnail is
// turned with the picture (decoded, turned, encoded again; it is small).
// Everything else is left as the file had it.
#include "JpegLosslessTurn.h"

#include <QByteArray>
#include <QString>

namespace imageio::jpegturn {

// True when the turn swaps width and height.
bool swapsSides(QuarterTurn turn);

// Rewrites the metadata of a turned JPEG in memory. False (error set) when
// Exiv2 cannot write it; the file is then unchanged.
bool makeMetadataUpright(QByteArray *file, QuarterTurn turn, QString *error);

// A JPEG thumbnail turned; empty when it cannot be decoded.
QByteArray turnedThumbnail(const QByteArray &thumbnail, QuarterTurn turn);

} // namespace imageio::jpegturn
