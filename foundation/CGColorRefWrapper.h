#pragma once
// The owner of one colour, handed to drawing code that wants a colour value
// rather than a widget palette entry. Components are from 0 to 1 (clamped).
#include <QColor>

class CGColorRefWrapper {
public:
    CGColorRefWrapper(double red, double green, double blue, double alpha);

    static CGColorRefWrapper colorWithCalibratedRed(double red, double green, double blue, double alpha);
    static CGColorRefWrapper colorWithCalibratedWhite(double white, double alpha);
    static CGColorRefWrapper clearColor();
    static CGColorRefWrapper whiteColor();

    const QColor &CGColor() const { return m_colorRef; }

private:
    QColor m_colorRef;
};
