/*
 * Paints a scroll bar as a single knob image, picked by whether the pointer is inside. Enter and
 * leave events set m_isMouseIn and request a repaint; painting then loads the image for that state
 * on first need and keeps it. The names must therefore be set before the first paint in each
 * state.
 */
#include "kit/ZBImageScroller.h"

#include "kit/MouseTracking.h"
#include "kit/ZBNineSliceImageRep.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

ZBImageScroller::ZBImageScroller(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    setAttribute(Qt::WA_Hover, true);
}

void ZBImageScroller::setKnobImageName(const QString &knobImageName, const QString &knobRollImageName)
{
    m_knobImageName = knobImageName;
    m_knobImageNameRollover = knobRollImageName;
}

void ZBImageScroller::mouseEntered()
{
    if (!isEnabled())
        return;
    m_isMouseIn = true;
    update();
}

void ZBImageScroller::mouseExited()
{
    if (!isEnabled())
        return;
    m_isMouseIn = false;
    update();
}

void ZBImageScroller::enterEvent(QEnterEvent *event)
{
    QScrollBar::enterEvent(event);
    // Leaving has no such test, so a rollover can end after tracking turned inactive.
    if (mouseTrackingActive(this, false))
        mouseEntered();
}

void ZBImageScroller::leaveEvent(QEvent *event)
{
    QScrollBar::leaveEvent(event);
    mouseExited();
}

QRect ZBImageScroller::knobDrawRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // A 15 by 60 slider gives a 9 by 54 knob; one 6 or less across gives an empty rectangle, which
    // drawKnob skips.
    return knob.adjusted(3, 3, -3, -3);
}

void ZBImageScroller::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawKnob(&painter);
}

void ZBImageScroller::drawKnob(QPainter *painter)
{
    QImage *image = nullptr;
    if (m_isMouseIn) {
        // A failed load leaves the image null, so it is tried again at the next paint in this
        // state.
        if (m_knobImageRollover.isNull())
            m_knobImageRollover = ZBNineSliceImageRep::loadImageWithoutExtension(m_knobImageNameRollover);
        image = &m_knobImageRollover;
    } else {
        if (m_knobImage.isNull())
            m_knobImage = ZBNineSliceImageRep::loadImageWithoutExtension(m_knobImageName);
        image = &m_knobImage;
    }
    const QRect target = knobDrawRect();
    if (image->isNull() || target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(target), *image, QRectF(image->rect()));
}
