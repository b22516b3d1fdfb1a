#pragma once
// Labels whose text is drawn with a decoration: ZBShadowTextFieldCell with a
// black shadow one point right and one down, ZBUnderLineTextFieldCell
// underlined with the pointing-hand cursor (a link look). The text is plain
// text in the label's colour, font and alignment, its last visible line
// truncated with an ellipsis.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPointF>

struct ZBTextCellAttributes {
    QColor color;
    QFont font;
    Qt::Alignment alignment;
    bool underline = false;
    bool shadow = false;
    QPointF shadowOffset;   // Qt coordinates: (1, 1) is right and down
    QColor shadowColor;
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

class ZBShadowTextFieldCell : public QLabel {
    Q_OBJECT
public:
    explicit ZBShadowTextFieldCell(QWidget *parent = nullptr);
    virtual ZBTextCellAttributes linkAttributes() const;
    void drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ZBUnderLineTextFieldCell : public ZBShadowTextFieldCell {
    Q_OBJECT
public:
    explicit ZBUnderLineTextFieldCell(QWidget *parent = nullptr);
    ZBTextCellAttributes linkAttributes() const override;
};
