// Where the main window opens, and which folder Save As proposes after an open.
#include "shell/MainWindowFrame.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MainWindowFrame, PlacesTheWindowInTheVisibleFrame)
{
    struct Case {
        std::optional<QRectF> stored;
        QRectF visible;
        QRectF expected;
    };
    const Case cases[] = {
        {std::nullopt, {0, 23, 1280, 777}, {122, 23, 1036, 777}},
        {std::nullopt, {0, 0, 1024, 600}, {112, 0, 800, 600}},
        {std::nullopt, {0, 0, 1000, 1000}, {0, 125, 1000, 750}},   // narrower than 4:3
        {QRectF(0, 0, 0, 500), {0, 0, 1024, 600}, {112, 0, 800, 600}},   // no size counts as none
        {QRectF(0, 0, 2000, 500), {0, 0, 1440, 900}, {0, 0, 1440, 500}},
        {QRectF(1000, 10, 600, 500), {0, 0, 1440, 900}, {840, 10, 600, 500}},
        {QRectF(-50, -20, 600, 500), {0, 0, 1440, 900}, {0, 0, 600, 500}},
        {QRectF(100, 100, 600, 500), {0, 0, 1440, 900}, {100, 100, 600, 500}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindowFrame::restoredFrame(c.stored, c.visible), c.expected)
            << c.expected.x() << "," << c.expected.y();
}

TEST(MainWindowFrame, ChoosesTheSaveAsFolderFromTheOpenedPaths)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a";
    QDir().mkpath(a + "/b");
    QFile(a + "/b/x.jpg").open(QIODevice::WriteOnly);
    QFile(a + "/y.jpg").open(QIODevice::WriteOnly);

    EXPECT_EQ(MainWindowFrame::saveAsDirForOpenPaths({a + "/b/x.jpg", a + "/y.jpg"}), a);
    EXPECT_EQ(MainWindowFrame::saveAsDirForOpenPaths({a + "/b"}), a + "/b");
    EXPECT_EQ(MainWindowFrame::saveAsDirForOpenPaths({a + "/b/x.jpg"}), a + "/b");
    EXPECT_EQ(MainWindowFrame::saveAsDirForOpenPaths({"/a/x.jpg", "/b/y.jpg"}), QString("/a"));
    EXPECT_EQ(MainWindowFrame::saveAsDirForOpenPaths({a + "/missing.jpg"}), std::nullopt);
    EXPECT_EQ(MainWindowFrame::saveAsDirForOpenPaths({}), std::nullopt);
}

}
