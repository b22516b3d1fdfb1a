/*
 * Paints grids of flat colour and answers which grid cell a coordinate lies in. A test can draw a
 * grid image into a canvas, then compare a pixel with pieceColour() for the expected row and
 * column.
 */
#include "support/KitTestImages.h"

#include <QPainter>

namespace KitTestImages {

QColor pieceColour(int rowFromTop, int col)
{
    // Distinct, fully opaque, far apart in every channel.
    static const QColor palette[] = {
        QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),   QColor(255, 255, 0), QColor(255, 0, 255),
        QColor(0, 255, 255), QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(0, 0, 128),   QColor(128, 128, 0),
        QColor(128, 0, 128), QColor(0, 128, 128), QColor(255, 128, 0), QColor(128, 255, 0), QColor(0, 128, 255),
        QColor(255, 0, 128), QColor(64, 64, 64),  QColor(192, 192, 192), QColor(255, 255, 255), QColor(0, 0, 0),
        QColor(64, 0, 192),  QColor(192, 64, 0),  QColor(0, 192, 64),  QColor(96, 160, 32), QColor(32, 96, 160),
    };
    // Five colours per row: a grid of up to 5x5 has no repeats, but column 5 of row 0 shares entry
    // 5 with column 0 of row 1.
    return palette[(rowFromTop * 5 + col) % 25];
}

QImage gridImage(int width, int height, const QList<int> &xCuts, const QList<int> &yCuts, qreal dpr)
{
    const int pw = int(width * dpr);
    const int ph = int(height * dpr);
    QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
    // Cuts must ascend. With width 30 and cuts 10 and 20 the edges are 0, 10, 20, 30, giving three
    // columns.
    QList<int> xs{0};
    xs += xCuts;
    xs.append(width);
    QList<int> ys{0};
    ys += yCuts;
    ys.append(height);
    QPainter p(&image);
    for (int r = 0; r + 1 < ys.size(); ++r) {
        for (int c = 0; c + 1 < xs.size(); ++c) {
            p.fillRect(QRectF(xs[c] * dpr, ys[r] * dpr, (xs[c + 1] - xs[c]) * dpr, (ys[r + 1] - ys[r]) * dpr),
                       pieceColour(r, c));
        }
    }
    p.end();
    // Set only after painting: earlier, the painter would scale coordinates that are already
    // multiplied by dpr.
    image.setDevicePixelRatio(dpr);
    return image;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents until filled.
    image.fill(Qt::transparent);
    return image;
}

// A position on a cut belongs to the cell after it: for cuts 10 and 20, 9.9 gives 0, 10 gives 1
// and 25 gives 2.
int cellIndex(const QList<double> &cuts, double position)
{
    int i = 0;
    while (i < cuts.size() && position >= cuts[i])
        ++i;
    return i;
}

}  // namespace KitTestImages
