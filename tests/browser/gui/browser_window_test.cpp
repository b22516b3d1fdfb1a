// The thumbnail browser in the window MainInterface builds, on a real
// display: the start screen is the browser without its exit button; choosing
// Pictures shows its samples; a double click opens the viewer on the file;
// the viewer's thumbnail button enters mode 64 with the exit button; Esc
// returns to the viewer; the menu commands follow the grid's selection. With
// VITRINE_SCREENSHOT_DIR set, the start screen and mode 64 are written there.
#include "viewer/toolbar/NavToolbarController.h"
#include "viewer/toolbar/NavViewerToolbar.h"
#include "browser/thumbnails/ThumbnailViewController.h"
#include "foundation/MainConfig.h"
#include "kit/ZBButton.h"
#include "kit/ZBThumbZoomSlider.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"
#include "support/NavTestSupport.h"
#include "support/SaveTestSupport.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/navigate/NavigateController.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(400);
    window->grab().save(dir + "/" + name + ".png");
}

// A home whose Pictures folder holds sample photographs (the build's sample
// writer when it is there, plain test pictures otherwise).
struct SampleHome {
    QTemporaryDir dir;
    QByteArray oldHome = qgetenv("HOME");
    QString pictures;
    // camera: 6000 x 4000 photographs with 160 x 120 embedded thumbnails;
    // count 0: an empty Pictures folder.
    explicit SampleHome(int count = 14, bool camera = false)
    {
        pictures = dir.filePath("Pictures");
        QDir().mkpath(pictures);
        const QString writer = QCoreApplication::applicationDirPath() + "/../make_samples";
        QStringList args{pictures, QString::number(count)};
        if (camera)
            args.prepend("--camera");
        if (count > 0 && (!QFileInfo(writer).isExecutable() || QProcess::execute(writer, args) != 0))
            navMakeJpegFolder(pictures, count, 640, 480);
        qputenv("HOME", dir.path().toLocal8Bit());
    }
    ~SampleHome() { qputenv("HOME", oldHome); }
};

ThumbnailViewController *browserOf(MainInterface &ui)
{
    return dynamic_cast<ThumbnailViewController *>(ui.mainWndController()->thumbnailViewController());
}

// Chooses the first place of the tree (Pictures) and waits for its cell images.
FavImageBrowserView *showPictures(MainInterface &ui, qsizetype count)
{
    ThumbnailViewController *browser = browserOf(ui);
    RQMediaOutlineView *tree = browser->sourceTreeView();
    if (!NavHarness::waitFor([&] { return tree->isBuilt(); }))
        return nullptr;
    tree->selectionModel()->select(tree->sourceTreeController()->index(0, 0, tree->groupIndex()),
                                   QItemSelectionModel::ClearAndSelect);
    FavImageBrowserView *grid = browser->viewThumbImageBrowser();
    if (!NavHarness::waitFor([&] { return grid->numberOfItems() == count; }))
        return nullptr;
    if (!NavHarness::waitFor([&] {
            grid->viewport()->repaint();
            return grid->visibleThumbnailsReady();
        }))
        return nullptr;
    return grid;
}

// The window as the screen shows it, at the centre of the picture of a cell.
QColor windowPixelAtCell(MainInterface &ui, FavImageBrowserView *grid, qsizetype index)
{
    QTest::qWait(50);
    const QImage shot = ui.window()->grab().toImage();
    const QPoint centre = grid->viewport()->mapTo(ui.window(), grid->imageFrameAtIndex(index).center().toPoint());
    return shot.pixelColor(centre * shot.devicePixelRatio());
}

QAction *menuAction(MainInterface &ui, const QString &action)
{
    for (QAction *a : ui.window()->menuBar()->findChildren<QAction *>()) {
        if (a->property("menuAction").toString() == action)
            return a;
    }
    return nullptr;
}

}

TEST(BrowserWindow, TheStartScreenBrowsesAFolderAndOpensTheViewerAndModeSixtyFourComesBack)
{
    SampleHome home;
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    ASSERT_EQ(main->showMode(), ShowModeStartBrowser);
    ThumbnailViewController *browser = browserOf(ui);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->view()->isVisible());
    EXPECT_FALSE(browser->btnExitThumbView()->isVisible());

    // The tree appears with nothing chosen; choosing Pictures shows its samples.
    RQMediaOutlineView *tree = browser->sourceTreeView();
    ASSERT_TRUE(NavHarness::waitFor([&] { return tree->isBuilt(); }));
    EXPECT_TRUE(browser->folderFilePaths().isEmpty());
    const QModelIndex pictures = tree->sourceTreeController()->index(0, 0, tree->groupIndex());
    tree->selectionModel()->select(pictures, QItemSelectionModel::ClearAndSelect);
    FavImageBrowserView *grid = browser->viewThumbImageBrowser();
    ASSERT_TRUE(NavHarness::waitFor([&] { return grid->numberOfItems() == 14; }));
    ASSERT_TRUE(NavHarness::waitFor([&] {
        grid->viewport()->repaint();
        return grid->visibleThumbnailsReady();
    }));
    EXPECT_EQ(grid->extraItemViewReps().size(), grid->visibleItemIndexes().size());
    grid->setSelectionIndexes({1});
    screenshot(ui.window(), "browser-start");

    // In mode 2 the menu asks the browser only for reveal; the grid takes
    // Copy itself while it has the focus.
    EXPECT_TRUE(main->canDoAction(MainActionTypeRevealInFinder));
    EXPECT_FALSE(main->canDoAction(MainActionTypeCopy));
    EXPECT_TRUE(grid->validateStandardCommand("copy:"));
    grid->setSelectionIndexes({});
    EXPECT_FALSE(main->canDoAction(MainActionTypeRevealInFinder));
    grid->setSelectionIndexes({1});

    // A double click opens the viewer on that file.
    const QString clicked = browser->folderFilePaths()[3].path();
    const QPoint cell = grid->itemFrameAtIndex(3).center().toPoint();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(NavHarness::waitFor([&] { return main->showMode() == ShowModeViewer; }));
    ASSERT_TRUE(ui.navigateController()->curFilePath());
    EXPECT_EQ(ui.navigateController()->curFilePath()->path(), clicked);

    // The viewer's thumbnail button enters mode 64, with the exit button.
    ZBButton *entry = ui.viewerToolbar()->toolbar()->btnThumbView();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return entry->isVisible(); }));
    EXPECT_TRUE(main->canDoAction(MainActionTypeThumbView));
    entry->click();
    ASSERT_EQ(main->showMode(), ShowModeThumbnailBrowser);
    EXPECT_TRUE(NavHarness::waitFor([&] { return !entry->isVisible(); }, 3));   // the toolbar goes with the viewer
    ASSERT_TRUE(NavHarness::waitFor([&] { return browser->view()->isVisible(); }));
    EXPECT_TRUE(browser->btnExitThumbView()->isVisible());
    EXPECT_EQ(grid->numberOfItems(), 14);   // entering does not rescan
    grid->setSelectionIndexes({0, 2});
    EXPECT_TRUE(main->canDoAction(MainActionTypeCopy));
    EXPECT_TRUE(main->canDoAction(MainActionTypeMoveToTrash));
    if (QAction *copy = menuAction(ui, "copy:")) {
        EXPECT_TRUE(main->validateMenuItem(copy));
        grid->setSelectionIndexes({});
        EXPECT_FALSE(main->validateMenuItem(copy));
        grid->setSelectionIndexes({0, 2});
    }
    ASSERT_TRUE(NavHarness::waitFor([&] {
        grid->viewport()->repaint();
        return grid->visibleThumbnailsReady();
    }));
    screenshot(ui.window(), "browser-mode64");

    // Esc asks for the viewer; the exit button does too. (Esc counts only in
    // the active window: wait until the activation has arrived.)
    ui.window()->activateWindow();
    // Esc counts only in the active window; under load the activation takes a while.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window(), 10000));
    QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(NavHarness::waitFor([&] { return main->showMode() == ShowModeViewer; }));
    entry->click();
    ASSERT_EQ(main->showMode(), ShowModeThumbnailBrowser);
    browser->btnExitThumbView()->click();
    EXPECT_EQ(main->showMode(), ShowModeViewer);
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(BrowserWindow, CellsShowThePicturesAtTheirOwnBrightness)
{
    // A white and a mid-grey picture: their cells read as the files do, the
    // frames around them do not dim them.
    SampleHome home;
    for (const QString &name : QDir(home.pictures).entryList(QDir::Files))
        QFile::remove(home.pictures + "/" + name);
    QImage white(400, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(home.pictures + "/a_white.png"));
    QImage grey(400, 300, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    ASSERT_TRUE(grey.save(home.pictures + "/b_grey.png"));
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    FavImageBrowserView *grid = showPictures(ui, 2);
    ASSERT_NE(grid, nullptr);
    for (const QList<qsizetype> &selection : {QList<qsizetype>{}, QList<qsizetype>{0, 1}}) {
        grid->setSelectionIndexes(selection);
        grid->viewport()->repaint();
        const QColor w = windowPixelAtCell(ui, grid, 0);
        EXPECT_GE(std::min({w.red(), w.green(), w.blue()}), 250) << selection.size();
        const QColor g = windowPixelAtCell(ui, grid, 1);
        EXPECT_NEAR(g.red(), 128, 3) << selection.size();
    }
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(BrowserWindow, TheZoomSliderGrowsThePicturesWithTheirCells)
{
    // Camera photographs, whose embedded thumbnails (160 x 120) serve the
    // cells at the start but not the largest cells.
    SampleHome home(3, true);
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    FavImageBrowserView *grid = showPictures(ui, 3);
    ASSERT_NE(grid, nullptr);
    ThumbnailViewController *browser = browserOf(ui);
    const double before = grid->imageFrameAtIndex(0).width();
    EXPECT_EQ(before, grid->gridLayout().imageSide());   // the landscape picture fills its box

    ZBThumbZoomSlider *slider = browser->slideZoomThumb();
    slider->setValue(slider->maximum());
    ASSERT_TRUE(NavHarness::waitFor([&] {
        grid->viewport()->repaint();
        return grid->visibleThumbnailsReady();
    }));
    const double side = grid->gridLayout().imageSide();
    EXPECT_GT(side, before);
    for (qsizetype i = 0; i < 3; ++i) {
        const QRectF frame = grid->imageFrameAtIndex(i);
        EXPECT_EQ(std::max(frame.width(), frame.height()), side) << i;
        // The image drawn there is loaded for that size, not stretched from the thumbnail.
        const QSize loaded = grid->thumbnailCache().imageSize(*grid->itemAtIndex(i)->imageUID());
        EXPECT_GE(std::max(loaded.width(), loaded.height()), side * grid->devicePixelRatioF() * 3 / 4) << i;
    }
    screenshot(ui.window(), "browser-zoomed");
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(BrowserWindow, DoubleClickAndReturnOpenAFileAfterDealingWithTheViewersPendingTurn)
{
    SampleHome home(0);
    const QStringList jpegs = navMakeJpegFolder(home.pictures, 3, 64, 32);
    QImage deep(40, 20, QImage::Format_RGBA64);
    deep.fill(QColor(10, 200, 30));
    const QString png = home.pictures + "/img_4.png";
    ASSERT_TRUE(deep.save(png));
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    NavigateController *nav = ui.navigateController();
    ZBOpenGLView *view = ui.openGLView();

    // Turns the viewer's file, enters the browser from the toolbar and opens
    // another cell with a double click or with Return.
    auto turnAndOpen = [&](const QString &file, qsizetype other, bool byReturn) {
        ASSERT_TRUE(savetest::openAndWait(ui, file));
        nav->rotateCurFile(RotateActionRight);
        view->endRotate();
        ASSERT_TRUE(view->angleRotate().isRotatedOrFlipped());
        ZBButton *entry = ui.viewerToolbar()->toolbar()->btnThumbView();
        ASSERT_TRUE(NavHarness::waitFor([&] { return entry->isEnabled(); }));
        entry->click();   // the toolbar may have hidden itself meanwhile
        ASSERT_EQ(main->showMode(), ShowModeThumbnailBrowser);
        FavImageBrowserView *grid = showPictures(ui, 4);
        ASSERT_NE(grid, nullptr);
        if (byReturn) {
            grid->setSelectionIndexes({other});
            ui.window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window(), 10000));
            ASSERT_TRUE(grid->hasFocus());
            QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Return);
        } else {
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                               grid->itemFrameAtIndex(other).center().toPoint());
        }
        ASSERT_TRUE(NavHarness::waitFor([&] { return main->showMode() == ShowModeViewer; }, 10));
    };

    // A JPEG takes its turn: it is saved over the file, then the chosen file opens.
    turnAndOpen(jpegs[0], 1, true);
    EXPECT_TRUE(NavHarness::waitFor([&] { return nav->curFilePath() && nav->curFilePath()->path() == jpegs[1]; }, 10));
    EXPECT_EQ(QImageReader(jpegs[0]).size(), QSize(32, 64));

    // A 16-bit PNG cannot take it in place: the viewer stays on it with its
    // turn, and leaving it then offers Save As.
    for (bool byReturn : {false, true}) {
        turnAndOpen(png, 2, byReturn);
        ASSERT_TRUE(nav->curFilePath());
        EXPECT_EQ(nav->curFilePath()->path(), png) << byReturn;
        EXPECT_TRUE(view->angleRotate().isRotatedOrFlipped()) << byReturn;
    }
    EXPECT_EQ(QImageReader(png).size(), QSize(40, 20));
    nav->doNavCurFileToNext(true);
    QMessageBox *offer = savetest::waitForAlert("IDS_SAVE_PHOTOTIP");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(savetest::clickRole(offer, QMessageBox::RejectRole));
    savetest::waitForSaves(ui);
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(BrowserWindow, FromAViewerOnAFolderTheBrowserShowsThatFolderWithTheFileSelected)
{
    SampleHome home(3);
    // A folder outside every place, and one two levels below Pictures.
    QTemporaryDir outside;
    const QStringList trip = navMakeJpegFolder(outside.path(), 40, 64, 48);
    const QString deep = home.pictures + "/2024/summer";
    QDir().mkpath(deep);
    const QStringList summer = navMakeJpegFolder(deep, 5, 64, 48);
    MainInterface ui;
    ui.launch({outside.path()});   // as "vitrine <folder>" starts
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    NavigateController *nav = ui.navigateController();

    struct Case {
        QString folder, file;
        int count;
        qsizetype index;
    };
    for (const Case &c : {Case{outside.path(), trip[33], 40, 33}, Case{deep, summer[3], 5, 3}}) {
        SCOPED_TRACE(c.folder.toStdString());
        if (c.folder != outside.path())
            ui.delegate()->applicationOpenFiles({c.folder});
        ASSERT_TRUE(NavHarness::waitFor([&] { return main->showMode() == ShowModeViewer && nav->curFilePath(); }));
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == c.count; }));
        nav->navCurFileToIndex(quint64(c.index), false, true, false);
        ASSERT_EQ(nav->curFilePath()->path(), c.file);

        ZBButton *entry = ui.viewerToolbar()->toolbar()->btnThumbView();
        ASSERT_TRUE(NavHarness::waitFor([&] { return entry->isEnabled(); }));
        entry->click();
        ASSERT_EQ(main->showMode(), ShowModeThumbnailBrowser);
        ThumbnailViewController *browser = browserOf(ui);
        FavImageBrowserView *grid = browser->viewThumbImageBrowser();
        ASSERT_TRUE(NavHarness::waitFor([&] { return grid->numberOfItems() == c.count && !browser->isScanning(); }));
        ASSERT_TRUE(NavHarness::waitFor([&] { return grid->selectionIndexes() == QList<qsizetype>{c.index}; }));
        EXPECT_EQ(browser->container(), c.folder);
        EXPECT_TRUE(grid->visibleItemIndexes().contains(c.index));
        const BaseNode *chosen = browser->sourceTreeView()->selectedNode();
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->urlString(), c.folder);
        EXPECT_EQ(chosen->nodeType(), FolderNodeTypePlace);
        // A folder outside the places is listed for this run, not pinned.
        EXPECT_FALSE(ui.delegate()->mainConfig()->favoriteFolders().contains(c.folder));
        ASSERT_TRUE(NavHarness::waitFor([&] {
            grid->viewport()->repaint();
            return grid->visibleThumbnailsReady();
        }));
        screenshot(ui.window(), c.count == 40 ? "browser-from-viewer-folder" : "browser-from-viewer-subfolder");
        browser->btnExitThumbView()->click();
        ASSERT_EQ(main->showMode(), ShowModeViewer);
    }
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(BrowserWindow, BackToTheBrowserWhileItFadesOutKeepsItShown)
{
    SampleHome home(2);
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    ThumbnailViewController *browser = browserOf(ui);
    ASSERT_TRUE(NavHarness::waitFor([&] { return browser->view()->isVisible(); }));
    // Opening a file leaves the start screen; the thumbnail button at once brings the browser back.
    ui.delegate()->applicationOpenFiles({home.pictures});
    ASSERT_EQ(main->showMode(), ShowModeViewer);
    ui.viewerToolbar()->toolbar()->btnThumbView()->click();
    ASSERT_EQ(main->showMode(), ShowModeThumbnailBrowser);
    QTest::qWait(600);   // every fade has ended
    EXPECT_TRUE(browser->view()->isVisible());
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}
