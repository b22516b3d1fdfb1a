#pragma once
// A multi-line plain-text view with the length limit of the text fields, an
// editable switch that does not change its look (setEnabled / enabled: while
// off every edit is refused) and a change report to its delegate. A refused
// edit leaves the text and the caret as they were. Set the text from the
// program with setString (not checked against the limit).
#include <QPlainTextEdit>

class ZBLengthLimitTextView;

class ZBLengthLimitTextViewDelegate {
public:
    virtual ~ZBLengthLimitTextViewDelegate() = default;
    virtual void didChangeTextForLengthLimitTextView(ZBLengthLimitTextView *view) = 0;
};

class ZBLengthLimitTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ZBLengthLimitTextView(QWidget *parent = nullptr);

    void setAllowedMaxLength(unsigned allowedMaxLength, bool ignoreWhiteSpace);
    unsigned allowedMaxLength() const { return m_allowedMaxLength; }
    bool ignoreWhiteSpace() const { return m_ignoreWhiteSpace; }

    // The edit switch (hides QWidget::setEnabled: the view keeps its look).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

    // The answer to a proposed edit of the current text.
    virtual bool shouldChangeTextInRange(int location, int length, const QString &replacementString);
    // After each accepted change: tells the delegate.
    virtual void didChangeText();

    virtual QString string() const { return toPlainText(); }
    virtual void setString(const QString &text);

    ZBLengthLimitTextViewDelegate *lengthLimitTextViewDelegate() const { return m_delegate; }
    void setLengthLimitTextViewDelegate(ZBLengthLimitTextViewDelegate *delegate) { m_delegate = delegate; }

private:
    void contentsChange(int position, int charsRemoved, int charsAdded);

    ZBLengthLimitTextViewDelegate *m_delegate = nullptr;
    unsigned m_allowedMaxLength = 0;
    bool m_ignoreWhiteSpace = false;
    bool m_enabled = true;
    bool m_settingText = false;
    QString m_acceptedText;   // the text before the edit under way
};
