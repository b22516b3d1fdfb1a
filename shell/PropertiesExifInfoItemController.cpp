/*
 * Shows a name and a value next to each other in one row and cuts whichever text is too long for
 * its label. Each label keeps its whole text apart from the shown text, so measuring and repeated
 * resizing never work on an already cut string. A caller first sets texts and least widths, then
 * asks for the needed width, and finally places the row.
 */
#include "shell/PropertiesExifInfoItemController.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

PropertiesValueLabel::PropertiesValueLabel(QWidget *parent) : ZBAutoTipsLabel(parent)
{
    // Plain text keeps markup inside a value from being rendered.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void PropertiesValueLabel::setFullText(const QString &text)
{
    m_fullText = text;
    updateShownText();
}

void PropertiesValueLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateShownText();
}

int PropertiesValueLabel::fullTextWidth() const
{
    return int(std::lround(QFontMetricsF(font()).horizontalAdvance(m_fullText)));
}

void PropertiesValueLabel::resizeEvent(QResizeEvent *event)
{
    ZBAutoTipsLabel::resizeEvent(event);
    updateShownText();
}

// Runs after a change of text, elide mode or size, and starts from m_fullText each time, so a
// label that grows gets its cut characters back.
void PropertiesValueLabel::updateShownText()
{
    const QFontMetrics metrics(font());
    const QString shown = metrics.elidedText(m_fullText, m_elideMode, width());
    setText(shown);
    updateTextTips();
}

PropertiesExifInfoItemController::PropertiesExifInfoItemController(QWidget *parent) : QWidget(parent)
{
    m_txtExifInfoName = new PropertiesValueLabel(this);
    m_txtExifInfoName->setObjectName(QStringLiteral("txtExifInfoName"));
    m_txtExifInfoValue = new PropertiesValueLabel(this);
    m_txtExifInfoValue->setObjectName(QStringLiteral("txtExifInfoValue"));
    m_txtExifInfoName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_txtExifInfoValue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This height is what the owner reads back through height() when it stacks the rows.
    const int h = QFontMetrics(font()).height() + 4;
    resize(100, h);
    m_txtExifInfoName->setGeometry(0, 0, 50, h);
    m_txtExifInfoValue->setGeometry(50, 0, 50, h);
}

void PropertiesExifInfoItemController::setTextColor(const QColor &color)
{
    for (QLabel *label : {static_cast<QLabel *>(m_txtExifInfoName), static_cast<QLabel *>(m_txtExifInfoValue)}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    }
}

// In both overloads true picks the name label and false the value label. Vertical centring is
// added here, so callers pass only the horizontal part.
void PropertiesExifInfoItemController::setExifInfoName(bool label, Qt::Alignment alignment)
{
    (label ? m_txtExifInfoName : m_txtExifInfoValue)->setAlignment(alignment | Qt::AlignVCenter);
}

void PropertiesExifInfoItemController::setExifInfoName(bool label, const QString &text)
{
    (label ? m_txtExifInfoName : m_txtExifInfoValue)->setFullText(text);
}

double PropertiesExifInfoItemController::calcItemWidthWithExifInfoNameWidth(double *labelWidth) const
{
    const double n = m_txtExifInfoName->fullTextWidth() + 5;
    const double v = m_txtExifInfoValue->fullTextWidth() + 5;
    if (labelWidth)
        *labelWidth = n;
    // With texts 45 and 80 wide, gap 5, least value width 105 and least row width 232: n = 50, v =
    // 85, and max(232, 50 + 5 + 105) gives 232.
    return std::max(m_itemMinWidth, n + m_spacePixels + std::max(m_infoValueMinWidth, v));
}

void PropertiesExifInfoItemController::setItemFrame(const QRect &rect, double exifInfoNameWidth)
{
    setGeometry(rect);
    const double n = exifInfoNameWidth == 0 ? m_txtExifInfoName->fullTextWidth() + 5 : exifInfoNameWidth;
    const int h = rect.height();
    m_txtExifInfoName->setGeometry(0, 0, int(n), h);
    const int x = int(n + m_spacePixels);
    // In a row 232 wide with a name width of 90 and a gap of 11, the value starts at 101 and gets
    // 131. A row too narrow for that gives width 0 instead of a negative one.
    m_txtExifInfoValue->setGeometry(x, 0, std::max(0, rect.width() - x), h);
}
