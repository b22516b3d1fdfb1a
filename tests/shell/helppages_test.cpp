// The Help menu opens the program's own page, at the section of each item.
#include "shell/HelpPages.h"
#include "foundation/MainConfig.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(HelpPages, EachItemOpensItsSectionOfTheShippedPage)
{
    const struct { HelpPages::Page page; const char *section; } cases[] = {
        {HelpPages::Guide, "guide"}, {HelpPages::FAQ, "faq"}, {HelpPages::Support, "support"}};
    for (const auto &c : cases) {
        const QUrl url = HelpPages::localHelpUrl(c.page);
        ASSERT_TRUE(url.isLocalFile()) << c.section;
        EXPECT_EQ(url.fragment(), QString::fromLatin1(c.section));
        QFile page(url.toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << url.toLocalFile().toStdString();
        EXPECT_TRUE(page.readAll().contains(QByteArray("id=\"") + c.section + "\"")) << c.section;
    }
}

// The page tells what the program does with its settings as they start: the
// wheel zooms unless the preferences make it step between images.
TEST(HelpPages, TheGuideStatesTheWheelAsItStarts)
{
    QFile page(HelpPages::localHelpUrl(HelpPages::Guide).toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const qsizetype row = html.indexOf(QStringLiteral("<td>Mouse wheel</td><td>"));
    ASSERT_GE(row, 0);
    const QString said = html.mid(row + 24, html.indexOf(QStringLiteral("</td>"), row + 24) - row - 24);
    MainConfig fresh;
    ASSERT_TRUE(fresh.mouseWheelEnabled());
    ASSERT_TRUE(fresh.zoomWhileMouseWheel()) << "the wheel zooms by default";
    EXPECT_TRUE(said.startsWith(QStringLiteral("Zoom"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("previous or next image"))) << "the other choice is named";
}
