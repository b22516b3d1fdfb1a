#pragma once
// Pixel helpers shared by the decoders: premultiplying, the size of a reduced
// image and an area-averaging resampler.
#include "PixelBuffer.h"

#include <QSize>
#include <cstdint>

namespace imageio {

// Straight RGBA to premultiplied RGBA, in place (rounded to nearest).
void premultiplyRow(uint8_t *rgba, int pixels);
void premultiply(PixelBuffer &buffer);

// The size whose longer side is maxPixelSize (never larger than the image),
// the shorter side following the aspect, rounded, at least 1. The image size
// itself when maxPixelSize <= 0 or it is already within it.
QSize fitSize(int width, int height, int maxPixelSize);

// Area-averaging (box filter over the covered source area) resample of a
// premultiplied buffer to exactly width x height. Null on a null source or an
// invalid size. The source itself (shared) when the size is unchanged.
PixelBuffer resample(const PixelBuffer &source, int width, int height);
// resample to fitSize(source, maxPixelSize).
PixelBuffer resampleToFit(const PixelBuffer &source, int maxPixelSize);

// Reduces an image given one row at a time, top row first, to a smaller size
// with the same area averaging as resample(), without ever holding the full
// image: a reduced decode of a huge file needs only its output and a few rows.
// Everything is allocated up front; addRow() neither allocates nor throws, so
// it may be called from inside a C decoder's callbacks.
class RowReducer {
public:
    // Null target (isNull()) when a size is invalid or the target is larger
    // than the source in either direction.
    RowReducer(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
    ~RowReducer();
    RowReducer(const RowReducer &) = delete;
    RowReducer &operator=(const RowReducer &) = delete;

    bool isNull() const;
    // One premultiplied RGBA row of the source (sourceWidth pixels).
    void addRow(const uint8_t *rgba);
    // The reduced image once every source row was added; null before.
    PixelBuffer result() const;

private:
    struct Private;
    Private *d;
};

} // namespace imageio
