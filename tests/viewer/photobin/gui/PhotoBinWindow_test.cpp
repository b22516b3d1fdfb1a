// The photo bin and the favorites in the window the program opens: the bin
// shows the folder's thumbnails at the foot of the viewer, hides and shows
// from its menu command, navigates on a click, marks favorites toggled from
// the menu, sizes the viewer's keep window and page step, and the favorites
// do not come back in the next run. With VITRINE_SCREENSHOT_DIR set, the viewer with
// the bin is written there as viewer-photobin.png.
#include "browser/favorites/FavoriteViewController.h"
#include "foundation/MainConfig.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/photobin/PhotoBinItemView.h"
#include "viewer/photobin/PhotoBinScrollView.h"
#include "viewer/photobin/PhotoBinViewController.h"
#include "viewer/toolbar/NavToolbarController.h"
#include "viewer/toolbar/NavViewerToolbar.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QAction *menuAction(MainInterface &ui, const QString &action)
{
    for (QAction *top : ui.window()->menuBar()->actions()) {
        if (!top->menu())
            continue;
        QList<QMenu *> menus{top->menu()};
        while (!menus.isEmpty()) {
            QMenu *menu = menus.takeFirst();
            for (QAction *a : menu->actions()) {
                if (a->menu())
                    menus << a->menu();
                else if (a->property("menuAction").toString() == action)
                    return a;
            }
        }
    }
    return nullptr;
}

// Validates and runs a menu command as a click on its item does; false when it is disabled.
bool runMenu(MainInterface &ui, const QString &action)
{
    QAction *item = menuAction(ui, action);
    if (!item || !ui.mainWndController()->validateMenuItem(item))
        return false;
    ui.mainWndController()->performMenuAction(action, item);
    return true;
}

void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300);
    window->grab().save(dir + "/" + name + ".png");
}

} // namespace

TEST(PhotoBinWindow, TheBinShowsNavigatesAndMarksFavoritesInTheShippedWindow)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 30, 320, 240);
    {
        MainInterface ui;
        ui.window()->resize(1200, 800);
        ui.launch({dir.path()});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        ASSERT_EQ(ui.mainWndController()->showMode(), ShowModeViewer);
        NavigateController *nav = ui.navigateController();
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == 30; }));
        NavViewerToolbar *host = ui.viewerToolbar();
        ASSERT_NE(host, nullptr);
        PhotoBinViewController *bin = host->photoBinViewController();
        PhotoBinView *strip = bin->photoBinView();
        // The bin lies in the toolbar's strip, as wide as the window, above the bar of buttons.
        QWidget *container = host->photoBinContainer();
        ASSERT_EQ(container->parentWidget(), host->toolbar()->viewNavToolbarContainer());
        ASSERT_TRUE(container->isVisible());
        EXPECT_EQ(container->width(), ui.contentView()->width());
        EXPECT_EQ(container->geometry().bottom() + 1, host->toolbar()->viewNavToolbar()->geometry().top());
        ASSERT_TRUE(NavHarness::waitFor([&] { return strip->itemCount() == 30; }));
        // The visible cells get their thumbnails from the viewer's loads.
        ASSERT_TRUE(NavHarness::waitFor([&] { return bin->photoBinItemDatas().size() >= 5; }));
        EXPECT_TRUE(strip->itemViewAtIndex(0)->select());

        // The screen's width over the bin's pitch sizes the keep window; the bin's page, the page step.
        const double width = QGuiApplication::primaryScreen()->geometry().width();
        EXPECT_EQ(nav->toolbarHooks().photoBinMaxVisibleItemCount(), qsizetype(std::floor(width / 70)) + 2);
        EXPECT_GT(nav->toolbarHooks().photoBinWholeVisibleItemCountOfCurPage(), 5);

        // A click on the fourth cell makes its file current after the strip has scrolled.
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->itemViewAtIndex(3)->geometry().center());
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileIndex() == 3; }, 5));
        EXPECT_TRUE(NavHarness::waitFor([&] { return strip->itemViewAtIndex(3)->select(); }, 5));

        // The favorite toggle from the menu marks the cell and retitles the command.
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->canDoAction(MainActionTypeILoveIt); }));
        QAction *love = menuAction(ui, "iloveitMenuItemClicked:");
        ASSERT_TRUE(runMenu(ui, "iloveitMenuItemClicked:"));
        EXPECT_TRUE(nav->favoriteFiles()->isFavoriteFile(ZBPathString(files[3])));
        EXPECT_TRUE(strip->itemViewAtIndex(3)->loved());
        ui.mainWndController()->validateMenuItem(love);
        EXPECT_EQ(love->text(), "Remove from My Favorites");
        QTest::qWait(400);   // the fly animation ends
        EXPECT_FALSE(nav->favorFileAnimationRunning());
        screenshot(ui.window(), "viewer-photobin");

        // Hide and show from the menu; the setting follows.
        QAction *binItem = menuAction(ui, "photoBinMenuItemClicked:");
        ASSERT_TRUE(runMenu(ui, "photoBinMenuItemClicked:"));
        EXPECT_FALSE(container->isVisible());
        EXPECT_FALSE(ui.delegate()->mainConfig()->photoBinVisible());
        ui.mainWndController()->validateMenuItem(binItem);
        EXPECT_EQ(binItem->text(), "Show Photo Bin");
        ASSERT_TRUE(runMenu(ui, "photoBinMenuItemClicked:"));
        EXPECT_TRUE(container->isVisible());
        EXPECT_EQ(strip->curItemIndex(), 3u);

        // The batch commands reach the viewer's files.
        EXPECT_TRUE(ui.mainWndController()->canDoAction(MainActionTypeBatchResize));
        ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }
    {
        // Favorites last for one run: the next begins with none.
        MainInterface ui;
        auto *favorites = dynamic_cast<NavFavoriteFiles *>(ui.mainWndController()->favoriteViewController());
        ASSERT_NE(favorites, nullptr);
        EXPECT_FALSE(favorites->isFavoriteFile(ZBPathString(files[3])));
        EXPECT_EQ(favorites->favoriteFileCount(), 0);
    }
}
