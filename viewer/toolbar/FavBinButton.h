#pragma once
// The favorites box on the viewer's toolbar: an empty box while there are no
// favorites, else a favorite's thumbnail inside the box with the number of
// favorites on a badge in its lower right corner.
#include <QAbstractButton>
#include <QFont>
#include <QImage>

class FavBinButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FavBinButton(QWidget *parent = nullptr);

    // The count's title is the number, or empty for 0.
    void setPhotoCount(qint64 count);
    qint64 photoCount() const { return m_photoCount; }
    // The thumbnail (null for none) and its turn in whole degrees.
    void setThumb(const QImage &thumb, qint64 angle);
    const QImage &thumb() const { return m_thumb; }
    qint64 thumbAngle() const { return m_thumbAngle; }

    bool isMouseIn() const { return m_isMouseIn; }
    bool isMouseDown() const { return m_isMouseDown; }
    // The font the badge text was last drawn in.
    const QFont &lastFont() const { return m_lastFont; }
    QSize sizeHint() const override;

    // The rectangle the thumbnail is drawn into (after clipping to its area) for the current state; empty without one.
    QRectF thumbDrawRect() const;
    // Where the count's badge is drawn: the lower right corner.
    QRectF badgeRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Its tip is its name for screen readers.
    bool event(QEvent *event) override;

private:
    void loadImages();
    QRectF backgroundRect() const;
    QRectF thumbArea() const;
    void thumbGeometry(QRectF *drawn, QSizeF *turned) const;

    bool m_isMouseIn = false;
    bool m_isMouseDown = false;
    QImage m_thumb;
    qint64 m_thumbAngle = 0;
    qint64 m_photoCount = 0;
    bool m_imagesLoaded = false;
    QImage m_noPhotoIcon, m_thumbBkgrdIcon, m_thumbBkgrdIconRoll, m_countBkgrdIcon;
    QFont m_originFont, m_mediumFont, m_smallFont, m_lastFont;
};
