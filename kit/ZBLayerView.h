#pragma once
// Views whose content is a small tree of layers drawn by the view itself.
// A layer's contents scale follows the backing scale (device pixel ratio) of
// the view's window.
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBImageTools.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QTransform>
#include <QWidget>

// One layer: an image shown in a frame (the view's coordinates), with a
// transform applied about the frame's centre.
struct ZBLayer {
    QImage contents;
    QRectF frame;
    QTransform transform;
    qreal contentsScale = 1.0;
    QList<ZBLayer *> sublayers;
};

class ZBLayerView : public QWidget {
    Q_OBJECT
public:
    explicit ZBLayerView(QWidget *parent = nullptr);
    ~ZBLayerView() override;

    ZBLayer *layer() { return &m_layer; }
    const ZBLayer *layer() const { return &m_layer; }
    void updateLayerContentsScale();
    // With a window whose scale differs from the layer's: the layer and each of
    // its direct sublayers take the window's scale. Nothing otherwise.
    static void updateLayerContentsScale(ZBLayerView *view);

protected:
    bool event(QEvent *event) override;

private:
    ZBLayer m_layer;
};

// Shows an image in a sublayer, turned and flipped by a ZBImageRotateAngle as
// rotations about the z, y and x axes (no perspective), without animation.
class ZB3DRotateImageView : public ZBLayerView {
    Q_OBJECT
public:
    explicit ZB3DRotateImageView(QWidget *parent = nullptr);

    // Nothing for the same image and an equal angle; a null image is stored but
    // leaves the layer showing the previous one.
    void setImage(const QImage &image, const ZBImageRotateAngle &angle);
    const QImage &image() const { return m_image; }
    ZBImageRotateAngle imageAngle() const { return m_imageAngle; }
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling);
    void updateImageLayer();
    const ZBLayer *imgLayer() const { return &m_imgLayer; }

    // The on-screen transform of the angles (y-down, about the layer's centre).
    static QTransform transformForAngle(const ZBImageRotateAngle &angle);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    ZBImageRotateAngle m_imageAngle = ZBImageRotateAngle::zeroAngle();
    ImageScaling m_imageScaling = 0;
    ZBLayer m_imgLayer;
};

// Fills itself with one colour, or another while the pointer is inside.
class ZBTrackingColorView : public QWidget {
    Q_OBJECT
public:
    explicit ZBTrackingColorView(QWidget *parent = nullptr);
    void setBkgrdColor(const QColor &bkgrdColor, const QColor &rollColor);
    bool isMouseIn() const { return m_isMouseIn; }
    bool trackingActiveInActiveApp() const { return m_trackingActiveInActiveApp; }
    void setTrackingActiveInActiveApp(bool active) { m_trackingActiveInActiveApp = active; }
    void mouseEntered();
    void mouseExited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_bkgrdColor;
    QColor m_rollColor;
    bool m_isMouseIn = false;
    bool m_trackingActiveInActiveApp = false;
};
