#pragma once
// Helpers of the JPEG, PNG and GIF source tests: corpus JSON pixel dumps,
// small generated files, running a decode under a memory ceiling.
#include "platform/imageio/PixelBuffer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace read1test {

// A flat JSON array [r,g,b,a,...] of straight RGBA (8-bit, or 16-bit values
// rounded to 8 bits) as a premultiplied buffer of the given size; null when
// the file is missing or its length differs.
imageio::PixelBuffer jsonRgba(const QString &path, int width, int height, bool sixteenBit = false);

// Runs body in a forked child; true when body() returned true and the
// child's resident memory never grew by more than extraBytes meanwhile.
bool runWithMemoryCeiling(qint64 extraBytes, const std::function<bool()> &body);

// A PNG (8-bit RGB) whose header claims the size; its image data is tiny.
QByteArray pngWithHeaderSize(quint32 width, quint32 height);

// A gray 8-bit PNG written row by row (never held whole): pixel (x, y) is
// (x + y) & 255, except for the left half of the rows, which are black.
QByteArray grayPng(int width, int height);

// One frame of a generated GIF: palette indexes of a width x height rectangle.
struct GifFrame {
    int left, top, width, height;
    int disposal;          // 0..3
    int delayCentiseconds;
    int transparentIndex;  // -1: none
    std::vector<uint8_t> indexes;
};

// A GIF89a written with giflib's encoder: a 4-colour global palette
// (0 black, 1 red, 2 green, 3 blue), the frames, and a loop extension when loopCount >= 0.
QByteArray makeGif(int width, int height, const std::vector<GifFrame> &frames, int loopCount = -1);

} // namespace read1test
