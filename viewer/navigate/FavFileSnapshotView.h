#pragma once
// The picture that flies between the image and the favorites box: an image
// turned by whole degrees drawn into a rectangle of the view's own
// coordinates, at an opacity. Transparent to the mouse.
#include <QImage>
#include <QRectF>
#include <QWidget>

class FavFileSnapshotView : public QWidget {
    Q_OBJECT
public:
    explicit FavFileSnapshotView(QWidget *parent = nullptr);
    void setImage(const QImage &image, qint64 angle);
    void zoomImageToRect(const QRectF &rect);
    void setAlpha(double alpha);
    const QImage &image() const { return m_image; }
    const QRectF &imageRect() const { return m_imageRect; }
    double alpha() const { return m_alpha; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    qint64 m_angle = 0;
    QRectF m_imageRect;
    double m_alpha = 1;
};
