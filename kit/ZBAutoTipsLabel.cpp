/*
 * Measures the text against the label's width when the string is set through setStringValue() or
 * the label is resized, and sets or clears the tooltip to match.
 */
#include "kit/ZBAutoTipsLabel.h"

#include <QFontMetricsF>
#include <QResizeEvent>

ZBAutoTipsLabel::ZBAutoTipsLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ZBAutoTipsLabel::setStringValue(const QString &text)
{
    setText(text);
    updateTextTips();
}

void ZBAutoTipsLabel::updateTextTips()
{
    const QString whole = tipText();
    // In a label 100 wide, text 97 wide gets no tooltip and text 98 wide does.
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(whole);
    // A tooltip is plain text too: metadata never becomes markup.
    setToolTip(textNeedsTips(textWidth, width()) ? QStringLiteral("<qt>") + whole.toHtmlEscaped() : QString());
}

void ZBAutoTipsLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (event->size() != event->oldSize())
        updateTextTips();
}
