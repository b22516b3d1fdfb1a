/*
 * Draws a hint over an empty text view and puts a default text back when the view is left blank.
 * Text changes made through setString or an accepted edit request a delayed viewport repaint,
 * where paintEvent decides afresh whether the hint shows. The two features judge emptiness
 * differently: a single space hides the hint but still counts as blank for the default text.
 */
#include "kit/ZBPlaceholderTextView.h"

#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/TextEditRules.h"

#include <QPainter>
#include <QPointer>
#include <QTextOption>

ZBPlaceholderTextView::ZBPlaceholderTextView(QWidget *parent) : ZBLengthLimitTextView(parent)
{
}

void ZBPlaceholderTextView::setPlaceholderString(const QString &placeholder)
{
    m_placeholderString = placeholder;
    viewport()->update();
}

void ZBPlaceholderTextView::setDefaultString(const QString &defaultString)
{
    m_defaultString = defaultString;
    checkUpdateDefaultString();
}

void ZBPlaceholderTextView::checkUpdateDefaultString()
{
    // With the default "Untitled", a text of two spaces is replaced, while " a " stays as typed.
    if (!m_defaultString.isEmpty() && TextEditRules::trimmedWhiteSpace(toPlainText()).isEmpty())
        setString(m_defaultString);
}

QString ZBPlaceholderTextView::string() const
{
    return QString(toPlainText());
}

void ZBPlaceholderTextView::setString(const QString &text)
{
    ZBLengthLimitTextView::setString(text);
    redrawSoon();
}

// The base class alone decides about the edit; its answer is passed on unchanged.
bool ZBPlaceholderTextView::shouldChangeTextInRange(int location, int length, const QString &replacementString)
{
    const bool accepted = ZBLengthLimitTextView::shouldChangeTextInRange(location, length, replacementString);
    // An accepted edit may empty the text or end its emptiness: the placeholder comes or goes.
    if (accepted && !m_placeholderString.isEmpty())
        redrawSoon();
    return accepted;
}

void ZBPlaceholderTextView::redrawSoon()
{
    // The view may be destroyed before the block runs, so the block holds a guarded pointer that
    // becomes null then.
    QPointer<ZBPlaceholderTextView> self(this);
    std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
        [self] {
            if (self)
                self->viewport()->update();
        },
        0);
}

void ZBPlaceholderTextView::focusOutEvent(QFocusEvent *event)
{
    // Done before the base class handles the focus loss, so that it already finds the default text
    // in place.
    checkUpdateDefaultString();
    ZBLengthLimitTextView::focusOutEvent(event);
}

QRectF ZBPlaceholderTextView::placeholderRect() const
{
    // A viewport 200 wide gives a rectangle from x 5 with width 190.
    return QRectF(viewport()->rect()).adjusted(5, 0, -5, 0);
}

void ZBPlaceholderTextView::paintEvent(QPaintEvent *event)
{
    ZBLengthLimitTextView::paintEvent(event);
    if (!showsPlaceholder())
        return;
    QPainter painter(viewport());
    painter.setPen(QColor(Qt::gray));
    painter.setFont(font());
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    // Plain text: a placeholder is never read as markup.
    painter.drawText(placeholderRect(), m_placeholderString, option);
}
