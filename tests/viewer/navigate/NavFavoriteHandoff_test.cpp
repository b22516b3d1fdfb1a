// The viewer's hand-offs: the favorite toggle (behind the unsaved-turn gate,
// with its fly animation), batch rename / resize / convert through the sheet
// hooks, and file drags that carry the file's URL only and that our own
// window refuses. Also the animation's arithmetic.
#include "browser/favorites/FavoriteViewController.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/NotificationCenter.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWndContentView.h"
#include "support/FakeClock.h"
#include "support/FakeNavBatchSheets.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavFavorAnimation.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/NavigateController.h"

#include <QDrag>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ZBPathString P(const QString &s) { return ZBPathString(s); }

class NavHandoffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainWndController::setModeControllerFactory(ShowModeFavorites, [](NavHost *main) {
            return std::make_unique<FavoriteViewController>(main);
        });
        files = navMakeJpegFolder(dir.path(), 4);
        QList<ZBPathString> paths;
        for (const QString &f : files)
            paths << P(f);
        nav().openFilePaths(paths, files, false);
        NavToolbarHooks &pending = nav().toolbarHooks();
        pending.beginAniFavorFile = [this](bool adding) { events << (adding ? "begin add" : "begin remove"); };
        pending.endAniFavorFile = [this](bool adding) { events << (adding ? "end add" : "end remove"); };
        pending.updateFavPhotoBoxUI = [this] { events << "box"; };
    }
    void TearDown() override { MainWndController::setModeControllerFactory(ShowModeFavorites, nullptr); }
    NavigateController &nav() { return *h.controller; }
    NavFavoriteFiles *favorites() { return nav().favoriteFiles(); }
    // The current file's small thumbnail is there: the toggle is allowed.
    void makeCurrentReady()
    {
        const ZBPathString path = *nav().curFilePath();
        const ZBFileImgBaseInfoPtr header =
            PublicObject::getPublicObject()->photoLoader()->loadImgBaseInfo(path, nullptr);
        QImage image(8, 6, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::red);
        auto info = nav().acquireFileInfoByPath(path);
        info->setImgBaseInfo(header);
        info->setImage(std::make_shared<ZBImage>(image, header), false, 8, 0);
    }

    FakeClock clock;
    QTemporaryDir dir;
    NavHarness h;
    QStringList files;
    QStringList events;
};

} // namespace

TEST_F(NavHandoffTest, TheToggleAddsAndRemovesTheCurrentFileAroundItsAnimation)
{
    ASSERT_NE(favorites(), nullptr);
    EXPECT_FALSE(nav().canDoAction(11)) << "not before the thumbnail is there";
    makeCurrentReady();
    ASSERT_TRUE(nav().canDoAction(11));

    nav().favorCurFile();
    EXPECT_TRUE(favorites()->isFavoriteFile(P(files[0])));
    EXPECT_TRUE(nav().favorFileAnimationRunning());
    EXPECT_EQ(events, QStringList{"begin add"});
    clock.advance(0.35);
    EXPECT_FALSE(nav().favorFileAnimationRunning());
    EXPECT_EQ(events, (QStringList{"begin add", "box", "end add"}));

    // Twice quickly: the first animation ends (its end block runs) before the second begins.
    // (A removal refreshes the favorites box twice: the collection does, and the end block.)
    events.clear();
    nav().favorCurFile();
    EXPECT_FALSE(favorites()->isFavoriteFile(P(files[0])));
    h.gate.saveGate = [](bool, bool, std::function<void(int)> done) { done(0); };
    nav().favorCurFile();
    EXPECT_EQ(events, (QStringList{"begin remove", "box", "box", "end remove", "begin add"})) << events.join(",").toStdString();
    clock.advance(0.35);
    EXPECT_TRUE(favorites()->isFavoriteFile(P(files[0])));
    EXPECT_TRUE(nav().canDoAction(11)) << "a favorite can always be removed";

    // Another file becoming current stops a running animation at once.
    events.clear();
    nav().favorCurFile();
    nav().doNavCurFileToIndex(2, false, nullptr);
    EXPECT_FALSE(nav().favorFileAnimationRunning());
    EXPECT_EQ(events, (QStringList{"begin remove", "box", "box", "end remove"})) << events.join(",").toStdString();
}

TEST_F(NavHandoffTest, AddingPassesTheUnsavedTurnGateFirst)
{
    makeCurrentReady();
    struct Row {
        int result;
        bool added;          // in the end
        bool afterDelay;     // only 0.05 s later
        bool turnDropped;
    } rows[] = {
        {1, true, true, false},    // saved over the file
        {2, true, true, true},     // saving failed: the turn is dropped
        {3, false, false, false},  // cancelled
        {4, true, true, true},     // "continue" without saving
        {5, true, false, false},   // saved as another file
        {6, false, false, false},
        {7, false, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.result);
        if (favorites()->isFavoriteFile(P(files[0])))
            favorites()->removeFavoriteFile(P(files[0]));
        h.view.calls.clear();
        h.gate.saveGate = [&r](bool navToSavedFile, bool, std::function<void(int)> done) {
            EXPECT_TRUE(navToSavedFile);
            done(r.result);
        };
        nav().favorCurFile();
        EXPECT_EQ(favorites()->isFavoriteFile(P(files[0])), r.added && !r.afterDelay);
        clock.advance(0.06);
        EXPECT_EQ(favorites()->isFavoriteFile(P(files[0])), r.added);
        EXPECT_EQ(h.view.calls.contains("resetRotateAngle"), r.turnDropped);
        clock.advance(0.3);
    }
}

TEST_F(NavHandoffTest, TheToggleDoesNothingWhileAutoRepeatNavigationRuns)
{
    makeCurrentReady();
    nav().beginAutoNav(true);
    ASSERT_TRUE(nav().autoNavTimerRunning());
    nav().favorCurFile();
    EXPECT_FALSE(favorites()->isFavoriteFile(*nav().curFilePath()));
    nav().endAutoNav();
}

TEST_F(NavHandoffTest, BatchCommandsHandTheListToTheSheetsAndPassOnTheRenames)
{
    // Resize: after the gate, on the next turn, one record per listed file with the cached header.
    makeCurrentReady();
    QList<bool> kinds;
    QList<std::shared_ptr<ZBFileInfo>> records;
    FakeNavBatchSheets sheets;
    nav().setBatchSheets(&sheets);
    sheets.resizeOrConvert =
        [&](bool resize, QWidget *, const QList<std::shared_ptr<ZBFileInfo>> &list, std::function<void()> done) {
            kinds << resize;
            records = list;
            done();
        };
    nav().doBatchResize();
    EXPECT_TRUE(kinds.isEmpty());
    clock.advance(0.01);
    ASSERT_EQ(kinds, QList<bool>{true});
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0]->filePath(), P(files[0]));
    EXPECT_NE(records[0]->imgBaseInfo(), nullptr) << "the viewer's cached header";
    h.gate.saveGate = [](bool, bool, std::function<void(int)> done) { done(3); };
    nav().doBatchConvert();
    clock.advance(0.01);
    EXPECT_EQ(kinds, QList<bool>{true}) << "a cancelled save ends the command";

    int renameSheets = 0;
    QList<ZBPathString> handed;
    std::function<void(const ZBPathRenameMap &)> finishRename;
    sheets.rename = [&](QWidget *, const QList<ZBPathString> &list,
                        std::function<void(const ZBPathRenameMap &)> complete) {
        ++renameSheets;
        handed = list;
        finishRename = complete;
    };
    QVariantMap posted;
    int renamedPosts = 0;
    NotificationCenter::defaultCenter().addObserver(this, "filesBatchRenamed", nullptr, [&](const Notification &n) {
        ++renamedPosts;
        posted = n.userInfo;
    });
    nav().batchRenameFiles({});
    EXPECT_EQ(renameSheets, 0) << "no sheet for an empty list";
    nav().doBatchRename();
    ASSERT_EQ(renameSheets, 1);
    EXPECT_EQ(handed.size(), 4);
    finishRename({});
    EXPECT_EQ(renamedPosts, 0) << "nothing renamed, nothing posted";
    nav().doBatchRename();
    const QString renamedTo = dir.filePath("holiday_1.jpg");
    finishRename({{P(files[0]), P(renamedTo)}});
    EXPECT_EQ(renamedPosts, 1);
    EXPECT_EQ(posted.value(files[0]).value<ZBPathString>(), P(renamedTo));
    NotificationCenter::defaultCenter().removeObserver(this);
    nav().setBatchSheets(nullptr);
}

TEST_F(NavHandoffTest, AFileDragCarriesOnlyTheFilesUrlAndOurWindowRefusesIt)
{
    QWidget source;
    // Index 3 has no record in the viewer's cache: the file still comes from the list.
    ASSERT_EQ(nav().fileInfoByPath(P(files[3])), nullptr);
    std::unique_ptr<QDrag> drag(nav().fileDragForIndex(&source, 3));
    ASSERT_TRUE(drag);
    const QMimeData *mime = drag->mimeData();
    EXPECT_EQ(mime->formats(), QStringList{"text/uri-list"});
    EXPECT_EQ(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(files[3])});
    EXPECT_FALSE(drag->pixmap().isNull()) << "the file's icon stands in for a thumbnail";
    EXPECT_EQ(nav().fileDragForIndex(&source, 4), nullptr) << "no drag with no file";
    EXPECT_FALSE(nav().beginDraggingSessionInView(&source, nullptr, 9));

    // Our own window refuses the file; from another program it would be opened.
    ZBMainWndContentView content;
    ZBMainWndContentView::DraggingInfo info;
    for (const QUrl &url : mime->urls())
        info.fileNames << url.toLocalFile();
    info.hasFileNames = true;
    info.fromThisApplication = true;
    EXPECT_EQ(content.draggingEntered(info), Qt::IgnoreAction);
    info.fromThisApplication = false;
    EXPECT_EQ(content.draggingEntered(info), Qt::CopyAction);
}

TEST(NavFavorAnimation, SizesAndFramesOfBothFlights)
{
    // The end size covers the box with the visible part's aspect.
    struct SizeRow {
        QRectF box, visible;
        QSizeF size;
    } sizes[] = {
        {{700, 800, 40, 40}, {0, 0, 800, 400}, {80, 40}},
        {{700, 800, 40, 40}, {0, 0, 300, 600}, {40, 80}},
        {{}, {0, 0, 800, 400}, {0, 0}},   // no box: shrinks to nothing
        {{700, 800, 40, 40}, {}, {0, 0}},
    };
    for (const SizeRow &r : sizes)
        EXPECT_EQ(NavFavorAnimation::addingEndSize(r.box, r.visible), r.size);

    const QRectF v(100, 100, 400, 300), b(700, 800, 40, 40);
    const QSizeF s1 = NavFavorAnimation::addingEndSize(b, v);
    const NavFavorFrame start = NavFavorAnimation::addingFrame(0, v, b, s1);
    EXPECT_NEAR(start.imageRect.width(), s1.width() + 0.95 * (400 / 0.9 - s1.width()), 1e-9);
    EXPECT_EQ(start.imageRect.center(), v.center());
    EXPECT_DOUBLE_EQ(start.alpha, 1);
    const NavFavorFrame end = NavFavorAnimation::addingFrame(0.3, v, b, s1);
    EXPECT_NEAR(end.imageRect.width(), s1.width(), 1e-9);
    EXPECT_NEAR(end.imageRect.center().x(), b.center().x(), 1e-9);
    EXPECT_NEAR(end.imageRect.center().y(), b.center().y(), 1e-9);
    EXPECT_NEAR(end.alpha, 0.1, 1e-12);

    // Removal: from covering the box to covering 200 x 200, 200 points above it.
    QSizeF s0, e;
    NavFavorAnimation::removalSizes(QSizeF(160, 120), b, &s0, &e);
    EXPECT_EQ(s0, QSizeF(40 * 160.0 / 120, 40));
    EXPECT_EQ(e, QSizeF(200 * 160.0 / 120, 200));
    NavFavorAnimation::removalSizes(QSizeF(0, 0), b, &s0, &e);
    EXPECT_EQ(s0, QSizeF(0, 0));
    EXPECT_EQ(e, QSizeF(0, 0));
    const NavFavorFrame up = NavFavorAnimation::removalFrame(0.3, b, QSizeF(40, 30), QSizeF(200, 150));
    EXPECT_EQ(up.imageRect.center(), b.center() - QPointF(0, 200));
    EXPECT_NEAR(up.alpha, 0.1, 1e-12);

    // Only a visible part more than 1.25 times as wide as its fit into 400 x 400 is scaled down.
    QSizeF fitted;
    EXPECT_FALSE(NavFavorAnimation::needsReduce(QSizeF(500, 250), &fitted));   // fit 400: exactly 1.25
    EXPECT_TRUE(NavFavorAnimation::needsReduce(QSizeF(501, 250), &fitted));
    EXPECT_FALSE(NavFavorAnimation::needsReduce(QSizeF(300, 200), &fitted));   // never enlarged
}
