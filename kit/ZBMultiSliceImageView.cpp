/*
 * Paints an image as a grid in which the caps keep their size and the pieces between them stretch.
 * setBackgroundImage stores the cuts counted from the bottom, and each paint passes them to
 * drawMultiSliceImageImage. That maps them to the target with calcDrawDivsWithMaxDrawSize, one
 * axis at a time, then flips each grid cell to y-down coordinates and draws it. The static
 * functions keep no state, so other drawing code can call them with its own painter.
 */
#include "kit/ZBMultiSliceImageView.h"

#include "kit/FlippedGeometry.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Draws the source piece src (points of the image, y-down) stretched into dst.
// A stretched piece is drawn from its own copy, so smoothing never samples the
// neighbouring pieces.
void drawPiece(QPainter *painter, const QImage &image, qreal dpr, const QRectF &src, const QRectF &dst)
{
    // Written as negated comparisons so that a NaN extent is turned away along with zero and
    // negative ones.
    if (!(src.width() > 0) || !(src.height() > 0) || !(dst.width() > 0) || !(dst.height() > 0))
        return;
    const QRectF srcPixels(src.x() * dpr, src.y() * dpr, src.width() * dpr, src.height() * dpr);
    // Rounded outwards to whole pixels for the copy; the exact, possibly fractional, source
    // rectangle is then shifted into the copy's coordinates.
    const QRect aligned = srcPixels.toAlignedRect().intersected(image.rect());
    if (aligned.isEmpty())
        return;
    const QImage piece = image.copy(aligned);
    painter->drawImage(dst, piece, srcPixels.translated(-aligned.topLeft()));
}

}  // namespace

ZBMultiSliceImageView::ZBMultiSliceImageView(QWidget *parent) : QWidget(parent)
{
}

std::optional<QList<double>> ZBMultiSliceImageView::calcDrawDivsWithMaxDrawSize(double maxDrawSize,
                                                                                double maxImageSize,
                                                                                const QList<double> &imageDivs)
{
    const qsizetype n = imageDivs.size();
    // Only the outer cuts are checked against the image; a caller with 4 cuts must keep the inner
    // ones in ascending order.
    if (!(maxImageSize > 0) || n == 0 || !(imageDivs.first() > 0) || !(imageDivs.last() < maxImageSize)
        || (n != 2 && n != 4))
        return std::nullopt;
    const double d = maxDrawSize;
    const double i = maxImageSize;
    QList<double> out;
    // No room to stretch: the whole axis shrinks in proportion, caps included. Cuts 10 and 90 of
    // 100 drawn into 50 become 5 and 45.
    if (i >= d) {
        for (double c : imageDivs)
            out.append(std::round(c * d / i));
        return out;
    }
    // Both caps keep their size: cuts 10 and 90 of 100 drawn into 200 become 10 and 200 - (100 -
    // 90) = 190.
    if (n == 2)
        return QList<double>{imageDivs[0], d - (i - imageDivs[1])};
    const double c0 = imageDivs[0], c1 = imageDivs[1], c2 = imageDivs[2], c3 = imageDivs[3];
    const double fixed = c0 + (c2 - c1) + (i - c3);
    const double room = d - fixed;
    const double stretch = (c1 - c0) + (c3 - c2);
    // The room is shared in proportion to the two stretchable zones, and the second takes the
    // rounding remainder. Cuts 10, 30, 50, 90 of 100 into 200: fixed 40, room 160, stretch 60, z1
    // = round(53.3) = 53, giving 10, 63, 83, 190, so the zones are 53 and 107 wide.
    const double z1 = stretch > 0 ? std::round((c1 - c0) * room / stretch) : 0;
    return QList<double>{c0, c0 + z1, c0 + z1 + (c2 - c1), d - (i - c3)};
}

void ZBMultiSliceImageView::drawMultiSliceImageImage(QPainter *painter, const QImage &image, const QRectF &inRect,
                                                     const QList<double> &imageRowDivValues,
                                                     const QList<double> &imageColDivValues)
{
    if (!painter || image.isNull())
        return;
    const QSizeF size = ZBNineSliceImageRep::pointSize(image);
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    const QList<double> rowDraw =
        calcDrawDivsWithMaxDrawSize(inRect.height(), size.height(), imageRowDivValues).value_or(QList<double>());
    // An empty list also gets no result, but 0 equals 0 and the axis is drawn as one band; a
    // rejected non-empty list differs in size and stops here.
    if (rowDraw.size() != imageRowDivValues.size())
        return;
    const QList<double> colDraw =
        calcDrawDivsWithMaxDrawSize(inRect.width(), size.width(), imageColDivValues).value_or(QList<double>());
    if (colDraw.size() != imageColDivValues.size())
        return;

    const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const qsizetype rows = imageRowDivValues.size();
    const qsizetype cols = imageColDivValues.size();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // One band more than there are cuts, hence the inclusive bounds: 2 row cuts and 2 column cuts
    // make 9 pieces.
    for (qsizetype r = 0; r <= rows; ++r) {
        // Measured upwards from the bottom of the image and of the rectangle.
        const double sy0 = r > 0 ? imageRowDivValues[r - 1] : 0;
        const double sy1 = r < rows ? imageRowDivValues[r] : size.height();
        const double dy0 = r > 0 ? rowDraw[r - 1] : 0;
        const double dy1 = r < rows ? rowDraw[r] : inRect.height();
        for (qsizetype k = 0; k <= cols; ++k) {
            const double sx0 = k > 0 ? imageColDivValues[k - 1] : 0;
            const double sx1 = k < cols ? imageColDivValues[k] : size.width();
            const double dx0 = k > 0 ? colDraw[k - 1] : 0;
            const double dx1 = k < cols ? colDraw[k] : inRect.width();
            // Source and target are flipped against their own heights, and only the target is then
            // moved to the corner of inRect.
            const QRectF src = FlippedGeometry::flipRect(QRectF(sx0, sy0, sx1 - sx0, sy1 - sy0), size.height());
            const QRectF dst = FlippedGeometry::flipRect(QRectF(dx0, dy0, dx1 - dx0, dy1 - dy0), inRect.height())
                                   .translated(inRect.topLeft());
            drawPiece(painter, image, dpr, src, dst);
        }
    }
    painter->restore();
}

// A cap of zero puts a cut on the image's edge, which the cut check rejects, so such a record
// draws nothing.
void ZBMultiSliceImageView::drawMultiSliceImageImage(QPainter *painter, const ZBNineSliceImageRep &rep,
                                                     const QRectF &inRect)
{
    const QImage &image = rep.nineSliceImage();
    if (image.isNull())
        return;
    const QSizeF size = rep.imageSize();
    const QPointF lt = rep.nineSliceSizeLeftTop();
    const QPointF rb = rep.nineSliceSizeRightBottom();
    // Rows are counted from the bottom: the lower fixed strip is the bottom cap.
    drawMultiSliceImageImage(painter, image, inRect, {rb.y(), size.height() - lt.y()},
                             {lt.x(), size.width() - rb.x()});
}

QImage ZBMultiSliceImageView::preferredImageByImage(const QImage &image, qreal contentScale)
{
    if (contentScale != 1.0 || image.isNull() || image.devicePixelRatio() == 1.0)
        return image;
    const QSize natural = ZBNineSliceImageRep::pointSize(image).toSize();
    // An image under half a point in either direction rounds to an empty size and is used
    // unscaled.
    if (natural.isEmpty())
        return image;
    QImage one = image.scaled(natural, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A 64-pixel image at ratio 2 becomes 32 pixels; at ratio 1 these still measure 32 points, the
    // extent its cuts refer to.
    one.setDevicePixelRatio(1.0);
    return one;
}

void ZBMultiSliceImageView::setBackgroundImage(const QImage &image, const QList<double> &imageRowDivValuesFromTop,
                                               const QList<double> &imageColDivValues)
{
    m_bkgrdImage = image;
    const double h = ZBNineSliceImageRep::pointSize(image).height();
    m_imageRowDivValues.clear();
    // With h = 100, cuts 20 and 90 from the top are stored as 10 and 80.
    for (auto it = imageRowDivValuesFromTop.crbegin(); it != imageRowDivValuesFromTop.crend(); ++it)
        m_imageRowDivValues.append(h - *it);
    m_imageColDivValues = imageColDivValues;
    update();
}

void ZBMultiSliceImageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawRect(&painter, event->rect());
}

void ZBMultiSliceImageView::drawRect(QPainter *painter, const QRectF &)
{
    // Chosen at each paint, so a change of the view's pixel ratio needs no further handling.
    const QImage image = preferredImageByImage(m_bkgrdImage, devicePixelRatioF());
    drawMultiSliceImageImage(painter, image, QRectF(rect()), m_imageRowDivValues, m_imageColDivValues);
}
