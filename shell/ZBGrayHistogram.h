#pragma once
// The red, green and blue histograms of a decoded image, as plain functions:
// counting the channel values of premultiplied RGBA pixels, the count drawn at
// full height, and the rendering of the three curves into a 256-pixel-wide
// image. No widgets; the properties window runs the counting off the main
// thread and hands the record to its histogram view.
#include <QImage>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

struct ZBGrayHistogramDataInfos {
    // Row 0 red, 1 green, 2 blue; column = the 8-bit value of that channel.
    std::array<std::array<qint64, 256>, 3> data{};
    // Every record made here carries false, the all-zero record included.
    bool isDataEmpty = false;
    // The count drawn at full height; below 1 nothing is drawn.
    qint64 maxGrayValue = 0;
};

namespace ZBGrayHistogram {

// Counts bytes 0, 1 and 2 of every pixel (R, G, B of premultiplied RGBA, so a
// fully transparent pixel counts in bin 0 of each channel), rows top first,
// stepping bitsPerPixel / 8 bytes per pixel and bytesPerRow per row. Stops
// and gives none when cancelled() answers true (asked after every row and
// while tabulating). A null block, a pixel step below 3 bytes or a row length
// shorter than the pixels of a row gives the all-zero record.
std::optional<ZBGrayHistogramDataInfos> countPixels(const uchar *dataBits, qint64 width, qint64 height,
                                                    qint64 bytesPerRow, qint64 bitsPerPixel,
                                                    const std::function<bool()> &cancelled = {});

// The count drawn at full height: with E the count of the 16th tallest of the
// 768 bins and L the largest count, min(2 x E, L) when E > 0, else L. None
// when cancelled() answers true.
std::optional<qint64> fullHeightCount(const ZBGrayHistogramDataInfos &infos,
                                      const std::function<bool()> &cancelled = {});

// 256 x height pixels, premultiplied RGBA (QImage::Format_RGBA8888_Premultiplied),
// top row first: each channel's filled curve (value 0 at the left, count
// maxGrayValue at the top) sets that channel and the alpha to 204 where it
// covers a pixel, even partly. Fully transparent when maxGrayValue is below 1;
// a null image when height is below 1 or the buffer cannot be allocated.
QImage renderImage(const ZBGrayHistogramDataInfos &infos, int height);

}
