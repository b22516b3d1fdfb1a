/*
 * Turns a phase, a colour and a frame into twelve line segments and paints them. spokesForFrame
 * does all the geometry without a painter, and the draw methods only stroke its result, so both
 * see the same spinner. The setters change state but request no redraw.
 */
#include "kit/RQIndeterminateProgressIndicatorCell.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

RQIndeterminateProgressIndicatorCell::RQIndeterminateProgressIndicatorCell()
{
    setColor(Qt::white);
}

void RQIndeterminateProgressIndicatorCell::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // An invalid colour is remembered, but the components keep their last valid values, and those
    // are what the spokes are drawn with.
    if (!color.isValid())
        return;
    const QColor rgb = color.toRgb();
    m_red = rgb.redF();
    m_green = rgb.greenF();
    m_blue = rgb.blueF();
}

void RQIndeterminateProgressIndicatorCell::setDoubleValue(double value)
{
    if (value == m_doubleValue)
        return;
    // std::clamp would let NaN through, and it would then spoil every angle.
    m_doubleValue = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

void RQIndeterminateProgressIndicatorCell::setObjectValue(const QVariant &value)
{
    // Decided by the stored type, not by convertibility: a string holding "1" stops the spinner,
    // while the number 0.5 starts it.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        setSpinning(value.toBool());
        break;
    default:
        setSpinning(false);
        break;
    }
}

RQIndeterminateProgressIndicatorCell::Spokes RQIndeterminateProgressIndicatorCell::spokesForFrame(
    const QRectF &frame, bool flipped) const
{
    Spokes result;
    if (!m_spinning && !m_displayedWhenStopped)
        return result;
    const float s = float(std::min(frame.width(), frame.height()));
    // The spinner is centred vertically, but in a wide frame it sits at the left end.
    const QPointF centre(frame.x() + s / 2, frame.y() + frame.height() / 2);
    const float inner = s >= 32 ? 0.23f * s : 0.27f * s;
    const float outer = s >= 32 ? 0.38f * s : 0.48f * s;
    result.lineWidth = 0.08f * s;
    // The sign mirrors the angles so that the head starts at the top and turns clockwise in both
    // kinds of view.
    const float d = flipped ? 1.0f : -1.0f;
    float theta = 270;
    if (m_spinning) {
        // Snaps the phase to a twelfth of a turn: 0.25 gives step 3 and theta 360, a head pointing
        // right. Phase 1 gives 630, the same direction as phase 0.
        const double step = std::round(m_doubleValue * 12);
        theta = float(30 * step + 270);
    }
    float a = d * theta;
    for (int i = 0; i < 12; ++i) {
        const float radians = a * float(M_PI) / 180.0f;
        const QPointF unit(std::cos(radians), std::sin(radians));
        QColor c = QColor::fromRgbF(float(m_red), float(m_green), float(m_blue));
        // Opacity falls quickly at first, then slowly: 1 for the head, 0.75 for the next spoke,
        // about 0.17 for the last.
        c.setAlphaF(float(1 - 0.25 * std::sqrt(double(i))));
        result.spokes.push_back({QLineF(centre + inner * unit, centre + outer * unit), c});
        a -= d * 30;
    }
    return result;
}

void RQIndeterminateProgressIndicatorCell::drawWithFrame(QPainter *painter, const QRectF &cellFrame) const
{
    drawInteriorWithFrame(painter, cellFrame);
}

void RQIndeterminateProgressIndicatorCell::drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame) const
{
    // Qt widgets are flipped views (y grows downward).
    const Spokes spokes = spokesForFrame(cellFrame, true);
    if (spokes.spokes.empty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const Spoke &spoke : spokes.spokes) {
        QPen pen(spoke.color, spokes.lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->drawLine(spoke.line);
    }
    painter->restore();
}
