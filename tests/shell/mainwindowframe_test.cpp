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

TEST(MainWindowFrame, TheDecoratedWindowFitsTheVisibleFrame)
{
    const QRectF visible(0, 0, 1920, 1000);
    const QMarginsF decoration(1, 37, 1, 1);
    struct Case { QRectF inner; QRectF expected; };
    const Case cases[] = {
        // The first window, as tall as the screen: its title bar would sit above the screen.
        {QRectF(293, 0, 1334, 1000), QRectF(293, 37, 1334, 962)},
        // Already inside with its decoration: unchanged.
        {QRectF(100, 100, 800, 600), QRectF(100, 100, 800, 600)},
        // Off the right edge: moved back.
        {QRectF(1500, 100, 800, 600), QRectF(1119, 100, 800, 600)},
    };
    for (const Case &c : cases) {
        const QRectF fitted = MainWindowFrame::innerFrameFittingScreen(c.inner, decoration, visible);
        EXPECT_EQ(fitted, c.expected) << c.inner.x() << "," << c.inner.y();
        EXPECT_TRUE(visible.contains(fitted.marginsAdded(decoration)));
    }
}

TEST(MainWindowFrame, TheFirstFrameLeavesRoomForTheDecoration)
{
    const QRectF screen(0, 0, 1920, 1000);
    struct Case { QMarginsF reported; QRect expected; };
    const Case cases[] = {
        // Nothing reported yet: the safe margin (title bar 40, borders 8).
        {QMarginsF(), QRect(325, 40, 1270, 952)},
        // What the window manager reports.
        {QMarginsF(1, 23, 1, 1), QRect(309, 23, 1302, 976)},
    };
    for (const Case &c : cases) {
        const QMarginsF decoration = MainWindowFrame::decorationOrSafeMargins(c.reported);
        const QRectF inner = MainWindowFrame::restoredFrame(std::nullopt, MainWindowFrame::innerVisibleFrame(screen, decoration));
        EXPECT_EQ(inner.toRect(), c.expected) << c.reported.top();
        EXPECT_TRUE(screen.contains(inner.marginsAdded(decoration))) << "the title bar is on the screen";
    }
    // A screen too small for any margin keeps its whole frame.
    EXPECT_EQ(MainWindowFrame::innerVisibleFrame(QRectF(0, 0, 10, 30), QMarginsF(8, 40, 8, 8)), QRectF(0, 0, 10, 30));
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
