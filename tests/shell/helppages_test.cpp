// The Help menu opens the program's own page, at the section of each item.
#include "shell/HelpPages.h"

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
