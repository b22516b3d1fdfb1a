#pragma once
// A view that tiles an image over itself, tiles anchored at the view's
// bottom-left corner and keeping the image's size in points.
#include <QImage>
#include <QWidget>

class ZBTiledImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZBTiledImageView(QWidget *parent = nullptr);

    // A different image (identity) is stored; one of at most 1 x 1 points, or of
    // zero size, sets samePixels (which this never clears).
    void setTileImage(const QImage &image);
    void setTileImageSamePixels(const QImage &image, bool samePixels);
    const QImage &tileImage() const { return m_tileImage; }
    bool samePixels() const { return m_samePixels; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_tileImage;
    bool m_samePixels = false;
};
