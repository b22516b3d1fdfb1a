#pragma once
// A view that paints an image cut into a grid over its whole bounds, and the
// class operations that do the cutting for any drawing code.
//
// Cut lists are numbers in points of the image along one axis: columns counted
// from the image's left edge, rows from its BOTTOM edge. A valid list has 0, 2
// or 4 entries, the first above 0 and the last below the image's extent:
// 2 entries are cap, stretchable middle, cap; 4 entries are cap, stretchable,
// fixed middle piece, stretchable, cap. An empty list stretches the axis whole.
#include "kit/ZBNineSliceImageRep.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>

class QPainter;

class ZBMultiSliceImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZBMultiSliceImageView(QWidget *parent = nullptr);

    // Draws image into rect (painter coordinates), cut by rows (from the bottom
    // of the image) and columns (from the left). Pieces keep the image upright:
    // the bottom row of the image lands at the bottom of rect. Nothing is drawn
    // for an image of zero size, or when a non-empty list is invalid.
    static void drawMultiSliceImageImage(QPainter *painter, const QImage &image, const QRectF &inRect,
                                         const QList<double> &imageRowDivValues,
                                         const QList<double> &imageColDivValues);
    // Draws a nine-slice record into rect: the top cap stays at the top
    // (rows from the bottom: bottom cap height, image height - top cap height).
    static void drawMultiSliceImageImage(QPainter *painter, const ZBNineSliceImageRep &rep, const QRectF &inRect);

    // The cut list in drawing space for one axis (extent to draw into, extent of
    // the image); no result for an invalid or empty list.
    static std::optional<QList<double>> calcDrawDivsWithMaxDrawSize(double maxDrawSize, double maxImageSize,
                                                                    const QList<double> &imageDivs);

    // At a content scale of exactly 1, the image's own 1x pixels at its natural
    // size; at any other scale the image itself.
    static QImage preferredImageByImage(const QImage &image, qreal contentScale);

    // rows are counted from the TOP of the image here and stored converted
    // (v -> height - v, order reversed, so the stored list ascends from the bottom).
    void setBackgroundImage(const QImage &image, const QList<double> &imageRowDivValuesFromTop,
                            const QList<double> &imageColDivValues);

    const QImage &backgroundImage() const { return m_bkgrdImage; }
    const QList<double> &imageRowDivValues() const { return m_imageRowDivValues; }
    const QList<double> &imageColDivValues() const { return m_imageColDivValues; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Draws the background over the whole bounds; subclasses call it first.
    virtual void drawRect(QPainter *painter, const QRectF &dirtyRect);

private:
    QImage m_bkgrdImage;
    QList<double> m_imageRowDivValues;
    QList<double> m_imageColDivValues;
};
