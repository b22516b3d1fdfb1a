// Text controls: the edit rules as a table over the length, numeric and
// path-name fields, the same rules through real key presses and pastes, and
// the auto-tips label.
#include "kit/TextEditRules.h"
#include "kit/ZBAutoTipsLabel.h"
#include "kit/ZBLengthLimitTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Picks the field class for a table row.
enum Kind { Length, Numeric, PathName };

TEST(TextFields, EditRulesTable)
{
    // One edit: length characters at location in the current text give way to the replacement. The
    // text that would result is judged: replacing 3 of 5 characters by 3 stays at 5 and passes,
    // while deleting 1 of 7 leaves 6 and is refused at a limit of 5. Ignored white space is taken
    // off the ends only, so "  abcde  " counts 5 but "ab  cd" counts 6. A max of 0 sets no limit.
    struct Case {
        const char *name;
        Kind kind;
        unsigned max;
        bool ignoreWhiteSpace;
        const char16_t *current;
        int location, length;
        const char16_t *replacement;   // null: attributes only
        bool accepted;
    } cases[] = {
        {"sixth character", Length, 5, false, u"abcde", 5, 0, u"f", false},
        {"fifth character", Length, 5, false, u"abcd", 4, 0, u"e", true},
        {"paste of 3 into 3", Length, 5, false, u"abc", 3, 0, u"xyz", false},
        {"paste replacing a selection", Length, 5, false, u"abcde", 1, 3, u"xyz", true},
        {"deleting", Length, 5, false, u"abcdefg", 6, 1, u"", false},   // still above the limit
        {"deleting within the limit", Length, 5, false, u"abcde", 4, 1, u"", true},
        {"no limit", Length, 0, false, u"abcdefghij", 10, 0, u"k", true},
        {"outer spaces do not count", Length, 5, true, u"  abcd", 6, 0, u"e  ", true},
        {"tabs are white space", Length, 5, true, u"\tabcde", 6, 0, u"\t", true},
        {"inner spaces count", Length, 5, true, u"ab  c", 5, 0, u"d", false},
        {"outer spaces count without the flag", Length, 5, false, u"  abc", 5, 0, u"d", false},
        {"a line break is not white space", Length, 5, true, u"abcde", 5, 0, u"\n", false},
        {"outside the basic plane counts 2", Length, 5, false, u"abcd", 4, 0, u"\U0001F600", false},
        {"attributes only", Length, 2, false, u"abcde", 0, 5, nullptr, false},   // the current text decides
        {"digits", Numeric, 0, false, u"12", 2, 0, u"3", true},
        {"empty is fine", Numeric, 0, false, u"123", 0, 3, u"", true},
        {"a letter", Numeric, 0, false, u"12", 1, 0, u"a", false},
        {"a minus sign", Numeric, 0, false, u"12", 0, 0, u"-", false},
        {"a decimal point", Numeric, 0, false, u"12", 2, 0, u".", false},
        {"full-width digit", Numeric, 0, false, u"12", 2, 0, u"\uFF13", false},
        {"digits over the limit", Numeric, 3, false, u"123", 3, 0, u"4", false},
        {"first character a dot", PathName, 0, false, u"", 0, 0, u".", false},
        {"paste beginning with a dot", PathName, 0, false, u"name", 0, 0, u".hidden", false},
        {"dot after the first character", PathName, 0, false, u"name", 4, 0, u".jpg", true},
        {"deleting the character before a dot", PathName, 0, false, u"a.b", 0, 1, u"", false},
        {"deleting all", PathName, 0, false, u".a", 0, 2, u"", true},
        {"name over the limit", PathName, 4, false, u"name", 4, 0, u"s", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZBLengthLimitTextField> field;
        if (c.kind == Numeric)
            field = std::make_unique<ZBNumericTextField>();
        else if (c.kind == PathName)
            field = std::make_unique<ZBPathNameTextField>();
        else
            field = std::make_unique<ZBLengthLimitTextField>();
        field->setText(QString::fromUtf16(c.current));
        field->setAllowedMaxLength(c.max, c.ignoreWhiteSpace);
        // A null pointer in the table becomes a null QString, which stands for a change of
        // attributes without new text.
        const QString replacement = c.replacement ? QString::fromUtf16(c.replacement) : QString();
        // The rule is asked directly here, without a key press or a focused field.
        EXPECT_EQ(field->textView(field.get(), c.location, c.length, replacement), c.accepted);
    }
}

TEST(TextFields, KeyPressesAndPastesAreRefusedAsAWhole)
{
    ZBLengthLimitTextField field;
    field.setAllowedMaxLength(5, false);
    field.show();
    // Each key is its own edit: the first five fit, then f and g are refused one by one.
    QTest::keyClicks(&field, "abcdefg");
    EXPECT_EQ(field.text(), "abcde");
    QApplication::clipboard()->setText("xyz");
    field.setCursorPosition(2);
    field.paste();
    EXPECT_EQ(field.text(), "abcde") << "nothing is cut to fit";
    // The refused paste left the cursor at 2, so Backspace takes out the b.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "acde");
    // A text set by the program is not cut.
    field.setText("longer than five");
    EXPECT_EQ(field.text(), "longer than five");

    ZBPathNameTextField name;
    name.show();
    // The leading dot is refused, and the a then becomes the first character, so the second dot is
    // allowed.
    QTest::keyClicks(&name, ".a.b");
    EXPECT_EQ(name.text(), "a.b");
    name.setCursorPosition(1);
    // Deleting the a would leave ".b", so a deletion can be refused as well as an insertion.
    QTest::keyClick(&name, Qt::Key_Backspace);
    EXPECT_EQ(name.text(), "a.b") << "the dot would come first";

    ZBNumericTextField number;
    number.show();
    // Refusing one key does not stop the next, so just the digits remain.
    QTest::keyClicks(&number, "1-2.3e4");
    EXPECT_EQ(number.text(), "1234");
}

TEST(AutoTipsLabel, TooltipOnlyWhenTheTextDoesNotFit)
{
    // The text must stay somewhat narrower than the label: in a width of 100, 97 still fits and
    // 97.5 does not.
    EXPECT_TRUE(ZBAutoTipsLabel::textNeedsTips(97.5, 100));
    EXPECT_FALSE(ZBAutoTipsLabel::textNeedsTips(97, 100));
    ZBAutoTipsLabel label;
    label.resize(60, 20);
    label.show();
    label.setStringValue("Canon EOS <b>5D</b> Mark IV, 24-105 mm");
    EXPECT_FALSE(label.toolTip().isEmpty());
    // The tags in the string must appear as typed and not turn into bold text.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // No new text is set here; the resize alone must clear the tooltip.
    label.resize(2000, 20);
    EXPECT_TRUE(label.toolTip().isEmpty()) << "re-checked when the size changes";
    label.setStringValue("ISO");
    label.resize(20, 20);
    // The width of "ISO" depends on the machine's font, so the label is compared with the rule
    // itself and not with a fixed answer.
    EXPECT_EQ(label.toolTip().isEmpty(), !ZBAutoTipsLabel::textNeedsTips(QFontMetricsF(label.font()).horizontalAdvance("ISO"), 20));
}

}  // namespace
