#pragma once
// Draws one image turned by a multiple of 90 degrees at a zoom; its frame is
// the turned image's size times the zoom. A preview image (a reduced edit of
// the same picture) may stand in for the image while the user moves a
// control: it is drawn into the same frame, the size stays the image's.
#include <QImage>
#include <QSizeF>
#include <QWidget>

class XQImageView : public QWidget {
    Q_OBJECT
public:
    explicit XQImageView(QWidget *parent = nullptr);

    // Stores both (a null image for none), takes the size from the image,
    // drops the preview, resizes and redraws.
    void setImage(const QImage &image, int rotationAngle);
    void setPreviewImage(const QImage &preview);
    QImage image() const { return m_image; }
    QImage previewImage() const { return m_preview; }
    // The image's size, width and height exchanged for 90 and 270.
    QSizeF originalSize() const;
    double zoom() const { return m_zoom; }
    // Ignored outside 0.01 … 100.
    void setZoom(double zoom);
    int angle() const { return m_angle; }
    void setAngle(int angle);
    void updateSize();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QImage m_preview;
    QSizeF m_originalSize;
    int m_angle = 0;
    double m_zoom = 1.0;
    // The drawn image scaled to the frame in device pixels, made on demand.
    QImage m_scaled;
    qint64 m_scaledKey = 0;
    QSize m_scaledSize;
};
