#include "foundation/ZBImageRotateAngle.h"

#include <cmath>

ZBImageRotateAngle ZBImageRotateAngle::angleByRotateAction(qint64 action) const
{
    double step = 90;
    if (isHorizontalFlipped())
        step = -step;
    if (isVerticalFlipped())
        step = -step;
    switch (action) {
    case RotateActionLeft:
        return ZBImageRotateAngle(m_angleRotate - step, m_angleHorizontalFlip, m_angleVerticalFlip);
    case RotateActionRight:
        return ZBImageRotateAngle(m_angleRotate + step, m_angleHorizontalFlip, m_angleVerticalFlip);
    case RotateActionFlipHorizontal:
        return ZBImageRotateAngle(m_angleRotate, m_angleHorizontalFlip + 180, m_angleVerticalFlip);
    case RotateActionFlipVertical:
        return ZBImageRotateAngle(m_angleRotate, m_angleHorizontalFlip, m_angleVerticalFlip + 180);
    default:
        return *this;
    }
}

ZBImageRotateAngle ZBImageRotateAngle::middleAngleFromBeginAngle(const ZBImageRotateAngle &begin,
                                                                 double elapsePercent) const
{
    auto mid = [elapsePercent](double from, double to) { return from + (to - from) * elapsePercent; };
    return ZBImageRotateAngle(mid(begin.m_angleRotate, m_angleRotate),
                              mid(begin.m_angleHorizontalFlip, m_angleHorizontalFlip),
                              mid(begin.m_angleVerticalFlip, m_angleVerticalFlip));
}

double ZBImageRotateAngle::normalizedDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // In floating point: exact for whole numbers, and no integer conversion
    // that could overflow for huge values.
    const double n = std::trunc(degrees);
    const double r = std::fmod(std::fmod(n, 360.0) + 360.0, 360.0);
    return r == 0 ? 0.0 : r;   // no negative zero
}

ZBImageRotateAngle ZBImageRotateAngle::normalizeAngle() const
{
    return ZBImageRotateAngle(normalizedDegrees(m_angleRotate), normalizedDegrees(m_angleHorizontalFlip),
                              normalizedDegrees(m_angleVerticalFlip));
}

ZBImageRotateAngle ZBImageRotateAngle::angleByIncreaseAngle(double degrees) const
{
    return ZBImageRotateAngle(m_angleRotate + degrees, m_angleHorizontalFlip, m_angleVerticalFlip);
}
