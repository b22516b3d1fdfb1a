#pragma once
// Single-line text fields that refuse, as a whole, any edit whose resulting
// text breaks their rule: ZBLengthLimitTextField a maximum length,
// ZBNumericTextField also anything but ASCII digits, ZBPathNameTextField also
// a text that begins with ".". Typing, pasting, dropping and deleting are
// treated alike; text set by the program is not cut.
#include <QLineEdit>

class ZBLengthLimitTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit ZBLengthLimitTextField(QWidget *parent = nullptr);

    // 0: no limit. Takes effect at the next edit.
    void setAllowedMaxLength(unsigned allowedMaxLength, bool ignoreWhiteSpace);
    unsigned allowedMaxLength() const { return m_allowedMaxLength; }
    bool ignoreWhiteSpace() const { return m_ignoreWhiteSpace; }

    // The field's answer to a proposed edit of its text (a null replacement
    // changes attributes only).
    bool textView(QObject *fieldEditor, int location, int length, const QString &replacementString);
    // The same answer for the text an edit would give.
    virtual bool acceptsResultingText(const QString &resultingText) const;

private:
    unsigned m_allowedMaxLength = 0;
    bool m_ignoreWhiteSpace = false;
};

class ZBNumericTextField : public ZBLengthLimitTextField {
    Q_OBJECT
public:
    using ZBLengthLimitTextField::ZBLengthLimitTextField;
    bool acceptsResultingText(const QString &resultingText) const override;
};

class ZBPathNameTextField : public ZBLengthLimitTextField {
    Q_OBJECT
public:
    using ZBLengthLimitTextField::ZBLengthLimitTextField;
    bool acceptsResultingText(const QString &resultingText) const override;
};
