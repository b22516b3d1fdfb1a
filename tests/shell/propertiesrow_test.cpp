// A row of the properties window: the width it asks for, the placement of
// its label and value, and a value that does not fit: cut at its tail, with
// the whole text as a plain-text tooltip.
#include "shell/PropertiesExifInfoItemController.h"

#include <QTextDocument>
#include <gtest/gtest.h>

TEST(PropertiesRow, WidthPlacementAndACutValue)
{
    PropertiesExifInfoItemController row;
    row.setSpacePixels(11);
    row.setItemMinWidth(100);
    row.setInfoValueMinWidth(160);
    row.setExifInfoName(true, QStringLiteral("Camera model:"));
    row.setExifInfoName(false, QStringLiteral("--"));
    double labelWidth = 0;
    const double n = row.txtExifInfoName()->fullTextWidth() + 5;
    EXPECT_EQ(row.calcItemWidthWithExifInfoNameWidth(&labelWidth), n + 11 + 160);   // the least value width wins
    EXPECT_EQ(labelWidth, n);

    row.setItemFrame(QRect(0, 30, 200, 18), 70);
    EXPECT_EQ(row.geometry(), QRect(0, 30, 200, 18));
    EXPECT_EQ(row.txtExifInfoName()->geometry(), QRect(0, 0, 70, 18));
    EXPECT_EQ(row.txtExifInfoValue()->geometry(), QRect(81, 0, 119, 18));
    row.setItemFrame(QRect(0, 0, 200, 18), 0);   // 0: the label's own width
    EXPECT_EQ(row.txtExifInfoName()->width(), int(n));

    const QString hostile = QStringLiteral("<b>Bold</b> &amp; <img src=x> a very long model name that cannot fit");
    row.setInfoValueLineBreakMode(Qt::ElideRight);
    row.setExifInfoName(false, hostile);
    PropertiesValueLabel *value = row.txtExifInfoValue();
    // Both fields are the kit's auto-tips labels.
    EXPECT_NE(qobject_cast<ZBAutoTipsLabel *>(value), nullptr);
    EXPECT_NE(qobject_cast<ZBAutoTipsLabel *>(row.txtExifInfoName()), nullptr);
    EXPECT_EQ(value->textFormat(), Qt::PlainText);
    EXPECT_NE(value->text(), hostile);
    EXPECT_TRUE(value->text().endsWith(QChar(0x2026)));   // cut at its tail
    // The tooltip shows the whole text, as text.
    QTextDocument tip;
    tip.setHtml(value->toolTip());
    EXPECT_EQ(tip.toPlainText(), hostile);
    // A value that fits has no tooltip.
    row.setExifInfoName(false, QStringLiteral("200"));
    EXPECT_EQ(value->text(), QStringLiteral("200"));
    EXPECT_TRUE(value->toolTip().isEmpty());
}
