/*
 * Counts an image's channel values into three rows of 256 bins, picks a scale for them and renders
 * the curves. countPixels fills the bins and gets maxGrayValue from fullHeightCount; renderImage
 * later divides by that value. Both counting functions poll the caller's cancelled function and
 * give no result once it answers true.
 */
#include "shell/ZBGrayHistogram.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <map>

namespace ZBGrayHistogram {

namespace {
bool isCancelled(const std::function<bool()> &cancelled) { return cancelled && cancelled(); }
}

std::optional<ZBGrayHistogramDataInfos> countPixels(const uchar *dataBits, qint64 width, qint64 height,
                                                    qint64 bytesPerRow, qint64 bitsPerPixel,
                                                    const std::function<bool()> &cancelled)
{
    ZBGrayHistogramDataInfos infos;
    const qint64 step = bitsPerPixel / 8;
    // Unusable input is not reported as an error: the zero bins still get a full height of 0, and
    // only a cancel gives nullopt. At 24 bits the step is 3, so a row of 100 pixels needs at least
    // 300 bytes.
    if (!dataBits || width <= 0 || height <= 0 || step < 3 || bytesPerRow < width * step) {
        const std::optional<qint64> full = fullHeightCount(infos, cancelled);
        if (!full)
            return std::nullopt;
        infos.maxGrayValue = *full;
        return infos;
    }
    auto &red = infos.data[0];
    auto &green = infos.data[1];
    auto &blue = infos.data[2];
    for (qint64 y = 0; y < height; ++y) {
        // Each row starts from bytesPerRow, so padding at a row's end is not counted.
        const uchar *p = dataBits + y * bytesPerRow;
        for (qint64 x = 0; x < width; ++x, p += step) {
            ++red[p[0]];
            ++green[p[1]];
            ++blue[p[2]];
        }
        if (isCancelled(cancelled))
            return std::nullopt;
    }
    const std::optional<qint64> full = fullHeightCount(infos, cancelled);
    if (!full)
        return std::nullopt;
    infos.maxGrayValue = *full;
    return infos;
}

std::optional<qint64> fullHeightCount(const ZBGrayHistogramDataInfos &infos, const std::function<bool()> &cancelled)
{
    // Count -> number of bins with that count.
    std::map<qint64, qint64, std::greater<qint64>> binsByCount;
    for (const auto &channel : infos.data) {
        for (qint64 count : channel) {
            // The map sorts by descending count, which both the lookup of the largest count and
            // the walk below rely on.
            ++binsByCount[count];
            if (isCancelled(cancelled))
                return std::nullopt;
        }
        if (isCancelled(cancelled))
            return std::nullopt;
    }
    const qint64 largest = binsByCount.empty() ? 0 : binsByCount.begin()->first;
    qint64 sum = 0;
    qint64 sixteenth = 0;
    for (const auto &[count, bins] : binsByCount) {
        sum += bins;
        // The sum first passes 15 at the count of the 16th tallest bin. With one bin of 1000 and
        // twenty of 300 it runs 1, then 21, so sixteenth is 300 and the result is min(600, 1000) =
        // 600. A few spikes thus cannot flatten the rest of the curve.
        if (sum > 15) {
            sixteenth = count;
            break;
        }
    }
    // With fewer than 16 filled bins sixteenth is 0, and the largest count sets the scale instead.
    return sixteenth > 0 ? std::min(2 * sixteenth, largest) : largest;
}

QImage renderImage(const ZBGrayHistogramDataInfos &infos, int height)
{
    if (height < 1)
        return QImage();
    QImage out(256, height, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return QImage();
    out.fill(Qt::transparent);
    // This also keeps the division by full below from meeting zero.
    if (infos.maxGrayValue < 1)
        return out;
    QImage scratch(256, height, QImage::Format_RGBA8888_Premultiplied);
    if (scratch.isNull())
        return QImage();
    const double h = height;
    const double full = double(infos.maxGrayValue);
    static const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int k = 0; k < 3; ++k) {
        scratch.fill(Qt::transparent);
        // y = 0 is the bottom edge of the curve; the image's rows go top first.
        QPainterPath path;
        path.moveTo(0, h);
        for (int x = 0; x < 256; ++x) {
            // With full 600 and a height of 100, a count of 300 reaches 50 rows up; a count of
            // 1000 would reach about 167 and is cut to 100.
            const double v = std::min(double(infos.data[k][x]) * h / full, h);
            path.lineTo(x, h - v);
        }
        path.lineTo(255, h);
        path.closeSubpath();
        {
            // The inner block ends the painter before the pixels of scratch are read.
            QPainter painter(&scratch);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours[k]);
            painter.drawPath(path);
        }
        // Each curve is drawn alone and merged by its own channel, so overlaps mix, red and green
        // giving yellow. Painting straight onto out would let a later curve cover an earlier one.
        for (int y = 0; y < height; ++y) {
            const uchar *s = scratch.constScanLine(y);
            uchar *d = out.scanLine(y);
            for (int x = 0; x < 256; ++x) {
                if (s[x * 4 + k]) {
                    // Equal channel and alpha values keep the pixel valid as premultiplied, where
                    // no channel may exceed alpha.
                    d[x * 4 + k] = 204;
                    d[x * 4 + 3] = 204;
                }
            }
        }
    }
    return out;
}

}
