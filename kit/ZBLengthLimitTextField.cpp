/*
 * Hooks a validator into a line edit so that each user edit is judged by the text it would leave.
 * The validator calls the virtual acceptsResultingText, so a subclass changes the rule by
 * overriding that alone.
 */
#include "kit/ZBLengthLimitTextField.h"

#include "kit/TextEditRules.h"

#include <QValidator>

namespace {

// Asks the field about the text every edit would give.
class FieldRule : public QValidator {
public:
    explicit FieldRule(ZBLengthLimitTextField *field) : QValidator(field), m_field(field) {}
    State validate(QString &input, int &) const override
    {
        // Intermediate is not used, because QLineEdit would let such a text into the field.
        return m_field->acceptsResultingText(input) ? Acceptable : Invalid;
    }

private:
    ZBLengthLimitTextField *m_field;
};

}  // namespace

ZBLengthLimitTextField::ZBLengthLimitTextField(QWidget *parent) : QLineEdit(parent)
{
    // setValidator takes no ownership; the field deletes the rule as its QObject parent.
    setValidator(new FieldRule(this));
}

void ZBLengthLimitTextField::setAllowedMaxLength(unsigned allowedMaxLength, bool ignoreWhiteSpace)
{
    m_allowedMaxLength = allowedMaxLength;
    m_ignoreWhiteSpace = ignoreWhiteSpace;
}

bool ZBLengthLimitTextField::textView(QObject *, int location, int length, const QString &replacementString)
{
    // Only answers; the text stays unchanged.
    return acceptsResultingText(TextEditRules::resultingText(text(), location, length, replacementString));
}

bool ZBLengthLimitTextField::acceptsResultingText(const QString &resultingText) const
{
    return TextEditRules::lengthAccepts(resultingText, m_allowedMaxLength, m_ignoreWhiteSpace);
}

bool ZBNumericTextField::acceptsResultingText(const QString &resultingText) const
{
    return TextEditRules::isAsciiDigits(resultingText) && ZBLengthLimitTextField::acceptsResultingText(resultingText);
}

bool ZBPathNameTextField::acceptsResultingText(const QString &resultingText) const
{
    // Deleting the "a" of "a.txt" is refused too, since ".txt" would remain.
    return !TextEditRules::beginsWithDot(resultingText) && ZBLengthLimitTextField::acceptsResultingText(resultingText);
}
