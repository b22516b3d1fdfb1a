#pragma once
// A view that draws one image turned by whole degrees (positive turns
// clockwise on screen) and sized by an ImageScaling mode, centred in its
// bounds. The drawing is also a class operation for other views' drawing.
#include "foundation/ZBImageTools.h"

#include <QImage>
#include <QWidget>

class QPainter;

class ZBImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZBImageView(QWidget *parent = nullptr);

    // Redraws when the image (identity) or the angle changed.
    void setImage(const QImage &image, qint64 angle);
    const QImage &image() const { return m_image; }
    qint64 imageAngle() const { return m_imageAngle; }
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling);

    // Draws into the painter; nothing without image or into an empty rect.
    static void drawImage(QPainter *painter, const QImage &image, qint64 imageAngle, ImageScaling imageScaling,
                          const QRectF &inRect);
    // The rectangle the turned image covers (before clipping to inRect), made
    // integral outwards.
    static QRectF targetRect(const QSizeF &imageSize, qint64 imageAngle, ImageScaling imageScaling,
                             const QRectF &inRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    qint64 m_imageAngle = 0;
    ImageScaling m_imageScaling = 0;
};
