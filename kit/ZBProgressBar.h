#pragma once
// A determinate progress bar: a three-slice track of its image's height,
// centred vertically, and a fill image stretched over the done part.
#include "kit/ZBNineSliceImageRep.h"

#include <QImage>
#include <QWidget>

class ZBProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ZBProgressBar(QWidget *parent = nullptr);

    // Stores all four when the fill image or the track record differs (identity);
    // a call that changes only the margins changes nothing.
    void setProgessImage(const QImage &progessImage, double progressMarginLeft, double progressMarginRight,
                         const ZBNineSliceImageRepPtr &backgroundImageRep);
    // Stored without clamping; redraws when the value changed (or is not a
    // number) or the range changed since the last redraw.
    void setDoubleValue(double value);
    // Raises the value to a new minimum above it; redraws at the next setDoubleValue.
    void setMinValue(double value);
    // Lowers the value to a new maximum below it; redraws at the next setDoubleValue.
    void setMaxValue(double value);

    double doubleValue() const { return m_doubleValue; }
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    double progressMarginLeft() const { return m_marginLeft; }
    double progressMarginRight() const { return m_marginRight; }

    // The rectangle the fill image is stretched into within bounds, or an empty
    // rectangle when no fill is drawn.
    QRectF fillRectInBounds(const QRectF &bounds) const;
    // The rectangle the track is drawn into within bounds (empty without track image).
    QRectF trackRectInBounds(const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_progessImage;
    double m_marginLeft = 0;
    double m_marginRight = 0;
    ZBNineSliceImageRepPtr m_backgroundImageRep;
    double m_minValue = 0;
    double m_maxValue = 0;
    double m_doubleValue = 0;
    bool m_minMaxModified = false;
};
