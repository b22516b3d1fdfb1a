/*
 * Lets the document apply each edit first, then judges it and puts the earlier text back if it is
 * refused. contentsChange compares the document with m_acceptedText, asks shouldChangeTextInRange,
 * and either adopts the new text and calls didChangeText or restores the old one. m_settingText
 * mutes that handler while the class itself replaces the text, so such replacements are neither
 * checked nor reported.
 */
#include "kit/ZBLengthLimitTextView.h"

#include "kit/TextEditRules.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ZBLengthLimitTextView::ZBLengthLimitTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &ZBLengthLimitTextView::contentsChange);
}

void ZBLengthLimitTextView::setAllowedMaxLength(unsigned allowedMaxLength, bool ignoreWhiteSpace)
{
    m_allowedMaxLength = allowedMaxLength;
    m_ignoreWhiteSpace = ignoreWhiteSpace;
}

bool ZBLengthLimitTextView::shouldChangeTextInRange(int location, int length, const QString &replacementString)
{
    if (!m_enabled)
        return false;
    // Built from m_acceptedText, because the document already holds the edit when contentsChange
    // asks.
    return TextEditRules::lengthAccepts(
        TextEditRules::resultingText(m_acceptedText, location, length, replacementString), m_allowedMaxLength,
        m_ignoreWhiteSpace);
}

void ZBLengthLimitTextView::didChangeText()
{
    if (m_delegate)
        m_delegate->didChangeTextForLengthLimitTextView(this);
}

void ZBLengthLimitTextView::setString(const QString &text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    // Read back from the document, whose line ends may differ from those in text, so later
    // comparisons match.
    m_acceptedText = toPlainText();
}

void ZBLengthLimitTextView::contentsChange(int position, int charsRemoved, int charsAdded)
{
    if (m_settingText)
        return;
    const QString now = toPlainText();
    // The document counts one more position (its final paragraph end) than the text has.
    const int removed = qMin(charsRemoved, int(m_acceptedText.size()) - position);
    // Replacing all of "abc" with "x" may be reported as 4 removed and 2 added; the clamps make
    // that 3 and 1.
    const int added = qMin(charsAdded, int(now.size()) - position);
    if (now == m_acceptedText)
        return;   // a change of attributes only
    const QString replacement = now.mid(position, qMax(0, added));
    if (shouldChangeTextInRange(position, qMax(0, removed), replacement)) {
        m_acceptedText = now;
        didChangeText();
        return;
    }
    // Refused as a whole: the text and the caret go back to where they were.
    const QString previous = m_acceptedText;
    m_settingText = true;
    setPlainText(previous);
    m_settingText = false;
    QTextCursor caret(document());
    caret.setPosition(qBound(0, position + qMax(0, removed), int(previous.size())));
    setTextCursor(caret);
}
