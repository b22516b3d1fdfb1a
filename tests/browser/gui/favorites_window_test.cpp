// The favorites view in the window MainInterface builds, on a real display:
// the viewer's Show Favorites command enters mode 8 once there are
// favorites; the first entry shows the tip, which holds every command back
// until it is clicked away; the grid shows the favorites, the commands
// follow the selection, a double click and a pinch zoom the grid, hovering opens the batch menu, printing makes a page per selected favorite, the roll-over button removes the favorite under the
// pointer, the context menu follows the commands, a reordering drop keeps the new order, a move drag out takes away the favorites whose files went, the batch menu hands the
// selection to the viewer's batch sheets, the export copies into a chosen
// folder (remembered) or tells of a folder it may not write, Esc goes back to
// the viewer and removing the last favorite does too. With
// VITRINE_SCREENSHOT_DIR set, the view is written there as favorites.png.
#include "browser/favorites/FavFileCopyProcessController.h"
#include "browser/favorites/FavoriteViewController.h"
#include "browser/favorites/FavoritePrintJob.h"
#include "foundation/MainConfig.h"
#include "kit/ZBPopMenuViewController.h"
#include "kit/ZBThumbZoomSlider.h"
#include "output/ShareSelectWebsiteViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"
#include "support/FakeNavBatchSheets.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QAction *menuAction(MainInterface &ui, const QString &action)
{
    for (QAction *a : ui.window()->menuBar()->findChildren<QAction *>()) {
        if (a->property("menuAction").toString() == action)
            return a;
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
    QTest::qWait(400);
    window->grab().save(dir + "/" + name + ".png");
}

QStringList favoriteNames(FavoriteViewController *fav)
{
    QStringList out;
    for (const ZBPathString &p : fav->collection().filePaths())
        out << QFileInfo(p.path()).fileName();
    return out;
}

QMessageBox *visibleAlert(QWidget *window)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

struct Hooks {
    ~Hooks()
    {
        FavoriteViewController::setExportFolderChooserForTesting({});
        FavoriteViewController::setFolderWritableCheckForTesting({});
    }
};

}

TEST(FavoritesWindow, TheViewerEntersTheFavoritesAndTheirCommandsActOnTheSelection)
{
    Hooks hooks;
    QTemporaryDir dir, exportDir;
    const QStringList files = navMakeJpegFolder(dir.path(), 6, 320, 240);
    MainInterface ui;
    ui.window()->resize(1200, 800);
    ui.launch({dir.path()});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    NavigateController *nav = ui.navigateController();
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == 6; }));
    auto *fav = dynamic_cast<FavoriteViewController *>(main->favoriteViewController());
    ASSERT_NE(fav, nullptr);
    fav->collection().removeAllFavoriteFiles();
    ui.delegate()->mainConfig()->setExitFavoriteTipsAlreadyShowed(false);

    // Without favorites the command is disabled; with some it enters mode 8.
    EXPECT_FALSE(runMenu(ui, "myFavoritesMenuItemClicked:"));
    for (int i : {0, 1, 2, 3, 4})
        fav->addFovoriteFile(ZBPathString(files[i]), nullptr, QImage());
    ASSERT_TRUE(runMenu(ui, "myFavoritesMenuItemClicked:"));
    ASSERT_EQ(main->showMode(), ShowModeFavorites);
    ASSERT_TRUE(NavHarness::waitFor([&] { return fav->view()->isVisible(); }));
    FavImageBrowserView *grid = fav->viewFavImageBrowser();
    EXPECT_EQ(grid->numberOfItems(), 5);
    EXPECT_TRUE(fav->viewFavToolbar()->isVisible());

    // The first entry ever shows the tip; it holds every command back.
    ASSERT_TRUE(fav->curFavoriteIntroTipsShowStatus());
    EXPECT_TRUE(ui.delegate()->mainConfig()->exitFavoriteTipsAlreadyShowed());
    EXPECT_FALSE(main->canDoAction(MainActionTypeSaveAs));
    fav->showHidePopMenuViewForType(0, true, QPointF(100, 100), false);
    EXPECT_EQ(fav->popMenuViewController(0), nullptr);   // no pop-up menu while the tip shows
    fav->favoriteIntroTipsViewController()->btnClose()->click();
    EXPECT_FALSE(fav->curFavoriteIntroTipsShowStatus());

    // The share button's menu opens over the window's content and lists the
    // share targets this desktop offers, in the menu's order.
    fav->showHidePopMenuViewForType(1, true, QPointF(100, 100), false);
    auto *share = dynamic_cast<ShareSelectWebsiteViewController *>(fav->popMenuViewController(1));
    ASSERT_NE(share, nullptr);
    QList<qint64> offered;
    for (qint64 target : {2, 3, 1, 33, 36, 37, 34, 35}) {
        if (MainWndController::canShowActionItem(MainActionTable::mainActionTypeForShareType(target)))
            offered << target;
    }
    EXPECT_EQ(share->shareWebsiteTypes(), offered);
    ASSERT_NE(share->popMenuView(), nullptr);
    EXPECT_EQ(share->popMenuView()->window(), ui.window());
    fav->showHidePopMenuViewForType(1, false, QPointF(), false);

    // Commands follow the selection.
    grid->setSelectionIndexes({});
    EXPECT_TRUE(main->canDoAction(MainActionTypeSaveAs));
    EXPECT_TRUE(main->canDoAction(MainActionTypeSlideshow));
    EXPECT_TRUE(main->canDoAction(MainActionTypeBatchResize));
    EXPECT_FALSE(main->canDoAction(MainActionTypePrint));
    EXPECT_FALSE(main->canDoAction(MainActionTypeCopy));
    EXPECT_FALSE(main->canDoAction(MainActionTypeRemoveFavorite));
    EXPECT_FALSE(main->canDoAction(MainActionTypeMoveToTrash));
    ASSERT_TRUE(NavHarness::waitFor([&] {
        grid->viewport()->repaint();
        return grid->visibleThumbnailsReady();
    }));
    grid->setSelectionIndexes({1});
    screenshot(ui.window(), "favorites");
    grid->setSelectionIndexes({1, 3});
    EXPECT_TRUE(main->canDoAction(MainActionTypePrint));
    EXPECT_TRUE(main->canDoAction(MainActionTypeCopy));
    EXPECT_TRUE(main->canDoAction(MainActionTypeRemoveFavorite));
    // The context menu's items follow the same answers.
    auto contextItems = [&] {
        QStringList enabled;
        if (QMenu *menu = fav->popUpContextMenuAt(QPoint(), false)) {
            for (QAction *a : menu->actions())
                enabled << (a->isEnabled() ? "on" : "off");
        }
        return enabled.join(' ');
    };
    EXPECT_EQ(contextItems(), "on on on on on on");   // copy, reveal, remove, export, print, slideshow
    grid->setSelectionIndexes({});
    EXPECT_EQ(contextItems(), "off off off on off on");
    grid->setSelectionIndexes({1, 3});

    // Zoom: a double click toggles between the largest and the small zoom,
    // pinches multiply the stored value; every change is stored.
    MainConfig *config = ui.delegate()->mainConfig();
    fav->updateThumbZoomValue(0.45, true);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->imageFrameAtIndex(0).center().toPoint());
    EXPECT_DOUBLE_EQ(config->favoriteThumbZoomValue(), 1.0);
    EXPECT_EQ(fav->slideZoomThumb()->value(), 1000);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->imageFrameAtIndex(0).center().toPoint());
    EXPECT_DOUBLE_EQ(config->favoriteThumbZoomValue(), 0.45);
    Event pinch = Event::keyEvent(Event::Magnify, 0, QString());
    pinch.setMagnification(0.5);
    EXPECT_TRUE(main->offerEventToEquivalentResponders(pinch));
    EXPECT_NEAR(config->favoriteThumbZoomValue(), 0.675, 1e-9);
    EXPECT_NEAR(grid->zoomValue(), 0.675, 1e-6);
    fav->updateThumbZoomValue(0.45, true);
    grid->setSelectionIndexes({1, 3});

    // Hovering over the batch button opens its menu after a pause; leaving hides it.
    fav->buttonMouseEntered(fav->btnBatch());
    EXPECT_FALSE(fav->popMenuViewPopup(0));
    ASSERT_TRUE(NavHarness::waitFor([&] { return fav->popMenuViewPopup(0); }, 3));
    fav->buttonMouseExited(fav->btnBatch());
    ASSERT_TRUE(NavHarness::waitFor([&] { return !fav->popMenuViewPopup(0); }, 3));

    // Print from the menu: one page per selected favorite, into a PDF file here.
    QTemporaryDir printDir;
    FavoritePrintJob::setPrintDialogForTesting([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printDir.filePath("favorites.pdf"));
        return true;
    });
    ASSERT_TRUE(runMenu(ui, "printMenuItemClicked:"));
    ASSERT_NE(fav->printJob(), nullptr);
    int printedPages = -1;
    QObject::connect(fav->printJob(), &FavoritePrintJob::printed, [&](bool ok, int pages) {
        printedPages = ok ? pages : 0;
    });
    ASSERT_TRUE(NavHarness::waitFor([&] { return printedPages >= 0; }));
    EXPECT_EQ(printedPages, 2);
    EXPECT_GT(QFileInfo(printDir.filePath("favorites.pdf")).size(), 0);
    FavoritePrintJob::setPrintDialogForTesting({});

    // The batch menu opens on a click and hands the selection to the viewer's sheet.
    QList<QString> handed;
    NavBatchSheets *realSheets = nav->batchSheets();
    FakeNavBatchSheets sheets;
    nav->setBatchSheets(&sheets);
    sheets.resizeOrConvert =
        [&](bool resize, QWidget *, const QList<std::shared_ptr<ZBFileInfo>> &list, std::function<void()>) {
            EXPECT_TRUE(resize);
            for (const auto &f : list)
                handed << QFileInfo(f->filePath().path()).fileName();
        };
    fav->btnBatch()->click();
    ASSERT_NE(fav->popMenuViewController(0), nullptr);
    ZBPopMenuView *batchMenu = fav->popMenuViewController(0)->popMenuView();
    ASSERT_TRUE(NavHarness::waitFor([&] { return fav->popMenuViewPopup(0); }, 3));
    EXPECT_EQ(fav->btnBatch()->state(), 1);   // on while its menu shows
    EXPECT_TRUE(fav->popMenuViewItemEnabled(batchMenu, QVariant(qint64(2)), QVariant()));
    fav->popMenuViewItemClicked(batchMenu, QVariant(qint64(2)), QVariant());
    EXPECT_EQ(handed, (QList<QString>{"img_2.jpg", "img_4.jpg"}));
    ASSERT_TRUE(NavHarness::waitFor([&] { return !fav->popMenuViewPopup(0); }, 3));
    EXPECT_EQ(fav->btnBatch()->state(), 0);
    nav->setBatchSheets(realSheets);

    // The roll-over button covers the favorite under the pointer and removes it.
    QWidget *window = ui.window();
    const QPointF overThird = grid->viewport()->mapTo(window, grid->imageFrameAtIndex(2).center().toPoint());
    fav->updateItemRollOverViewNow(overThird, false);
    ASSERT_TRUE(fav->viewItemRollOver()->isVisible());
    EXPECT_EQ(fav->btnRemoveItem()->itemIndex(), 2);
    fav->updateItemRollOverViewNow(QPointF(-5, -5), false);   // off the grid
    EXPECT_FALSE(fav->viewItemRollOver()->isVisible());
    fav->updateItemRollOverViewNow(overThird, false);
    fav->btnRemoveItem()->click();
    EXPECT_EQ(favoriteNames(fav), (QStringList{"img_1.jpg", "img_2.jpg", "img_4.jpg", "img_5.jpg"}));
    EXPECT_EQ(grid->numberOfItems(), 4);

    // A reordering drop: the first favorite to the end.
    EXPECT_TRUE(fav->imageBrowserMoveItems(grid, {0}, 4));
    EXPECT_EQ(favoriteNames(fav), (QStringList{"img_2.jpg", "img_4.jpg", "img_5.jpg", "img_1.jpg"}));
    EXPECT_EQ(fav->getLastFavoriteFile()->path(), files[0]);

    // Export of the selection into a chosen folder, which is remembered.
    grid->setSelectionIndexes({0, 3});
    FavoriteViewController::setExportFolderChooserForTesting([&](const QString &) { return exportDir.path(); });
    ASSERT_TRUE(runMenu(ui, "saveAsMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return fav->favFileCopyProcessController() != nullptr; }));
    ASSERT_TRUE(NavHarness::waitFor([&] { return !fav->favFileCopyProcessController()->isCopyingFiles(); }));
    EXPECT_EQ(QDir(exportDir.path()).entryList(QDir::Files), (QStringList{"img_1.jpg", "img_2.jpg"}));
    EXPECT_EQ(ui.delegate()->mainConfig()->lastSaveDirUrlForFavFile().toLocalFile(), exportDir.path());

    // A folder the user may not write: the alert, and nothing is stored.
    QTemporaryDir locked;
    FavoriteViewController::setExportFolderChooserForTesting([&](const QString &) { return locked.path(); });
    FavoriteViewController::setFolderWritableCheckForTesting([](const QString &) { return false; });
    ASSERT_TRUE(runMenu(ui, "saveAsMenuItemClicked:"));
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(NavHarness::waitFor([&] { return (alert = visibleAlert(window)) != nullptr; }, 5));
    EXPECT_EQ(alert->text(), "You don't have permission to save files in this folder.");
    alert->button(QMessageBox::Ok) ? alert->button(QMessageBox::Ok)->click() : alert->buttons().first()->click();
    EXPECT_TRUE(QDir(locked.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ui.delegate()->mainConfig()->lastSaveDirUrlForFavFile().toLocalFile(), exportDir.path());
    FavoriteViewController::setFolderWritableCheckForTesting({});

    // Esc goes back to the viewer; the next entry shows no tip.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(NavHarness::waitFor([&] { return main->showMode() == ShowModeViewer; }));
    ASSERT_TRUE(runMenu(ui, "myFavoritesMenuItemClicked:"));
    EXPECT_FALSE(fav->curFavoriteIntroTipsShowStatus());

    // Removing the last favorites returns to the viewer.
    ASSERT_TRUE(runMenu(ui, "selectAll:"));
    ASSERT_TRUE(runMenu(ui, "removeFilesFromMyFavoritesMenuItemClicked:"));
    EXPECT_EQ(fav->favoriteFileCount(), 0);
    EXPECT_EQ(main->showMode(), ShowModeViewer);
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(FavoritesWindow, DeleteAndBackspaceRemoveTheSelectedFavorites)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 4, 64, 48);
    MainInterface ui;
    ui.launch({dir.path()});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->filePaths().size() == 4; }));
    auto *fav = dynamic_cast<FavoriteViewController *>(main->favoriteViewController());
    ASSERT_NE(fav, nullptr);
    fav->collection().removeAllFavoriteFiles();
    ui.delegate()->mainConfig()->setExitFavoriteTipsAlreadyShowed(true);
    for (const QString &f : files)
        fav->addFovoriteFile(ZBPathString(f), nullptr, QImage());
    ASSERT_TRUE(runMenu(ui, "myFavoritesMenuItemClicked:"));
    ASSERT_EQ(main->showMode(), ShowModeFavorites);
    FavImageBrowserView *grid = fav->viewFavImageBrowser();
    ASSERT_TRUE(NavHarness::waitFor([&] { return grid->isVisible(); }));
    ui.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window(), 10000));
    grid->setFocus();

    grid->setSelectionIndexes({1, 2});
    QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Delete);
    EXPECT_EQ(favoriteNames(fav), (QStringList{"img_1.jpg", "img_4.jpg"}));
    EXPECT_EQ(grid->numberOfItems(), 2);
    grid->setSelectionIndexes({0});
    QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Backspace);
    EXPECT_EQ(favoriteNames(fav), (QStringList{"img_4.jpg"}));
    // Nothing selected: nothing goes.
    grid->setSelectionIndexes({});
    QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Delete);
    EXPECT_EQ(favoriteNames(fav), (QStringList{"img_4.jpg"}));
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(FavoritesWindow, AFavoriteMarkedWithCtrlDIsNotKeptAfterTheProgramQuits)
{
    QTemporaryDir dir;
    const QString photo = navMakeJpegFolder(dir.path(), 2, 64, 48).first();
    {
        MainInterface ui;
        ui.launch({photo});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        NavigateController *nav = ui.navigateController();
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFilePath() && nav->curFilePath()->path() == photo; }));
        auto *fav = dynamic_cast<FavoriteViewController *>(ui.mainWndController()->favoriteViewController());
        ASSERT_NE(fav, nullptr);
        EXPECT_EQ(fav->favoriteFileCount(), 0);
        ui.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window(), 10000));
        QTest::keyClick(ui.window()->windowHandle(), Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(NavHarness::waitFor([&] { return fav->isFavoriteFile(ZBPathString(photo)); }, 5));
        // Quit as the Quit command and the end of the program do.
        ui.window()->close();
        ui.delegate()->applicationWillTerminate();
    }
    QFile settings(UserDefaults::standardUserDefaults().filePath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(settings.readAll()).object();
    EXPECT_FALSE(stored.isEmpty());
    // The photo is among the recent documents, and under no favorites key.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key().contains("avorite", Qt::CaseInsensitive)) {
            EXPECT_FALSE(QJsonDocument(QJsonObject{{it.key(), it.value()}}).toJson().contains(photo.toUtf8()))
                << it.key().toStdString();
        }
    }
    EXPECT_FALSE(stored.contains("FavoriteFilePaths"));
}
