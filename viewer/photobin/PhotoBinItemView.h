#pragma once
// One cell of the photo bin: the nine-slice background, the thumbnail turned
// by whole degrees and cropped to fill the white field, the roll-over or
// selection overlay and the favorite mark. Every cell is a copy of the
// controller's template.
#include "kit/ZBNineSliceImageView.h"

#include <QImage>

class PhotoBinItemView : public ZBNineSliceImageView {
    Q_OBJECT
public:
    PhotoBinItemView(const QRect &frame, const ZBNineSliceImageRepPtr &backgroundImageRep, const QImage &rollImage,
                     const QImage &selectImage, const QImage &loveImage, QWidget *parent = nullptr);
    // A new cell with the same frame, background and overlays; thumbnail, angle and flags empty.
    PhotoBinItemView *copy(QWidget *parent) const;

    // Nothing when both are unchanged or while the cell has no size.
    void setImage(const QImage &image, qint64 angle);
    const QImage &image() const { return m_image; }
    qint64 imageAngle() const { return m_imageAngle; }

    bool select() const { return m_select; }
    void setSelect(bool select);
    bool rollover() const { return m_rollover; }
    void setRollover(bool rollover);
    bool loved() const { return m_loved; }
    void setLoved(bool loved);

    const QImage &rollImage() const { return m_rollImage; }
    void setRollImage(const QImage &image) { m_rollImage = image; update(); }
    const QImage &selectImage() const { return m_selectImage; }
    void setSelectImage(const QImage &image) { m_selectImage = image; update(); }
    const QImage &loveImage() const { return m_loveImage; }
    void setLoveImage(const QImage &image) { m_loveImage = image; update(); }

protected:
    void drawRect(QPainter *painter, const QRectF &dirtyRect) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage m_rollImage;
    QImage m_selectImage;
    QImage m_image;
    QImage m_loveImage;
    qint64 m_imageAngle = 0;
    bool m_select = false;
    bool m_rollover = false;
    bool m_loved = false;
};
