/*
 * Paints label text by hand: paintEvent passes the contents rectangle to drawInteriorWithFrame,
 * which asks the virtual linkAttributes for the look, breaks the text into lines and draws them. A
 * subclass changes the decoration by overriding linkAttributes alone.
 */
#include "kit/ZBTextFieldCells.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

ZBShadowTextFieldCell::ZBShadowTextFieldCell(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

ZBTextCellAttributes ZBShadowTextFieldCell::linkAttributes() const
{
    ZBTextCellAttributes a;
    a.color = palette().color(QPalette::WindowText);
    a.font = font();
    a.alignment = alignment();
    a.shadow = true;
    a.shadowOffset = QPointF(1, 1);
    a.shadowColor = Qt::black;
    return a;
}

void ZBShadowTextFieldCell::drawInteriorWithFrame(QPainter *painter, const QRectF &frame) const
{
    const ZBTextCellAttributes a = linkAttributes();
    QFont font = a.font;
    font.setUnderline(a.underline);
    const QFontMetricsF fm(font);
    // Lines laid out from the top at word breaks; the last one that fits is truncated.
    QStringList lines;
    QTextLayout layout(text(), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(frame.width());
        const bool lastVisible = y + 2 * fm.height() > frame.height();
        if (lastVisible) {
            // Takes all the remaining text, not just this line's, so that the ellipsis appears
            // when something is left over.
            lines << fm.elidedText(text().mid(line.textStart()), Qt::ElideRight, frame.width());
            break;
        }
        // The space at the break would otherwise shift centred or right-aligned lines.
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
        y += fm.height();
    }
    layout.endLayout();
    painter->save();
    painter->setFont(font);
    const Qt::Alignment horizontal = a.alignment & Qt::AlignHorizontal_Mask;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF lineRect(frame.x(), frame.y() + i * fm.height(), frame.width(), fm.height());
        // The shadow goes first so that the text covers it.
        if (a.shadow) {
            painter->setPen(a.shadowColor);
            painter->drawText(lineRect.translated(a.shadowOffset), int(horizontal | Qt::AlignTop), lines[i]);
        }
        painter->setPen(a.color);
        painter->drawText(lineRect, int(horizontal | Qt::AlignTop), lines[i]);
    }
    painter->restore();
}

void ZBShadowTextFieldCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawInteriorWithFrame(&painter, QRectF(contentsRect()));
}

ZBUnderLineTextFieldCell::ZBUnderLineTextFieldCell(QWidget *parent) : ZBShadowTextFieldCell(parent)
{
    setCursor(Qt::PointingHandCursor);
}

ZBTextCellAttributes ZBUnderLineTextFieldCell::linkAttributes() const
{
    ZBTextCellAttributes a = ZBShadowTextFieldCell::linkAttributes();
    a.shadow = false;
    a.underline = true;
    a.cursor = Qt::PointingHandCursor;
    return a;
}
