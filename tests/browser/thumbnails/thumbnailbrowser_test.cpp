// The thumbnail browser on real temporary folders: a folder chosen while
// another is scanned shows only its own pictures; a folder that vanished
// shows an empty grid without a spinner; subfolders are included only when
// asked; files trashed or renamed anywhere leave or are re-keyed in the grid
// at once; pinch zoom, commands, slideshow start and pinning.
#include "browser/thumbnails/BrowserFileActions.h"
#include "browser/thumbnails/ThumbnailViewController.h"
#include "foundation/MainConfig.h"
#include "kit/ZBSpinningIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/Slideshow.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "support/FoundationTestFiles.h"
#include "support/NavTestSupport.h"
#include "kit/ZBButton.h"
#include "kit/ZBThumbZoomSlider.h"
#include "platform/Resources.h"

#include <QTest>
#include <QThread>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Keeps list order, so the comparisons below check sorting as well as membership without depending
// on the temporary folder's path.
QStringList names(const QList<ZBPathString> &paths)
{
    QStringList out;
    for (const ZBPathString &p : paths)
        out.append(QFileInfo(p.path()).fileName());
    return out;
}

// Members are destroyed in reverse order, so the controller, built on the harness's main window
// controller, goes before the harness does.
struct Browser {
    NavHarness h;
    std::unique_ptr<ThumbnailViewController> c;
    Browser()
    {
        // The configuration is shared by the whole process, so values left by an earlier test
        // would carry over. Both are set before the controller exists, because the exact lists
        // expected below depend on them.
        MainConfig *config = AppDelegate::sharedDelegate()->mainConfig();
        config->setViewPhotosInSubfolder(false);
        config->setSortByType(1);
        c = std::make_unique<ThumbnailViewController>(h.main.get());
    }
    // Returns the result of the wait, so callers assert on it before they read the list; false
    // means the scan was still running when the wait gave up.
    bool choose(const QString &folder)
    {
        c->setContainer(folder, FolderNodeTypePlace);
        return NavHarness::waitFor([&] { return !c->isScanning(); });
    }
};

}

TEST(ThumbnailBrowser, AFolderChosenMidScanShowsOnlyItsOwnPictures)
{
    QTemporaryDir a, b;
    navMakeJpegFolder(a.path(), 5);
    // Both folders start with an img_1.jpg. B's picture is copied to a name that A lacks and the
    // original is removed, so a picture leaking in from A can't pass for B's own.
    QFile::copy(navMakeJpegFolder(b.path(), 1).first(), b.filePath("only_b.jpg"));
    QFile::remove(b.filePath("img_1.jpg"));
    Browser w;

    // The scan of A stops at its first entry until released.
    std::mutex m;
    // The held scan uses these locals by reference, so it has to be released before the test
    // returns.
    std::condition_variable cv;
    bool release = false, reached = false;
    w.c->folderScan().setEntryHookForTesting([&](const QString &) {
        std::unique_lock lk(m);
        reached = true;
        cv.notify_all();
        // The predicate covers spurious wakeups and also a release set before the wait begins;
        // once it is true, later entries pass without stopping.
        cv.wait(lk, [&] { return release; });
    });
    w.c->setContainer(a.path(), FolderNodeTypePlace);
    {
        // Makes sure A is held inside its first entry, not merely requested, before B is chosen.
        // The hook blocks a different thread from this one, or this wait could never end.
        std::unique_lock lk(m);
        cv.wait(lk, [&] { return reached; });
    }
    EXPECT_TRUE(w.c->waitingIndicator()->isVisibleTo(w.c->view()));
    // Cleared before B is chosen, because B's scan would otherwise stop in the same hook while
    // release is still false. A is already inside its call and stays held.
    w.c->folderScan().setEntryHookForTesting({});
    ASSERT_TRUE(w.choose(b.path()));
    EXPECT_EQ(names(w.c->folderFilePaths()), QStringList{"only_b.jpg"});
    {
        std::lock_guard lk(m);
        release = true;
    }
    cv.notify_all();
    // A late result has no event to wait for, so the event loop simply runs for a while, giving A
    // time to finish and wrongly deliver its five pictures.
    QTest::qWait(200);
    EXPECT_EQ(names(w.c->folderFilePaths()), QStringList{"only_b.jpg"});
    EXPECT_EQ(w.c->viewThumbImageBrowser()->numberOfItems(), 1);
    EXPECT_FALSE(w.c->waitingIndicator()->isVisibleTo(w.c->view()));
}

TEST(ThumbnailBrowser, ClearingTheChoiceCancelsTheScanAndEmptiesTheGrid)
{
    QTemporaryDir a;
    navMakeJpegFolder(a.path(), 3);
    Browser w;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    w.c->folderScan().setEntryHookForTesting([&](const QString &) {
        std::unique_lock lk(m);
        // Unlike the test above, nothing waits for the scan to get here: the choice may be cleared
        // before or after the first entry, and the outcome must be the same.
        cv.wait(lk, [&] { return release; });
    });
    w.c->setContainer(a.path(), FolderNodeTypePlace);
    // Calls the handler directly with a notification that has no sender and no data, in place of a
    // real change in the tree.
    w.c->sourceSelectionChanged(Notification{"OSOutlineViewSelectionChanged", nullptr, {}, {}});
    {
        std::lock_guard lk(m);
        release = true;
    }
    cv.notify_all();
    QTest::qWait(200);
    EXPECT_TRUE(w.c->folderFilePaths().isEmpty());
    EXPECT_FALSE(w.c->isScanning());
    EXPECT_FALSE(w.c->waitingIndicator()->isVisibleTo(w.c->view()));
}

TEST(ThumbnailBrowser, AVanishedFolderShowsAnEmptyGridWithoutSpinner)
{
    QTemporaryDir root;
    const QString gone = root.filePath("gone");
    QDir().mkpath(gone);
    navMakeJpegFolder(gone, 2);
    Browser w;
    ASSERT_TRUE(w.choose(gone));
    EXPECT_EQ(w.c->folderFilePaths().size(), 2);
    QDir(gone).removeRecursively();
    // Choosing the same path again must scan it anew; keeping the earlier result would leave two
    // pictures in the grid.
    ASSERT_TRUE(w.choose(gone));
    EXPECT_TRUE(w.c->folderFilePaths().isEmpty());
    EXPECT_EQ(w.c->viewThumbImageBrowser()->numberOfItems(), 0);
    EXPECT_FALSE(w.c->waitingIndicator()->isVisibleTo(w.c->view()));
    // A path that is a file is no folder either.
    ASSERT_TRUE(w.choose(navMakeJpegFolder(root.path(), 1).first()));
    // The root folder does hold img_1.jpg by now, so an empty list also shows that the file's
    // parent wasn't scanned in its place.
    EXPECT_TRUE(w.c->folderFilePaths().isEmpty());
}

TEST(ThumbnailBrowser, SubfoldersOnlyWhenAskedSortedTogether)
{
    QTemporaryDir root;
    navMakeJpegFolder(root.path(), 2);
    QDir().mkpath(root.filePath("sub"));
    QDir().mkpath(root.filePath(".hidden"));
    // The number 15 tests the order: compared as text, img_15 would fall between img_1 and img_2,
    // and appending whole subfolders could not be told from sorting if it had a lower number.
    QFile::copy(root.filePath("img_1.jpg"), root.filePath("sub/img_15.jpg"));
    // If hidden folders were entered, this would show up as img_3.jpg between img_2.jpg and
    // img_15.jpg.
    QFile::copy(root.filePath("img_1.jpg"), root.filePath(".hidden/img_3.jpg"));
    // Opening for writing creates an empty file, which the scan must leave out because it is not a
    // picture.
    QFile(root.filePath("notes.txt")).open(QIODevice::WriteOnly);
    Browser w;
    ASSERT_TRUE(w.choose(root.path()));
    EXPECT_EQ(names(w.c->folderFilePaths()), (QStringList{"img_1.jpg", "img_2.jpg"}));
    AppDelegate::sharedDelegate()->mainConfig()->setViewPhotosInSubfolder(true);
    ASSERT_TRUE(w.choose(root.path()));
    EXPECT_EQ(names(w.c->folderFilePaths()), (QStringList{"img_1.jpg", "img_2.jpg", "img_15.jpg"}));
    // A group heading is never scanned and shows nothing.
    w.c->setContainer("Folders", FolderNodeTypeGroupHeading);
    EXPECT_TRUE(w.c->contents().isEmpty());
    AppDelegate::sharedDelegate()->mainConfig()->setViewPhotosInSubfolder(false);
}

TEST(ThumbnailBrowser, TrashedAndRenamedFilesLeaveOrAreRekeyedAtOnce)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 4);
    Browser w;
    ASSERT_TRUE(w.choose(dir.path()));
    const QString oldUid = *w.c->itemForPath(ZBPathString(files[0], false))->imageUID();

    // A swap: img_1 <-> img_2 keep their places and get new identifiers.
    QVariantMap swap{{files[0], QVariant::fromValue(ZBPathString(files[1], false))},
                     {files[1], QVariant::fromValue(ZBPathString(files[0], false))}};
    // Keys are old paths and values new ones. Both halves travel in one notification because,
    // applied one after the other, the first would leave two items with the same path. Nothing is
    // swapped on disk; the grid goes by the notification alone.
    NotificationCenter::defaultCenter().postNotification("filesBatchRenamed", nullptr, swap);
    EXPECT_EQ(names(w.c->folderFilePaths()), (QStringList{"img_2.jpg", "img_1.jpg", "img_3.jpg", "img_4.jpg"}));
    // A rename to a new name.
    const QString renamed = dir.filePath("holiday.jpg");
    QFile::rename(files[2], renamed);
    NotificationCenter::defaultCenter().postNotification(
        "filesBatchRenamed", nullptr, {{files[2], QVariant::fromValue(ZBPathString(renamed, false))}});
    // The renamed item stays third although its name would sort first: a rename re-keys in place
    // and does not sort again.
    EXPECT_EQ(names(w.c->folderFilePaths()), (QStringList{"img_2.jpg", "img_1.jpg", "holiday.jpg", "img_4.jpg"}));
    ASSERT_TRUE(w.c->itemForPath(ZBPathString(renamed, false)));
    EXPECT_FALSE(w.c->itemForPath(ZBPathString(files[2], false)));
    // The path of img_2 now belongs to the item that began as img_1, so this compares that item's
    // identifier with the one it had at the start.
    EXPECT_NE(*w.c->itemForPath(ZBPathString(files[1], false))->imageUID(), oldUid);

    // Deleted elsewhere (the viewer), then from the grid itself.
    NotificationCenter::defaultCenter().postNotification(
        "filesDeleted", nullptr, {{"filePathList", QVariant::fromValue(QList<ZBPathString>{ZBPathString(files[3], false)})}});
    // img_4.jpg is still on disk; the grid drops it because of the notification. The count is read
    // without running the event loop, so delivery has to be immediate.
    EXPECT_EQ(w.c->viewThumbImageBrowser()->numberOfItems(), 3);
    AppDelegate::sharedDelegate()->mainConfig()->setShowRemoveWarning(true);
    // Answers yes in place of the warning switched on just above. The hook is static, so it is
    // cleared after the command, or it would go on answering in later tests.
    BrowserFileActions::setConfirmHookForTesting([] { return true; });
    // Index 2 is holiday.jpg, so the command has to act on the path given by the rename, not on
    // the one found by the scan.
    w.c->viewThumbImageBrowser()->setSelectionIndexes({2});
    ASSERT_TRUE(w.c->canDoAction(MainActionTypeMoveToTrash));
    w.c->performMainAction(MainActionTypeMoveToTrash);
    BrowserFileActions::setConfirmHookForTesting({});
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_EQ(names(w.c->folderFilePaths()), (QStringList{"img_2.jpg", "img_1.jpg"}));
    // Index 2 no longer exists in a grid of two, so a selection left behind would point past the
    // end.
    EXPECT_TRUE(w.c->viewThumbImageBrowser()->selectionIndexes().isEmpty());
}

TEST(ThumbnailBrowser, PathsAreExactAndAModifiedFileGetsANewIdentifier)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 1);
    QFile::copy(files[0], dir.filePath("IMG_1.jpg"));
    Browser w;
    ASSERT_TRUE(w.choose(dir.path()));
    EXPECT_EQ(w.c->folderFilePaths().size(), 2);   // two files differing in case
    // The item is held across the notification, so the check further down shows that this same
    // object changes its identifier and is not replaced by a new one.
    ThumbImageBrowserItemPtr item = w.c->itemForPath(ZBPathString(files[0], false));
    ASSERT_TRUE(item);
    const QString before = *item->imageUID();
    const QString other = *w.c->itemForPath(ZBPathString(dir.filePath("IMG_1.jpg"), false))->imageUID();
    // Only the modification time changes; path and contents stay as they were.
    filetest::setMtime(files[0], 1700000000, 5);
    NotificationCenter::defaultCenter().postNotification("fileModified", nullptr, {{"filePath", files[0]}});
    EXPECT_NE(*item->imageUID(), before);
    // A lookup that ignored case could have re-keyed this file instead of, or along with, the
    // modified one.
    EXPECT_EQ(*w.c->itemForPath(ZBPathString(dir.filePath("IMG_1.jpg"), false))->imageUID(), other);
}

TEST(ThumbnailBrowser, PinchZoomCompoundsOnTheStoredValueWithinItsRange)
{
    Browser w;
    MainConfig *config = AppDelegate::sharedDelegate()->mainConfig();
    // The stored value is multiplied by 1 + magnification, then limited: 0.5 * 1.5 = 0.75, where
    // adding would give 1.0; 0.9 * 1.5 = 1.35 is cut to 1.0; 0.45 * 0.5 = 0.225 is raised to 0.4.
    struct Case {
        double stored, magnification, expected;
    } cases[] = {{0.5, 0.5, 0.75}, {0.9, 0.5, 1.0}, {0.45, -0.5, 0.4}};
    for (const Case &c : cases) {
        // Written to the configuration only. In the last case the grid still stands at 1.0 from
        // the case before, so the pinch must start from the stored 0.45.
        config->setBrowserThumbZoomValue(c.stored);
        Event pinch = Event::keyEvent(Event::Magnify, 0, QString());
        pinch.setMagnification(c.magnification);
        EXPECT_TRUE(w.c->performMagnifyEquivalent(pinch));
        EXPECT_DOUBLE_EQ(config->browserThumbZoomValue(), c.expected);
        EXPECT_NEAR(w.c->viewThumbImageBrowser()->zoomValue(), c.expected, 1e-6);
        // The slider counts in thousandths, so 0.75 stands at 750. Rounding avoids losing a step
        // where the product falls just below a whole number.
        EXPECT_EQ(w.c->slideZoomThumb()->value(), int(std::lround(c.expected * 1000)));
    }
    w.c->zoomSliderDidChange(600);
    EXPECT_DOUBLE_EQ(config->browserThumbZoomValue(), 0.6);
}

TEST(ThumbnailBrowser, CommandsFollowTheSelectionAndTheContents)
{
    QTemporaryDir dir, empty;
    navMakeJpegFolder(dir.path(), 8);
    Browser w;
    ASSERT_TRUE(w.choose(empty.path()));
    for (MainActionType t : {MainActionTypeRevealInFinder, MainActionTypeCopy, MainActionTypeMoveToTrash,
                             MainActionTypeSlideshow, MainActionTypeSaveAs, MainActionTypeThumbView})
        EXPECT_FALSE(w.c->canDoAction(t)) << t;
    for (MainActionType t : {MainActionTypeSelectAll, MainActionTypeSortByName, MainActionTypeSortDescending})
        EXPECT_TRUE(w.c->canDoAction(t)) << t;   // also for an empty folder

    ASSERT_TRUE(w.choose(dir.path()));
    EXPECT_TRUE(w.c->canDoAction(MainActionTypeSlideshow));
    w.c->viewThumbImageBrowser()->setSelectionIndexes({6, 2});
    EXPECT_TRUE(w.c->canDoAction(MainActionTypeCopy));
    // The indexes were given as 6, 2, but the paths come back in grid order.
    EXPECT_EQ(names(w.c->selectedThumbFilePaths()), (QStringList{"img_3.jpg", "img_7.jpg"}));
    const std::unique_ptr<QMimeData> mime = BrowserFileActions::mimeDataForFiles(w.c->selectedThumbFilePaths());
    EXPECT_EQ(mime->urls().size(), 2);
    EXPECT_FALSE(mime->hasImage());

    // The slideshow starts at the lowest selected picture, else at the first, and wraps.
    Slideshow &show = Slideshow::sharedSlideshow();
    show.setShowsWindow(false);
    w.c->playSlideshow();
    EXPECT_EQ(show.indexOfCurrentSlideshowItem(), 2);
    EXPECT_TRUE(show.wrapAround());
    EXPECT_EQ(w.c->nameOfSlideshowItemAtIndex(7), "img_8.jpg");
    // The slideshow is shared, so it is stopped before the next start and again at the end.
    show.stopSlideshow();
    w.c->viewThumbImageBrowser()->setSelectionIndexes({});
    w.c->playSlideshow();
    EXPECT_EQ(show.indexOfCurrentSlideshowItem(), 0);
    show.stopSlideshow();

    // The grid validates Copy and Select All itself, with its titles.
    QString title;
    bool handled = false;
    // Nothing is selected any more, so Copy is disabled. The return value is that answer, while
    // handled tells separately that the command was claimed; without it, false could be taken for
    // "not mine".
    EXPECT_FALSE(w.c->imageBrowserViewValidateMenuItem(w.c->viewThumbImageBrowser(), "copy:", &title, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(title, Resources::string("IDS_MENU_Copy"));
}

TEST(ThumbnailBrowser, PinningIsExactAndUnpinningOnlyTakesPinnedFolders)
{
    QTemporaryDir dir;
    Browser w;
    MainConfig *config = AppDelegate::sharedDelegate()->mainConfig();
    config->setFavoriteFolders({});
    RQMediaOutlineView *tree = w.c->sourceTreeView();
    // Adding a folder also chooses its node, so the tree is waited for first.
    ASSERT_TRUE(NavHarness::waitFor([&] { return tree->isBuilt(); }));
    w.c->addFolder(dir.path());
    w.c->addFolder(dir.path());
    EXPECT_EQ(config->favoriteFolders(), QStringList{dir.path()});
    // For a folder /tmp/ab this gives /tmp/ab/../AB, which differs from the pinned path in its
    // text as well as in case.
    const QString upper = dir.path() + "/../" + QFileInfo(dir.path()).fileName().toUpper();
    w.c->addFolder(upper);   // another spelling is another folder on this system
    EXPECT_EQ(config->favoriteFolders().size(), 2);
    // The new node is chosen: a pinned folder, so it can be unpinned.
    ASSERT_TRUE(NavHarness::waitFor([&] { return !w.c->isScanning(); }));
    EXPECT_EQ(w.c->containerType(), FolderNodeTypePinned);
    EXPECT_TRUE(w.c->btnRemoveFolder()->isEnabled());
    w.c->removeButtonClicked();
    EXPECT_EQ(config->favoriteFolders(), QStringList{dir.path()});
    // Pictures, the first place, is chosen now: unpinning does nothing.
    EXPECT_EQ(w.c->containerType(), FolderNodeTypePlace);
    EXPECT_FALSE(w.c->btnRemoveFolder()->isEnabled());
    // Calls the handler directly, past the disabled button, so the handler itself has to refuse;
    // otherwise the remaining pinned folder would be lost.
    w.c->removeButtonClicked();
    EXPECT_EQ(config->favoriteFolders(), QStringList{dir.path()});
    config->setFavoriteFolders({});
}

TEST(ThumbnailFolderScan, AnAnswerAlreadyOnItsWayIsDroppedOnceAnotherScanStarted)
{
    QTemporaryDir a, b;
    navMakeJpegFolder(a.path(), 3);
    navMakeJpegFolder(b.path(), 1);
    NavHarness h;
    ThumbnailScanSettings settings;
    settings.extensions = AppDelegate::sharedDelegate()->allowedFileExtensions();
    settings.types = AppDelegate::sharedDelegate()->allowedFileTypes();
    ThumbnailFolderScan scan;
    // The counts tell the folders apart: 3 can only come from A and 1 only from B.
    QList<qsizetype> delivered;
    scan.start(a.path(), settings, [&](const ThumbnailFolderScan::Result &r) { delivered.append(r->count()); });
    // A finishes and hands its list to the main thread, which has not run it yet.
    for (int i = 0; i < 500 && scan.isRunning(); ++i)
        QThread::msleep(5);
    // The loop above sleeps, for at most 500 * 5 ms, and doesn't run the event loop: that would
    // deliver A's list at once and leave nothing on its way when B starts.
    ASSERT_FALSE(scan.isRunning());
    scan.start(b.path(), settings, [&](const ThumbnailFolderScan::Result &r) { delivered.append(r->count()); });
    ASSERT_TRUE(NavHarness::waitFor([&] { return !delivered.isEmpty(); }));
    // Leaves time for a second delivery after the first; if A's list were not dropped, the result
    // would hold a 3 as well.
    QTest::qWait(50);
    EXPECT_EQ(delivered, QList<qsizetype>{1});
}
