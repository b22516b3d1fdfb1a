#pragma once
// The horizontal zoom slider of the toolbars: a sliced track image and a knob
// image that changes while the pointer is over it or presses it. The cell
// draws the track and the knob and asks its control view for the knob image
// and the track margins.
#include "kit/ButtonVisualState.h"

#include <QHash>
#include <QImage>
#include <QSlider>

class QPainter;
class ZBThumbZoomSliderCell;

class ZBThumbZoomSliderCellDelegate {
public:
    virtual ~ZBThumbZoomSliderCellDelegate() = default;
    virtual QImage sliderCellKnobImage(ZBThumbZoomSliderCell *cell) = 0;
    // Null pointers are skipped.
    virtual void sliderCell(ZBThumbZoomSliderCell *cell, double *backgroundLineMarginLeft,
                            double *marginRight) = 0;
};

class ZBThumbZoomSliderCell {
public:
    explicit ZBThumbZoomSliderCell(QSlider *controlView);

    // The knob rectangle, kept inside the control's bounds.
    QRectF knobRectFlipped(bool flipped) const;
    // The track, then the knob.
    void drawWithFrame(QPainter *painter, const QRectF &frame);
    void drawKnob(QPainter *painter, const QRectF &knobRect);
    // The track rectangle drawn for a frame (empty without track image).
    QRectF trackRect(const QRectF &frame);

    // A knob rectangle kept inside bounds: one that sticks out is placed along
    // the bounds by the value, centred vertically, made integral; with an empty
    // range the knob stays as it is.
    static QRectF knobRectInBounds(const QRectF &platformKnob, const QRectF &bounds, double value, double minValue,
                                   double maxValue);
    // The platform's own knob rectangle for the slider.
    static QRectF platformKnobRect(const QSlider *slider);

private:
    ZBThumbZoomSliderCellDelegate *delegate() const;

    QSlider *m_controlView;
    QImage m_bkgrdImage;
    bool m_bkgrdLoaded = false;
};

class ZBThumbZoomSlider : public QSlider, public ZBThumbZoomSliderCellDelegate {
    Q_OBJECT
public:
    explicit ZBThumbZoomSlider(QWidget *parent = nullptr);
    ~ZBThumbZoomSlider() override;

    ZBThumbZoomSliderCell *cell() { return m_cell.get(); }

    bool isOnKnobForLocationInWindow(const QPointF &windowPoint) const;
    void updateKnobMouseInStatebyLocationInWindow(const QPointF &windowPoint);
    int knobVisualStateByLocationInWindow(const QPointF &windowPoint) const;
    QImage imageByState(int state);

    QImage sliderCellKnobImage(ZBThumbZoomSliderCell *cell) override;
    void sliderCell(ZBThumbZoomSliderCell *cell, double *backgroundLineMarginLeft, double *marginRight) override;

    bool isMouseIn() const { return m_isMouseIn; }
    bool isMouseDownOnKnob() const { return m_isMouseDownOnKnob; }
    QString imageName() const { return m_imageName; }
    double backgroundLineMarginLeft() const { return m_backgroundLineMarginLeft; }
    double backgroundLineMarginRight() const { return m_backgroundLineMarginRight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void commonInitZBThumbZoomSlider();
    QPointF windowPointOf(const QPointF &localPoint) const;
    QPointF currentPointerInWindow() const;

    QString m_imageName;
    double m_backgroundLineMarginLeft = 0;
    double m_backgroundLineMarginRight = 0;
    bool m_isMouseIn = false;
    bool m_isMouseDownOnKnob = false;
    QHash<int, QImage> m_images;
    std::unique_ptr<ZBThumbZoomSliderCell> m_cell;
};
