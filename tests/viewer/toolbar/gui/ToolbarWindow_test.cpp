// The toolbar and the information line in the window the program opens:
// entering the viewer shows the toolbar, its buttons follow the viewer and
// drive it, it fades out when the pointer is away and the information line
// takes its place, and the heart-button tip shows in the first run only.
// With VITRINE_SCREENSHOT_DIR set, the viewer with the toolbar and with the
// information line are written there (viewer-toolbar.png, viewer-infoline.png).
#include "viewer/toolbar/FavBinButton.h"
#include "viewer/toolbar/LoveIntroTipsViewController.h"
#include "foundation/MainConfig.h"
#include "kit/ZBThumbZoomSlider.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "output/SharingService.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/toolbar/NavFileInfoView.h"
#include "viewer/toolbar/NavToolbarController.h"
#include "viewer/toolbar/NavViewerToolbar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QHash>
#include <cmath>
#include <gtest/gtest.h>

namespace {

void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300);
    window->grab().save(dir + "/" + name + ".png");
}

// Large generated photographs (so that fitting them differs from actual
// size), and a camera photograph of the corpus with its EXIF as the last file.
QStringList photoFolder(const QTemporaryDir &dir)
{
    QStringList files = navMakeJpegFolder(dir.path(), 3, 2400, 1600);
    const QString camera = QStringLiteral(VITRINE_CORPUS_DIR) + "/exif-samples/ianare/jpg/Canon_40D.jpg";
    const QString target = dir.filePath(QStringLiteral("zz_Canon_40D.jpg"));
    if (QFile::copy(camera, target))
        files << target;
    return files;
}

struct Window {
    Window() { ui.window()->resize(1200, 800); }
    static MainConfig *config() { return AppDelegate::sharedDelegate()->mainConfig(); }
    NavToolbarController *toolbar() { return ui.viewerToolbar()->toolbar(); }
    void settle()
    {
        ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }
    MainInterface ui;
};

TEST(ToolbarWindow, ButtonsFollowAndDriveTheViewerAndTheLineTakesOverWhenTheToolbarHides)
{
    QTemporaryDir dir;
    const QStringList files = photoFolder(dir);
    Window w;
    Window::config()->setFilePropertyMask(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20);
    w.ui.launch({dir.path()});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.ui.window()));
    NavigateController *nav = w.ui.navigateController();
    NavToolbarController *tb = w.toolbar();
    QPointF pointer(600, 200);
    tb->setPointerLocationSource([&] { return pointer; });
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == files.size() && nav->curFileState() == 1; }));
    QCoreApplication::processEvents();

    // Entering the viewer showed the toolbar: strip, bar, slideshow button and box.
    EXPECT_TRUE(tb->viewNavToolbarContainer()->isVisible());
    EXPECT_TRUE(tb->viewNavToolbar()->isVisible());
    EXPECT_TRUE(tb->btnPlay()->isVisible());
    EXPECT_TRUE(tb->btnFavoriteBin()->isVisible());
    // Enabled where the viewer can run the command, not elsewhere.
    EXPECT_TRUE(tb->btnPrev()->isEnabled());
    EXPECT_TRUE(tb->btnNext()->isEnabled());
    EXPECT_TRUE(tb->btnFitIn()->isEnabled());
    EXPECT_TRUE(tb->thumbZoomSlider()->isEnabled());
    auto agrees = [&](QWidget *button, qint64 type) {
        EXPECT_EQ(button->isEnabled(), w.ui.mainWndController()->canDoAction(type)) << button->objectName().toStdString();
    };
    agrees(tb->btnCrop(), 9);
    agrees(tb->btnDelete(), 8);
    agrees(tb->btnFavorite(), 11);
    agrees(tb->btnThumbView(), 41);
    agrees(tb->btnInfo(), 32);
    // The share menu is offered while this desktop has a share target.
    EXPECT_EQ(tb->btnShareMore()->isEnabled(), !SharingService::defaultSharingService().availableShareTypes().isEmpty());
    EXPECT_FALSE(tb->btnFavoriteBin()->isEnabled() && tb->btnFavoriteBin()->photoCount() == 0
                 && !w.ui.mainWndController()->canDoAction(13));
    screenshot(w.ui.window(), "viewer-toolbar");

    // Fit-in and actual size from one button; its state and the slider follow the scale.
    ZBOpenGLView *gl = w.ui.openGLView();
    ASSERT_TRUE(gl->fitinMode());
    EXPECT_EQ(tb->btnFitIn()->state(), 0);
    const int fittedSlider = tb->thumbZoomSlider()->value();
    tb->btnFitIn()->click();
    ASSERT_TRUE(NavHarness::waitFor([&] { return std::abs(gl->scale() - 1.0) < 1e-6; }, 5));

    QCoreApplication::processEvents();
    EXPECT_EQ(tb->btnFitIn()->state(), 1);
    EXPECT_NE(tb->thumbZoomSlider()->value(), fittedSlider);
    // The slider's end is the largest scale.
    tb->thumbZoomSlider()->setValue(100);
    ASSERT_TRUE(NavHarness::waitFor([&] { return std::abs(gl->scale() - nav->curMaxScale()) < 1e-6; }, 5));
    tb->btnFitIn()->click();
    ASSERT_TRUE(NavHarness::waitFor([&] { return gl->fitinMode(); }, 5));

    // Next, pressed and released, goes one file on and stops.
    QWindow *handle = w.ui.window()->windowHandle();
    const QPoint nextAt = tb->btnNext()->mapTo(w.ui.window(), tb->btnNext()->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, nextAt);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, nextAt);
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileIndex() == 1; }, 5));
    EXPECT_TRUE(NavHarness::waitFor([&] { return !nav->autoNavStarted(); }, 5));

    // The pointer away: the toolbar fades out after its interval and the line shows the file.
    NavFileInfoView *line = w.ui.viewerToolbar()->fileInfoView();
    auto lineShows = [&](qsizetype index) {
        return line->isVisible()
               && line->txtFileName()->text() == QFileInfo(nav->filePaths().at(index).path()).fileName();
    };
    tb->updateToolbarShowStatusByLocationInWindow(pointer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return tb->viewNavToolbarContainer()->isHidden(); }, 5));
    ASSERT_TRUE(NavHarness::waitFor([&] { return lineShows(1); }, 5)) << line->txtFileName()->text().toStdString();
    EXPECT_TRUE(line->txtExifInfo()->text().startsWith(QStringLiteral(" | 2400x1600 | ")))
        << line->txtExifInfo()->text().toStdString();
    // The camera photograph shows its maker and model after the size.
    if (files.size() == 4) {
        nav->doNavCurFileToFirst(false);
        ASSERT_TRUE(NavHarness::waitFor([&] { return lineShows(3); }, 5));
        const QString rest = line->txtExifInfo()->text();
        EXPECT_TRUE(rest.endsWith(QStringLiteral(" | Canon | Canon EOS 40D"))) << rest.toStdString();
        EXPECT_EQ(rest.count(QStringLiteral(" | ")), 5) << rest.toStdString();
    }
    screenshot(w.ui.window(), "viewer-infoline");

    // The pointer over the bar brings it back and the line steps aside.
    QWidget *bar = tb->viewNavToolbar();
    pointer = bar->mapTo(w.ui.window(), bar->rect().center());
    tb->updateToolbarShowStatusByLocationInWindow(pointer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return tb->viewNavToolbarContainer()->isVisible() && line->isHidden(); }, 5));
    w.settle();
}

TEST(ToolbarWindow, TheHeartTipShowsInTheFirstRunOnlyAndHoldsTheToolbar)
{
    QTemporaryDir dir;
    photoFolder(dir);
    {
        Window w;
        Window::config()->setLoveTipsAlreadyShowed(false);
        w.ui.launch({dir.path()});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.ui.window()));
        NavToolbarController *tb = w.toolbar();
        ASSERT_TRUE(tb->curLoveIntroTipsShowStatus());
        LoveIntroTipsViewController *tips = tb->loveIntroTipsViewController();
        EXPECT_EQ(tips->view()->parentWidget(), w.ui.mainWndController()->contentView());
        EXPECT_TRUE(tips->view()->isVisible());
        screenshot(w.ui.window(), "viewer-lovetip");
        // It keeps the toolbar up while it shows.
        tb->updateToolbarShowStatusByLocationInWindow(QPointF(600, 200));
        QTest::qWait(2500);
        EXPECT_TRUE(tb->viewNavToolbarContainer()->isVisible());
        // Open and the viewer's context menu stay off while it shows.
        MainWndController *main = w.ui.mainWndController();
        EXPECT_FALSE(main->canDoAction(MainActionTypeOpen));
        EXPECT_FALSE(main->popUpContextMenuWithEvent(w.ui.window()->mapToGlobal(QPoint(600, 300)), nullptr));
        tips->btnClose()->click();
        EXPECT_FALSE(tb->curLoveIntroTipsShowStatus());
        EXPECT_FALSE(tips->view()->isVisible());
        EXPECT_TRUE(main->canDoAction(MainActionTypeOpen));
        w.settle();
    }
    {
        // Closing the window hides the tip first.
        Window w;
        Window::config()->setLoveTipsAlreadyShowed(false);
        w.ui.launch({dir.path()});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.ui.window()));
        ASSERT_TRUE(w.toolbar()->curLoveIntroTipsShowStatus());
        w.ui.mainWndController()->windowWillClose();
        EXPECT_FALSE(w.toolbar()->curLoveIntroTipsShowStatus());
        w.settle();
    }
    {
        Window w;
        w.ui.launch({dir.path()});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.ui.window()));
        EXPECT_FALSE(w.toolbar()->curLoveIntroTipsShowStatus());
        w.settle();
    }
}

// A menu shortcut pressed in the main window, as the keyboard sends it.
void pressShortcut(MainInterface &ui, Qt::Key key)
{
    ui.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window()));
    ui.mainWndController()->validateAllMenuItems();
    QTest::keyClick(ui.window()->windowHandle(), key, Qt::ControlModifier);
}

TEST(ToolbarWindow, CtrlBBringsTheFadedToolbarUpAndFavoritesKeepTheSlideshowButtonAndTheBox)
{
    QTemporaryDir dir;
    const QStringList files = photoFolder(dir);
    Window w;
    Window::config()->setPhotoBinVisible(true);
    w.ui.launch({dir.path()});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.ui.window()));
    NavigateController *nav = w.ui.navigateController();
    NavToolbarController *tb = w.toolbar();
    const QPointF away(600, 200);
    tb->setPointerLocationSource([&] { return away; });
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == files.size() && nav->curFileState() == 1; }));
    QWidget *strip = tb->viewNavToolbarContainer();
    QWidget *bin = w.ui.viewerToolbar()->photoBinContainer();
    tb->updateToolbarShowStatusByLocationInWindow(away);
    ASSERT_TRUE(NavHarness::waitFor([&] { return strip->isHidden(); }, 5));

    // Ctrl+B with the toolbar faded: the toolbar comes up and the bin leaves it.
    pressShortcut(w.ui, Qt::Key_B);
    EXPECT_TRUE(NavHarness::waitFor([&] { return strip->isVisible(); }, 2)) << "the toolbar shows the change";
    EXPECT_FALSE(bin->isVisible());
    EXPECT_FALSE(Window::config()->photoBinVisible());
    // Faded again, Ctrl+B brings both back.
    ASSERT_TRUE(NavHarness::waitFor([&] { return strip->isHidden(); }, 5));
    pressShortcut(w.ui, Qt::Key_B);
    EXPECT_TRUE(NavHarness::waitFor([&] { return strip->isVisible() && bin->isVisible(); }, 2));
    EXPECT_TRUE(Window::config()->photoBinVisible());

    // Over the favorites view the slideshow button and the favorites box stay, the box fully opaque.
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->canDoAction(MainActionTypeILoveIt); }, 5));
    nav->favorCurFile();
    QTest::qWait(400);   // the fly animation ends
    pressShortcut(w.ui, Qt::Key_F);
    ASSERT_EQ(w.ui.mainWndController()->showMode(), ShowModeFavorites);
    EXPECT_TRUE(NavHarness::waitFor([&] { return tb->btnPlay()->isVisible() && tb->btnFavoriteBin()->isVisible(); }, 2));
    QTest::qWait(2500);   // longer than the toolbar's interval: nothing fades
    EXPECT_TRUE(tb->btnPlay()->isVisible());
    EXPECT_DOUBLE_EQ(tb->favoriteBinFadeShowProxy()->curAlphaValue(), 1.0);
    // Both stay reachable over the favorites view and its bar.
    for (QWidget *tip : w.ui.window()->findChildren<QWidget *>("FavoriteIntroTipsView"))
        tip->hide();
    for (QWidget *b : {static_cast<QWidget *>(tb->btnPlay()), static_cast<QWidget *>(tb->btnFavoriteBin())})
        EXPECT_EQ(w.ui.window()->childAt(b->mapTo(w.ui.window(), b->rect().center())), b) << b->objectName().toStdString();
    screenshot(w.ui.window(), "favorites-toolbar");
    // The box leads back to the viewer.
    tb->btnFavoriteBin()->click();
    EXPECT_EQ(w.ui.mainWndController()->showMode(), ShowModeViewer);
    w.settle();
}

// The relative luminance contrast of two colours (1 to 21).
double contrast(QColor a, QColor b)
{
    auto luminance = [](QColor c) {
        auto channel = [](double v) { v /= 255; return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ToolbarWindow, TheInformationLineIsLegibleOverAWhitePhoto)
{
    QTemporaryDir dir;
    QImage white(2400, 1600, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString photo = dir.filePath("white.png");
    ASSERT_TRUE(white.save(photo));
    Window w;
    w.ui.launch({photo});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.ui.window()));
    NavigateController *nav = w.ui.navigateController();
    NavToolbarController *tb = w.toolbar();
    const QPointF away(600, 200);
    tb->setPointerLocationSource([&] { return away; });
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileState() == 1; }));
    tb->updateToolbarShowStatusByLocationInWindow(away);
    NavFileInfoView *line = w.ui.viewerToolbar()->fileInfoView();
    ASSERT_TRUE(NavHarness::waitFor([&] { return line->isVisible() && !tb->viewNavToolbarContainer()->isVisible(); }, 5));
    QTest::qWait(500);   // the line's fade-in ends
    const QImage shot = w.ui.window()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    for (QLabel *field : {line->txtFileName(), line->txtExifInfo()}) {
        if (field->text().isEmpty())
            continue;
        const QRect r(field->mapTo(w.ui.window(), QPoint(0, 0)), field->size());
        // The commonest colour is the background under the text; the text is the farthest from it.
        QHash<QRgb, int> counts;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[shot.pixel(int(x * dpr), int(y * dpr)) & 0xFFFFFF];
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, contrast(QColor(it.key()), QColor(background)));
        EXPECT_GE(best, 4.5) << field->objectName().toStdString() << ": text on " << QColor(background).name().toStdString();
        EXPECT_LT(qGray(background), 128) << "a dark backing under the text";
    }
    screenshot(w.ui.window(), "viewer-infoline-white");
    w.settle();
}

}
