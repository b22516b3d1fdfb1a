/*
 * Gives the expected result of a quarter turn, made with QImage operations, and a number for how
 * far another picture is from it. A lossy result can then be compared against a tolerance instead
 * of pixel by pixel.
 */
#include "support/TurnReference.h"

#include <QTransform>
#include <cstdlib>

namespace turntest {

QImage turnedByQt(const QImage &image, imageio::QuarterTurn turn)
{
    using imageio::QuarterTurn;
    switch (turn) {
    case QuarterTurn::None: return image;
    case QuarterTurn::FlipHorizontal: return image.mirrored(true, false);
    case QuarterTurn::FlipVertical: return image.mirrored(false, true);
    case QuarterTurn::Rotate90: return image.transformed(QTransform().rotate(90));
    case QuarterTurn::Rotate180: return image.transformed(QTransform().rotate(180));
    case QuarterTurn::Rotate270: return image.transformed(QTransform().rotate(270));
    // Rotating clockwise moves (x, y) to (h - 1 - y, x), and mirroring then gives (y, x), the
    // transpose. The next case ends at (h - 1 - y, w - 1 - x) in the same way.
    case QuarterTurn::Transpose: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case QuarterTurn::Transverse: return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    }
    return image;
}

double meanDifference(const QImage &a, const QImage &b)
{
    // Null pictures have equal sizes too, so they are refused here; this also keeps the division
    // below from having a zero divisor.
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Alpha is not counted. If only red differs, by 30 in every pixel, the result is 10.
    return sum / (3.0 * a.width() * a.height());
}

} // namespace turntest
