/*
 * Draws a zoom slider from images while QSlider keeps the value and the dragging. On each paint
 * the slider hands its rectangle to the cell, which draws the track and then the knob, calling
 * back through the delegate interface for margins and knob image. Mouse handlers only record hover
 * and press and ask for a repaint; the image is chosen during painting from the press flag and the
 * live pointer position. Hit tests and drawing share knobRectFlipped, so both follow the same
 * rectangle.
 */
#include "kit/ZBThumbZoomSlider.h"

#include "kit/FlippedGeometry.h"
#include "kit/ZBMultiSliceImageView.h"
#include "kit/ZBNineSliceImageRep.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>

ZBThumbZoomSliderCell::ZBThumbZoomSliderCell(QSlider *controlView) : m_controlView(controlView)
{
}

ZBThumbZoomSliderCellDelegate *ZBThumbZoomSliderCell::delegate() const
{
    // Null when the control is a plain QSlider; the track then has no margins and the style draws
    // the knob.
    return dynamic_cast<ZBThumbZoomSliderCellDelegate *>(m_controlView);
}

QRectF ZBThumbZoomSliderCell::platformKnobRect(const QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // Has to be worked out before the direction is overwritten below. For a right-to-left slider
    // without inverted appearance it is false != true, so true, and the mirroring is carried by
    // this flag alone.
    option.upsideDown = (slider->orientation() == Qt::Horizontal)
                            ? (slider->invertedAppearance() != (option.direction == Qt::RightToLeft))
                            : (!slider->invertedAppearance());
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    return QRectF(slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider));
}

QRectF ZBThumbZoomSliderCell::knobRectInBounds(const QRectF &knob, const QRectF &b, double value, double minValue,
                                               double maxValue)
{
    if (b.contains(knob))
        return knob;
    const double range = maxValue - minValue;
    // An empty range would divide by zero below.
    if (range == 0)
        return knob;
    // The free travel is the bounds' width less the knob's: with bounds 100 wide, a knob of 20 and
    // value 75 of 0 to 100, x is 80 * 0.75 = 60.
    const double x = b.x() + (b.width() - knob.width()) * (value - minValue) / range;
    const double y = b.y() + b.height() / 2 - knob.height() / 2;
    return FlippedGeometry::integralRect(QRectF(x, y, knob.width(), knob.height()));
}

QRectF ZBThumbZoomSliderCell::knobRectFlipped(bool) const
{
    // Uses sliderPosition rather than value, since the two differ during a drag when the slider's
    // tracking is off.
    return knobRectInBounds(platformKnobRect(m_controlView), QRectF(m_controlView->rect()),
                            m_controlView->sliderPosition(), m_controlView->minimum(), m_controlView->maximum());
}

QRectF ZBThumbZoomSliderCell::trackRect(const QRectF &frame)
{
    if (!m_bkgrdLoaded) {
        // Set before the load, so a missing image is looked for only once.
        m_bkgrdLoaded = true;
        m_bkgrdImage = ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("bg_zoom"));
    }
    if (m_bkgrdImage.isNull())
        return QRectF();
    double left = 0, right = 0;
    if (ZBThumbZoomSliderCellDelegate *d = delegate())
        d->sliderCell(this, &left, &right);
    const qreal ih = ZBNineSliceImageRep::pointSize(m_bkgrdImage).height();
    // With margins 5 and 6, a frame 100 wide gives a track from x 5 that is 89 wide; it is centred
    // vertically at the image's own height.
    return QRectF(frame.x() + left, frame.y() + frame.height() / 2 - ih / 2, frame.width() - left - right, ih);
}

void ZBThumbZoomSliderCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    // Must come before the image's width is read, because trackRect is what loads the image.
    const QRectF track = trackRect(frame);
    if (!track.isNull()) {
        const qreal iw = ZBNineSliceImageRep::pointSize(m_bkgrdImage).width();
        ZBMultiSliceImageView::drawMultiSliceImageImage(painter, m_bkgrdImage, track, {}, {6, iw - 6});
    }
    drawKnob(painter, knobRectFlipped(false));
}

void ZBThumbZoomSliderCell::drawKnob(QPainter *painter, const QRectF &knobRect)
{
    ZBThumbZoomSliderCellDelegate *d = delegate();
    if (!d) {
        // The platform's own knob.
        QStyleOptionSlider option;
        option.initFrom(m_controlView);
        option.subControls = QStyle::SC_SliderHandle;
        option.maximum = m_controlView->maximum();
        option.minimum = m_controlView->minimum();
        option.sliderPosition = m_controlView->sliderPosition();
        option.sliderValue = m_controlView->value();
        m_controlView->style()->drawComplexControl(QStyle::CC_Slider, &option, painter, m_controlView);
        return;
    }
    const QImage image = d->sliderCellKnobImage(this);
    if (image.isNull())
        return;
    const QSizeF s = ZBNineSliceImageRep::pointSize(image);
    // The image keeps its own size and is centred on the knob rectangle: a 14 wide image on a knob
    // at x 40, 20 wide, starts at x 43.
    const QRectF target(knobRect.x() + knobRect.width() / 2 - s.width() / 2,
                        knobRect.y() + knobRect.height() / 2 - s.height() / 2, s.width(), s.height());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, image, QRectF(image.rect()));
    painter->restore();
}

ZBThumbZoomSlider::ZBThumbZoomSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    commonInitZBThumbZoomSlider();
}

ZBThumbZoomSlider::~ZBThumbZoomSlider() = default;

void ZBThumbZoomSlider::commonInitZBThumbZoomSlider()
{
    m_backgroundLineMarginLeft = 5.0;
    m_backgroundLineMarginRight = 6.0;
    m_imageName = QStringLiteral("TM_Zoom");
    m_images.clear();
    m_cell = std::make_unique<ZBThumbZoomSliderCell>(this);
    // Without this, moves arrive only while a button is held, and hovering over the knob would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

QPointF ZBThumbZoomSlider::windowPointOf(const QPointF &localPoint) const
{
    return mapTo(window(), localPoint);
}

QPointF ZBThumbZoomSlider::currentPointerInWindow() const
{
    return window()->mapFromGlobal(QCursor::pos());
}

bool ZBThumbZoomSlider::isOnKnobForLocationInWindow(const QPointF &windowPoint) const
{
    const QPointF local = mapFrom(window(), windowPoint);
    return m_cell->knobRectFlipped(false).contains(local);
}

void ZBThumbZoomSlider::updateKnobMouseInStatebyLocationInWindow(const QPointF &windowPoint)
{
    const bool in = isOnKnobForLocationInWindow(windowPoint);
    if (in == m_isMouseIn)
        return;
    m_isMouseIn = in;
    update();
}

int ZBThumbZoomSlider::knobVisualStateByLocationInWindow(const QPointF &windowPoint) const
{
    // The press wins over the position, so the knob keeps its pushed image when a drag takes the
    // pointer off it.
    if (m_isMouseDownOnKnob)
        return ButtonVisualState::Push;
    if (isOnKnobForLocationInWindow(windowPoint))
        return ButtonVisualState::Roll;
    return ButtonVisualState::Normal;
}

QImage ZBThumbZoomSlider::imageByState(int state)
{
    // A fallback image is stored under the state asked for: with neither the P nor the R image
    // present, a request for Push leaves the Normal image under all three states. Null results are
    // not stored, so those loads are tried again.
    const auto cached = m_images.constFind(state);
    if (cached != m_images.constEnd())
        return *cached;
    QImage image;
    switch (state) {
    case ButtonVisualState::Normal:
        image = ZBNineSliceImageRep::loadImageWithoutExtension(m_imageName);
        break;
    case ButtonVisualState::Roll:
        image = ZBNineSliceImageRep::loadImageWithoutExtension(m_imageName + QLatin1Char('R'));
        if (image.isNull())
            image = imageByState(ButtonVisualState::Normal);
        break;
    case ButtonVisualState::Push:
        image = ZBNineSliceImageRep::loadImageWithoutExtension(m_imageName + QLatin1Char('P'));
        if (image.isNull())
            image = imageByState(ButtonVisualState::Roll);
        break;
    default:
        return QImage();
    }
    if (!image.isNull())
        m_images.insert(state, image);
    return image;
}

QImage ZBThumbZoomSlider::sliderCellKnobImage(ZBThumbZoomSliderCell *)
{
    return imageByState(knobVisualStateByLocationInWindow(currentPointerInWindow()));
}

void ZBThumbZoomSlider::sliderCell(ZBThumbZoomSliderCell *, double *left, double *right)
{
    if (left)
        *left = m_backgroundLineMarginLeft;
    if (right)
        *right = m_backgroundLineMarginRight;
}

void ZBThumbZoomSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell->drawWithFrame(&painter, QRectF(rect()));
}

void ZBThumbZoomSlider::enterEvent(QEnterEvent *event)
{
    QSlider::enterEvent(event);
    if (isEnabled())
        updateKnobMouseInStatebyLocationInWindow(windowPointOf(event->position()));
}

void ZBThumbZoomSlider::leaveEvent(QEvent *event)
{
    QSlider::leaveEvent(event);
    // A leave event carries no position, so the pointer is read from the cursor.
    if (isEnabled())
        updateKnobMouseInStatebyLocationInWindow(currentPointerInWindow());
}

void ZBThumbZoomSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    // The base class moves the knob first, so the hover test below uses its new place.
    QSlider::mouseMoveEvent(event);
    updateKnobMouseInStatebyLocationInWindow(windowPointOf(event->position()));
}

void ZBThumbZoomSlider::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    // Tested before the base class handles the press, which may itself move the knob.
    if (event->button() == Qt::LeftButton && isOnKnobForLocationInWindow(windowPointOf(event->position()))) {
        m_isMouseDownOnKnob = true;
        update();
    }
    QSlider::mousePressEvent(event);
}

void ZBThumbZoomSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QPointer<ZBThumbZoomSlider> self(this);
    QSlider::mouseReleaseEvent(event);
    // Slots run by the base class's release may delete the slider.
    if (self && event->button() == Qt::LeftButton && m_isMouseDownOnKnob) {
        m_isMouseDownOnKnob = false;
        update();
    }
}
