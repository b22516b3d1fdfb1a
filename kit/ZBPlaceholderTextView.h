#pragma once
// A length-limited text view with a grey placeholder shown while it is empty
// and a default text that comes back when it is left empty (or holding only
// spaces and tabs).
#include "kit/ZBLengthLimitTextView.h"

class ZBPlaceholderTextView : public ZBLengthLimitTextView {
    Q_OBJECT
public:
    explicit ZBPlaceholderTextView(QWidget *parent = nullptr);

    QString placeholderString() const { return m_placeholderString; }
    void setPlaceholderString(const QString &placeholder);
    QString defaultString() const { return m_defaultString; }
    void setDefaultString(const QString &defaultString);
    // With a default text, a text that is empty once trimmed becomes the default text.
    void checkUpdateDefaultString();

    // A snapshot of the text.
    QString string() const override;
    // Sets the text; the view is redrawn on the next turn of the event loop.
    void setString(const QString &text) override;
    bool shouldChangeTextInRange(int location, int length, const QString &replacementString) override;

    // Where the placeholder is drawn, in the viewport.
    QRectF placeholderRect() const;
    bool showsPlaceholder() const { return toPlainText().isEmpty() && !m_placeholderString.isEmpty(); }

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void redrawSoon();

    QString m_defaultString;
    QString m_placeholderString;
};
