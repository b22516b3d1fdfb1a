#pragma once
// A scroll bar that draws only its knob: an image stretched into the knob
// rectangle inset by 3 points, a second image while the pointer is over it.
#include <QImage>
#include <QScrollBar>
#include <QString>

class ZBImageScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit ZBImageScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Stores both names; images already loaded are kept.
    void setKnobImageName(const QString &knobImageName, const QString &knobRollImageName);

    bool isMouseIn() const { return m_isMouseIn; }
    void mouseEntered();
    void mouseExited();

    // The knob rectangle the style gives, inset by 3 on every side.
    QRect knobDrawRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void drawKnob(QPainter *painter);

    QString m_knobImageName;
    QString m_knobImageNameRollover;
    QImage m_knobImage;
    QImage m_knobImageRollover;
    bool m_isMouseIn = false;
};
