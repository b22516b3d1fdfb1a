// The toolbar controller over a plain content view: showing under the
// pointer and the 1.8 s countdown (on a fake clock), the show-mode changes,
// the information line taking the toolbar's place, the heart tip shown once,
// the sandbox tip, the photo bin's count and the favorites box.
#include "viewer/toolbar/FavBinButton.h"
#include "foundation/MainConfig.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "support/FakeClock.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/toolbar/NavFileInfoView.h"
#include "kit/ZBPopMenuViewController.h"
#include "viewer/toolbar/NavToolbarController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class FakeBin : public NavToolbarPhotoBin {
public:
    QWidget *view() const override { return nullptr; }
    void show(bool s) override { shown = s; }
    double photoBinItemWidth() const override { return width; }
    qsizetype wholeVisibleItemCountOfCurPage() const override { return 7; }
    void resetAllFiles() override {}
    bool shown = false;
    double width = 70;
};

class ToolbarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        config()->setLoveTipsAlreadyShowed(true);
        config()->setPhotoBinVisible(true);
        content.resize(1000, 700);
        info = new NavFileInfoView(&content);
        toolbar = std::make_unique<NavToolbarController>(h.controller.get(), &content, nullptr, info);
        toolbar->setShowModeSource([this] { return mode; });
        toolbar->setPointerLocationSource([this] { return pointer; });
        toolbar->setCanDoAction([this](qint64 t) { return allowed.contains(t); });
        toolbar->favorites().favoriteFileCount = [this] { return favorites; };
        toolbar->awakeFromNib();
        content.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { config()->setLoveTipsAlreadyShowed(true); }

    static MainConfig *config() { return AppDelegate::sharedDelegate()->mainConfig(); }
    QPointF overBar() const
    {
        QWidget *bar = toolbar->viewNavToolbar();
        return bar->mapTo(bar->window(), bar->rect().center());
    }
    void enter(qint64 from)
    {
        mode = ShowModeViewer;
        toolbar->didChangeMainShowMode(from, ShowModeViewer);
    }
    void leaveFor(qint64 to)
    {
        mode = to;
        toolbar->didChangeMainShowMode(ShowModeViewer, to);
    }
    void move(const QPointF &p)
    {
        pointer = p;
        toolbar->updateToolbarShowStatusByLocationInWindow(p);
    }
    bool stripShown() const { return !toolbar->viewNavToolbarContainer()->isHidden(); }

    FakeClock clock;
    NavHarness h;
    QWidget content;
    NavFileInfoView *info = nullptr;
    std::unique_ptr<NavToolbarController> toolbar;
    qint64 mode = ShowModeStartBrowser;
    QPointF pointer{500, 100};   // over the image, away from the toolbar
    QSet<qint64> allowed;
    qsizetype favorites = 0;
};

TEST_F(ToolbarFixture, EnteringTheViewerShowsTheToolbarThenItFadesOutAfterItsInterval)
{
    EXPECT_FALSE(stripShown());
    enter(ShowModeStartBrowser);
    EXPECT_TRUE(stripShown());
    EXPECT_FALSE(toolbar->viewNavToolbar()->isHidden());
    clock.advance(0.3 + 1.7);
    EXPECT_TRUE(stripShown());
    clock.advance(0.1 + 0.35);
    EXPECT_FALSE(stripShown());
    // The information line took its place; the toolbar showing again hides it.
    EXPECT_FALSE(info->isHidden());
    move(overBar());
    clock.advance(0.35);
    EXPECT_TRUE(stripShown());
    EXPECT_TRUE(info->isHidden());
}

TEST_F(ToolbarFixture, OverTheBarItStaysAndLeavingStartsOneCountdownThatMovesDoNotRestart)
{
    enter(ShowModeStartBrowser);
    move(overBar());
    clock.advance(10);
    EXPECT_TRUE(stripShown());
    move(QPointF(500, 100));
    clock.advance(1.0);
    move(QPointF(510, 110));   // a further move away keeps the first deadline
    clock.advance(0.8 + 0.35);
    EXPECT_FALSE(stripShown());
}

TEST_F(ToolbarFixture, WithTheBinHiddenOnlyTheBarAndTheBandAboveCount)
{
    enter(ShowModeStartBrowser);
    QWidget *strip = toolbar->viewNavToolbarContainer();
    const QPointF stripCorner = strip->mapTo(strip->window(), QPointF(2, 2));   // outside the centred bar
    bool needAutoHide = false;
    EXPECT_TRUE(toolbar->hitTestOnToolbar(stripCorner, &needAutoHide));
    EXPECT_FALSE(needAutoHide);
    config()->setPhotoBinVisible(false);
    EXPECT_FALSE(toolbar->hitTestOnToolbar(stripCorner, &needAutoHide));
    EXPECT_TRUE(needAutoHide);
    EXPECT_TRUE(toolbar->hitTestOnToolbar(overBar(), &needAutoHide));
}

TEST_F(ToolbarFixture, TheFavoritesViewKeepsTheSlideshowButtonAndTheBoxAndTheLineWaitsForTheViewer)
{
    enter(ShowModeStartBrowser);
    clock.advance(0.5);
    leaveFor(ShowModeFavorites);
    clock.advance(0.5);
    EXPECT_FALSE(stripShown());
    EXPECT_TRUE(info->isHidden());
    EXPECT_TRUE(toolbar->viewNavToolbar()->isHidden());
    EXPECT_TRUE(toolbar->btnFavorite()->isHidden());
    // The slideshow button and the favorites box (the way back) stay, the box at full opacity.
    EXPECT_FALSE(toolbar->btnPlay()->parentWidget()->isHidden());
    EXPECT_FALSE(toolbar->viewFavoriteBin()->isHidden());
    EXPECT_DOUBLE_EQ(toolbar->favoriteBinFadeShowProxy()->curAlphaValue(), 1.0);
    clock.advance(5);
    EXPECT_DOUBLE_EQ(toolbar->favoriteBinFadeShowProxy()->curAlphaValue(), 1.0) << "no fade while favorites show";

    // Back with the pointer away: the strip is hidden at once, the bar and heart come back, the play button fades out.
    enter(ShowModeFavorites);
    clock.advance(0.01);
    EXPECT_FALSE(stripShown());
    EXPECT_FALSE(toolbar->btnFavorite()->isHidden());
    clock.advance(0.5);
    EXPECT_FALSE(toolbar->viewNavToolbar()->isHidden());
    EXPECT_TRUE(toolbar->btnPlay()->parentWidget()->isHidden());
    EXPECT_FALSE(info->isHidden());
    // With favorites the box comes back with the viewer.
    favorites = 2;
    leaveFor(ShowModeFavorites);
    clock.advance(0.5);
    enter(ShowModeFavorites);
    clock.advance(0.5);
    EXPECT_FALSE(toolbar->viewFavoriteBin()->isHidden());
}

TEST_F(ToolbarFixture, TheModeChangeTableDecidesWhatEnteringTheViewerShows)
{
    // A fresh entry (none, start browser, explicitly opened files) fades the toolbar in;
    // coming back from another mode with the pointer away leaves it hidden.
    struct Case { qint64 from; bool shown; } cases[] = {
        {0, true}, {ShowModeStartBrowser, true}, {ShowModeOpenedFilesViewer, true},
        {ShowModeCrop, false}, {ShowModeThumbnailBrowser, false}, {ShowModeEdit, false}, {ShowModeSlideshow, false}};
    for (const Case &c : cases) {
        leaveFor(ShowModeCrop);
        clock.advance(0.5);
        ASSERT_FALSE(stripShown());
        enter(c.from);
        clock.advance(0.01);
        EXPECT_EQ(stripShown(), c.shown) << c.from;
        EXPECT_EQ(toolbar->viewHitTestNavToolbar()->isHidden(), false);
    }
    leaveFor(ShowModeCrop);
    EXPECT_TRUE(toolbar->viewHitTestNavToolbar()->isHidden());
    // The controller sees mouse moves only while the viewer shows.
    EXPECT_FALSE(h.main->equivalentResponders().contains(toolbar.get()));
    enter(ShowModeStartBrowser);
    EXPECT_TRUE(h.main->equivalentResponders().contains(toolbar.get()));
}

TEST_F(ToolbarFixture, CursorAutoHideFadesTheToolbarAtOnceOnlyInTheViewer)
{
    enter(ShowModeStartBrowser);
    move(overBar());
    clock.advance(0.5);
    toolbar->didAutoHideCursor();
    clock.advance(0.35);
    EXPECT_FALSE(stripShown());

    move(overBar());
    clock.advance(0.5);
    mode = ShowModeFavorites;   // not the viewer: ignored
    toolbar->didAutoHideCursor();
    clock.advance(0.35);
    EXPECT_TRUE(stripShown());
}

TEST_F(ToolbarFixture, TheHeartTipShowsOnceAcrossRunsAndKeepsTheToolbarUpUntilClosed)
{
    config()->setLoveTipsAlreadyShowed(false);
    enter(ShowModeStartBrowser);
    ASSERT_TRUE(toolbar->curLoveIntroTipsShowStatus());
    EXPECT_TRUE(config()->loveTipsAlreadyShowed());
    clock.advance(5);
    EXPECT_TRUE(stripShown());
    // Its close control: hidden, and the toolbar counts down again.
    toolbar->closeClickedOnLoveIntroTipsViewController(toolbar->loveIntroTipsViewController());
    EXPECT_FALSE(toolbar->curLoveIntroTipsShowStatus());
    clock.advance(2.5);
    EXPECT_FALSE(stripShown());
    // A later entry does not show it again.
    leaveFor(ShowModeCrop);
    enter(ShowModeStartBrowser);
    EXPECT_FALSE(toolbar->curLoveIntroTipsShowStatus());
}

TEST_F(ToolbarFixture, TheSandboxTipNeedsASandboxAndOkNeedsACurrentFile)
{
    if (NavToolbarController::sandboxed())
        GTEST_SKIP() << "runs sandboxed";
    toolbar->showSandboxAccessTips();
    EXPECT_EQ(toolbar->sandboxAccessTipsViewController(), nullptr);
    EXPECT_FALSE(toolbar->okWasClickedForSandboxAccessTipsViewController(nullptr));
}

TEST_F(ToolbarFixture, PhotoBinCountIsMeasuredOnceFromTheScreenAndTheItemPitch)
{
    EXPECT_EQ(toolbar->photoBinMaxVisibleItemCount(), 40);   // no bin yet
    FakeBin bin;
    toolbar->setPhotoBin(&bin);
    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    const qsizetype expected = qsizetype(screen / 70) + 2;
    EXPECT_EQ(toolbar->photoBinMaxVisibleItemCount(), expected);
    bin.width = 35;
    EXPECT_EQ(toolbar->photoBinMaxVisibleItemCount(), expected);
    EXPECT_EQ(toolbar->photoBinWholeVisibleItemCountOfCurPage(), 7);
    // The switch hides and shows it and keeps the choice.
    EXPECT_TRUE(bin.shown);
    toolbar->switchPhotoBin();
    EXPECT_FALSE(bin.shown);
    EXPECT_FALSE(config()->photoBinVisible());
    EXPECT_EQ(toolbar->btnPhotoBin()->state(), 1);
    toolbar->switchPhotoBin();
    EXPECT_TRUE(bin.shown);
    toolbar->setPhotoBin(nullptr);
}

TEST_F(ToolbarFixture, ButtonsFollowTheCommandTableAndTheBoxTheFavorites)
{
    enter(ShowModeStartBrowser);
    toolbar->updateUI(ToolbarUpdateAll);
    // No command allowed: nothing offers itself.
    for (QWidget *b : {static_cast<QWidget *>(toolbar->btnDelete()), static_cast<QWidget *>(toolbar->btnPrev()),
                       static_cast<QWidget *>(toolbar->btnNext()), static_cast<QWidget *>(toolbar->btnFavoriteBin()),
                       static_cast<QWidget *>(toolbar->btnThumbView()), static_cast<QWidget *>(toolbar->btnInfo())})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    allowed = {44, 45, 13};
    favorites = 3;
    QImage thumb(40, 20, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::red);
    toolbar->favorites().lastFavoriteThumb = [thumb](QImage *t, qint64 *a) {
        *t = thumb;
        *a = 90;
        return true;
    };
    toolbar->updateUI(ToolbarUpdateFileList | ToolbarUpdateFavoritesBox);
    EXPECT_TRUE(toolbar->btnPrev()->isEnabled());
    EXPECT_TRUE(toolbar->btnNext()->isEnabled());
    EXPECT_TRUE(toolbar->btnFavoriteBin()->isEnabled());
    EXPECT_EQ(toolbar->btnFavoriteBin()->photoCount(), 3);
    EXPECT_EQ(toolbar->btnFavoriteBin()->text(), QStringLiteral("3"));
    EXPECT_EQ(toolbar->btnFavoriteBin()->thumbAngle(), 90);
    // Tooltips of the two-state buttons follow their state.
    toolbar->btnFitIn()->setState(1);
    EXPECT_EQ(toolbar->btnFitIn()->toolTip(), toolbar->btnFitIn()->stateOnToolTips());
}

TEST(NavFileInfoView, TextsFromTheFileAreShownLiterally)
{
    NavFileInfoView view;
    view.resize(800, 24);
    const QVariantMap props{{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Make"), QStringLiteral("<b>x</b>")}}}};
    const ZBFileImgBaseInfoPtr info = ZBFileImgBaseInfo::create(
        ZBPathString(QStringLiteral("/p/<i>n<i>.jpg")), QStringLiteral("image/jpeg"), 0, std::nullopt, QSizeF(4, 3), 1,
        props);
    view.setFileImgBaseInfo(info, 0x1 | 0x10);
    EXPECT_EQ(view.txtFileName()->text(), QStringLiteral("<i>n<i>.jpg"));
    EXPECT_EQ(view.txtExifInfo()->text(), QStringLiteral(" | <b>x</b>"));
    EXPECT_EQ(view.txtFileName()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.txtExifInfo()->textFormat(), Qt::PlainText);
    // The field is as wide as the literal text (markup would leave one letter).
    const QFontMetricsF fm(view.txtExifInfo()->font());
    EXPECT_GE(view.txtExifInfo()->width(), int(fm.horizontalAdvance(QStringLiteral(" | <b>x</b>"))));
    // No file: both fields empty.
    view.setFileImgBaseInfo(nullptr, 0);
    EXPECT_TRUE(view.txtFileName()->text().isEmpty());
    EXPECT_TRUE(view.txtExifInfo()->text().isEmpty());
}

}

namespace {

TEST_F(ToolbarFixture, TheShareMenuOffersTheDesktopsTargetsAndHoldsTheToolbarWhileOpen)
{
    enter(ShowModeStartBrowser);
    // No target on this desktop: the button is disabled and hovering opens nothing.
    toolbar->updateUI(ToolbarUpdateAll);
    EXPECT_FALSE(toolbar->btnShareMore()->isEnabled());
    toolbar->buttonMouseEntered(toolbar->btnShareMore());
    clock.advance(1);
    EXPECT_EQ(toolbar->shareMenuViewController(), nullptr);

    // A loaded file, e-mail offered and allowed (its command 25): hovering opens the menu after its delay.
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2);
    h.controller->openFilePaths({ZBPathString(files[0])}, {files[0]}, false);
    h.controller->submitCacheOperation(true, false);
    ASSERT_TRUE(NavHarness::waitFor([&] {
        h.drain();
        return h.controller->curFileState() == 1;
    }));
    toolbar->setAvailableShareTypes([] { return QList<qint64>{33}; });
    allowed = {25};
    h.gate.canDoActionAnswer = [](int) { return true; };
    toolbar->updateUI(ToolbarUpdateAll);
    ASSERT_TRUE(toolbar->btnShareMore()->isEnabled());
    toolbar->buttonMouseEntered(toolbar->btnShareMore());
    ASSERT_NE(toolbar->shareMenuViewController(), nullptr);
    ZBPopMenuView *menu = toolbar->shareMenuViewController()->popMenuView();
    EXPECT_FALSE(menu->isShown());
    clock.advance(0.6);
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isShown());
    EXPECT_TRUE(toolbar->shareMenuShowing());
    EXPECT_EQ(toolbar->btnShareMore()->state(), 1);
    ASSERT_EQ(menu->viewItems().size(), 1);
    EXPECT_TRUE(toolbar->popMenuViewItemEnabled(menu, QVariant::fromValue(qint64(33)), {}));
    allowed.clear();
    EXPECT_FALSE(toolbar->popMenuViewItemEnabled(menu, QVariant::fromValue(qint64(33)), {}));
    allowed = {25};
    // While it is open the toolbar never fades.
    move(QPointF(500, 100));
    clock.advance(5);
    EXPECT_TRUE(stripShown());
    // A row: the menu closes at once and the viewer is asked to share; when
    // it refuses, the button follows what the viewer can do.
    h.gate.canDoActionAnswer = [](int t) { return t != 25; };
    allowed.clear();
    toolbar->popMenuViewItemClicked(menu, QVariant::fromValue(qint64(33)), {});
    clock.advance(0.5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isShown());
    EXPECT_EQ(toolbar->btnShareMore()->state(), 0);
    // Outside the viewer, and while the heart tip shows, hovering opens nothing.
    mode = ShowModeCrop;
    toolbar->buttonMouseEntered(toolbar->btnShareMore());
    clock.advance(1);
    EXPECT_FALSE(menu->isShown());
    h.gate.canDoActionAnswer = nullptr;
}

}
