// The delegate's platform events: files handed over, reopening, placeholder images.
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the shared application delegate the way platform events would and checks the outcome. A
// navigation harness supplies the controller whose file list shows what was opened, and the main
// object that a test window is attached to. The remaining test covers placeholder images and the
// program's name and version.
TEST(AppDelegateEvents, HandedOverFilesOpenOnlyWhenTheirTopLevelHoldsAnImage)
{
    QTemporaryDir dir;
    navMakeJpegFolder(dir.path() + "/nested/sub", 2);
    const QStringList top = navMakeJpegFolder(dir.path() + "/top", 2);
    NavHarness h;
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    // Images only in a subfolder: nothing (handed-over folders do not descend).
    delegate->applicationOpenFiles({dir.path() + "/nested", dir.path() + "/missing.jpg"});
    EXPECT_TRUE(h.controller->filePaths().isEmpty());
    delegate->applicationOpenFiles({dir.path() + "/top"});
    EXPECT_FALSE(h.controller->filePaths().isEmpty());
    h.drain();
}

TEST(AppDelegateEvents, ReopeningBringsTheWindowBack)
{
    NavHarness h;
    QWidget window;
    h.main->setWindow(&window);
    // The window has not been shown yet, so this call has to make it visible.
    EXPECT_TRUE(AppDelegate::sharedDelegate()->applicationOpenUntitledFile());
    EXPECT_TRUE(window.isVisible());
    window.showMinimized();
    EXPECT_TRUE(AppDelegate::sharedDelegate()->applicationOpenUntitledFile());
    // Window state changes may arrive late from the window system, hence a wait of up to two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized(); }, 2000));
    EXPECT_TRUE(AppDelegate::sharedDelegate()->applicationShouldTerminate());
    // The window is destroyed before the harness, which would otherwise be left with a dangling
    // pointer.
    h.main->setWindow(nullptr);
}

TEST(AppDelegateEvents, PlaceholderImagesByType)
{
    NavHarness h;
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    // Types outside 1 to 3 give a null image.
    EXPECT_TRUE(delegate->defaultImage(0).isNull());
    EXPECT_TRUE(delegate->defaultImage(4).isNull());
    EXPECT_TRUE(delegate->defaultImage(-1).isNull());
    for (int type : {1, 2, 3}) {
        const QImage first = delegate->defaultImage(type);
        // Held once found: the second answer is the same image.
        if (!first.isNull()) {
            // A newly loaded image would get a new cache key, so equal keys show that the data is
            // shared.
            EXPECT_EQ(delegate->defaultImage(type).cacheKey(), first.cacheKey()) << type;
        }
    }
    EXPECT_FALSE(delegate->defaultImage(2).isNull());   // the bad-file placeholder ships with the program
    EXPECT_EQ(delegate->appName(), "Vitrine");
    EXPECT_FALSE(delegate->appVersion().isEmpty());
}

}
