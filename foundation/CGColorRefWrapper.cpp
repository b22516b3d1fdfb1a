/*
 * Builds colours for drawing code; the named factories all go through the one constructor, which
 * cleans each component with unit() before QColor sees it.
 */
#include "CGColorRefWrapper.h"

#include <algorithm>
#include <cmath>

namespace {
float unit(double v)
{
    // std::clamp would let NaN through, so it is caught first; an infinity also becomes 0 here,
    // not 1.
    if (!std::isfinite(v))
        return 0.0f;
    return float(std::clamp(v, 0.0, 1.0));
}
}

CGColorRefWrapper::CGColorRefWrapper(double red, double green, double blue, double alpha)
    : m_colorRef(QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha)))
{
}

CGColorRefWrapper CGColorRefWrapper::colorWithCalibratedRed(double red, double green, double blue, double alpha)
{
    return CGColorRefWrapper(red, green, blue, alpha);
}

CGColorRefWrapper CGColorRefWrapper::colorWithCalibratedWhite(double white, double alpha)
{
    return CGColorRefWrapper(white, white, white, alpha);
}

CGColorRefWrapper CGColorRefWrapper::clearColor()
{
    return colorWithCalibratedWhite(0, 0);
}

CGColorRefWrapper CGColorRefWrapper::whiteColor()
{
    return colorWithCalibratedWhite(1, 1);
}
