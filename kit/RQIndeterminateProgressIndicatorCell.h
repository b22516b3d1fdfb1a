#pragma once
// The cell of an indeterminate busy spinner: twelve fading spokes drawn into
// a control's frame. It does not animate by itself: its phase is its double
// value (0 to 1), which the owner advances every animationDelay seconds
// (phase + 1/12, modulo 1) before redrawing its control.
#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QVariant>
#include <vector>

class QPainter;

class RQIndeterminateProgressIndicatorCell {
public:
    // 12 spokes, white, phase 0, 1/12 s between steps, drawn at rest while stopped.
    RQIndeterminateProgressIndicatorCell();

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double redComponent() const { return m_red; }
    double greenComponent() const { return m_green; }
    double blueComponent() const { return m_blue; }

    // Stored clamped to 0..1.
    double doubleValue() const { return m_doubleValue; }
    void setDoubleValue(double value);
    double animationDelay() const { return m_animationDelay; }
    void setAnimationDelay(double delay) { m_animationDelay = delay; }
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void setDisplayedWhenStopped(bool displayed) { m_displayedWhenStopped = displayed; }
    bool isSpinning() const { return m_spinning; }
    void setSpinning(bool spinning) { m_spinning = spinning; }
    // A boolean or a number starts or stops the spinning; anything else stops it.
    void setObjectValue(const QVariant &value);

    struct Spoke {
        QLineF line;
        QColor color;
    };
    struct Spokes {
        float lineWidth = 0;
        std::vector<Spoke> spokes;   // head first; empty when nothing is drawn
    };
    // The spokes for a cell frame in a view that is flipped (y down, as Qt
    // widgets are) or not.
    Spokes spokesForFrame(const QRectF &cellFrame, bool flipped) const;

    void drawWithFrame(QPainter *painter, const QRectF &cellFrame) const;
    void drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame) const;

private:
    double m_doubleValue = 0;
    double m_animationDelay = 1.0 / 12;
    bool m_displayedWhenStopped = true;
    bool m_spinning = false;
    QColor m_color;
    double m_red = 1, m_green = 1, m_blue = 1;
};
