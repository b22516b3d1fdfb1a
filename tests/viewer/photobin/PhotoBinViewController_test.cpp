// The bin's controller over a real viewer controller: what each cell shows
// (loading, bad, thumbnail), which notifications change the cache and which
// do not, favorite marks following the collection, clicks and double clicks
// turned into viewer commands, and the bin's place in its container.
#include "browser/favorites/FavoriteViewController.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/NotificationCenter.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/photobin/PhotoBinItemView.h"
#include "viewer/photobin/PhotoBinScrollView.h"
#include "viewer/photobin/PhotoBinViewController.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ZBPathString P(const QString &s) { return ZBPathString(s); }

// Each test gets six JPEG files opened in a viewer controller and a bin shown in a 600 x 80
// container. The helpers then play the loader's part by posting notifications, and read back
// either the bin's cell or its cache map.
class PhotoBinControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is set through a static call, so it outlives the fixture; TearDown puts it
        // back to null for the tests that follow.
        MainWndController::setModeControllerFactory(ShowModeFavorites, [](NavHost *main) {
            return std::make_unique<FavoriteViewController>(main);
        });
        files = navMakeJpegFolder(dir.path(), 6);
        QList<ZBPathString> paths;
        for (const QString &f : files)
            paths << P(f);
        h.controller->openFilePaths(paths, files, false);
        // The bin is built after the files are opened and keeps working on the viewer through the
        // raw pointer, so it must go before the harness does.
        bin = std::make_unique<PhotoBinViewController>(h.controller.get());
        container.resize(600, 80);
        bin->show(true, &container);
    }
    void TearDown() override
    {
        bin.reset();
        MainWndController::setModeControllerFactory(ShowModeFavorites, nullptr);
    }

    // May be null: the bin gives no item for a file the viewer has no record of.
    PhotoBinItemDataPtr item(int i) { return bin->itemAtIndex(bin->photoBinView(), quint64(i)); }
    // A plain 8 x 6 picture, so one pixel is enough to tell which image a cell shows. The header
    // comes from the real file i.
    ZBImagePtr image(int i, QColor color)
    {
        QImage q(8, 6, QImage::Format_RGBA8888_Premultiplied);
        q.fill(color);
        return std::make_shared<ZBImage>(q, PublicObject::getPublicObject()->photoLoader()->loadImgBaseInfo(P(files[i]), nullptr));
    }
    void post(const QString &name, const QVariantMap &info)
    {
        NotificationCenter::defaultCenter().postNotification(name, h.controller.get(), info);
    }
    // In these tests result 0 is success, -1 a failure and -2 a cancelled load. Without an image
    // the key is left out altogether instead of carrying a null pointer.
    void load(int i, int type, int result, const ZBImagePtr &img)
    {
        QVariantMap info{{"filePath", QVariant::fromValue(P(files[i]))}, {"ImageScaleType", type}, {"result", result}};
        if (img)
            info.insert("image", QVariant::fromValue(img));
        post("didLoadImage", info);
    }
    // Returns 0 for no item or no image. The opaque test colours carry alpha 255, so none of them
    // can be mistaken for it.
    QRgb shown(int i)
    {
        const PhotoBinItemDataPtr d = item(i);
        return d && !d->image.isNull() ? d->image.pixel(0, 0) : 0;
    }
    // Looks only at the bin's own map; a cell can show a picture while this is false.
    bool cached(int i) const { return bin->photoBinItemDatas().contains(P(files[i])); }

    QTemporaryDir dir;
    NavHarness h;
    QStringList files;
    QWidget container;
    std::unique_ptr<PhotoBinViewController> bin;
};

} // namespace

TEST_F(PhotoBinControllerTest, TheBinSitsInItsContainerAndCountsTheViewersFiles)
{
    EXPECT_EQ(bin->view()->geometry(), QRect(1, 0, 598, PhotoBinViewController::kViewHeight));
    EXPECT_EQ(bin->numberOfItems(bin->photoBinView()), 6u);
    EXPECT_EQ(bin->photoBinItemWidth(), 70.0);
    // With an end item centred, half of the 598 points remain beyond its middle, 299. The fourth
    // neighbour is centred at 4 x 70 = 280 and still shows; the fifth, at 350, starts past the
    // edge. That makes five of the six files.
    EXPECT_EQ(bin->photoBinView()->visibleItemRange().length, 5u);
    bin->show(false, nullptr);
    // Hiding takes the view out of the container, so the container no longer owns it as a child.
    EXPECT_EQ(bin->view()->parentWidget(), nullptr);
}

TEST_F(PhotoBinControllerTest, CellsShowLoadingBadOrTheThumbnailAsTheNotificationsSay)
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    // No viewer record yet: an empty field, asked again next time.
    EXPECT_EQ(item(1), nullptr);
    // Creates the viewer records the bin looks up; until then the item stays null.
    for (const QString &f : files)
        h.controller->acquireFileInfoByPath(P(f));
    // A record without a thumbnail: the loading picture, nothing cached.
    ASSERT_TRUE(item(1));
    // Equal cache keys mean both images share the same data, so this proves the default picture
    // itself is shown, not merely one that looks like it.
    EXPECT_EQ(item(1)->image.cacheKey(), app->defaultImage(1).cacheKey());
    EXPECT_FALSE(cached(1));

    // The steps run in order on file 1, and each starts from the state the one before it left, so
    // they can't be reordered.
    struct Step {
        const char *what;
        std::function<void()> act;
        // With badPicture false, 0 means that nothing may have been cached.
        QRgb expected;   // 0: the bad picture
        bool badPicture;
    };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    std::vector<Step> steps = {
        {"another scale type", [&] { load(1, 9, 0, image(1, red)); }, 0, false},
        {"a cancelled load", [&] { load(1, 8, -2, nullptr); }, 0, false},
        {"a failed load: bad", [&] { load(1, 8, -1, nullptr); }, 0, true},
        {"a provisional one after the failure", [&] { load(1, 8, 0, image(1, red)); }, 0, true},
        {"a formal one replaces it", [&] { post("didUpdateSmallThumb", {{"filePath", QVariant::fromValue(P(files[1]))}, {"image", QVariant::fromValue(image(1, green))}}); }, green, false},
        {"a provisional one never replaces", [&] { load(1, 8, 0, image(1, blue)); }, green, false},
        {"a file outside the list", [&] { load(1, 8, 0, nullptr); post("didUpdateSmallThumb", {{"filePath", QVariant::fromValue(P(dir.filePath("x.jpg")))}, {"image", QVariant::fromValue(image(1, red))}}); }, green, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Tested first, because a bad step also has 0 as its expected colour.
        if (s.badPicture) {
            EXPECT_EQ(item(1)->image.cacheKey(), app->defaultImage(2).cacheKey());
        } else if (s.expected) {
            EXPECT_EQ(shown(1), s.expected);
        } else {
            EXPECT_FALSE(cached(1));
        }
    }

    // A modification drops the entry; the cell falls back to the viewer's cache.
    post("fileModified", {{"filePath", QVariant::fromValue(P(files[1]))}});
    // Only the old green is ruled out, since the cell now depends on what the viewer holds for the
    // file.
    EXPECT_NE(shown(1), green);

    // A batch rename moves the cached thumbnails to the new names (a swap here).
    post("didUpdateSmallThumb", {{"filePath", QVariant::fromValue(P(files[2]))}, {"image", QVariant::fromValue(image(2, blue))}});
    post("didUpdateSmallThumb", {{"filePath", QVariant::fromValue(P(files[3]))}, {"image", QVariant::fromValue(image(3, red))}});
    // (Handed to the bin alone: the viewer answers the real notification with a new list.)
    Notification renamed;
    // Keys are the old names as plain strings, values the new paths. In a swap each new name is
    // also an old one, so moving entries one by one in place would overwrite a thumbnail before it
    // was moved.
    renamed.userInfo = {{files[2], QVariant::fromValue(P(files[3]))}, {files[3], QVariant::fromValue(P(files[2]))}};
    bin->didFilesBatchRenamed(renamed);
    // value() gives a null pointer for a missing key, so both entries are asserted before they are
    // dereferenced.
    ASSERT_TRUE(bin->photoBinItemDatas().value(P(files[3])));
    ASSERT_TRUE(bin->photoBinItemDatas().value(P(files[2])));
    EXPECT_EQ(bin->photoBinItemDatas().value(P(files[3]))->image.pixel(0, 0), blue);
    EXPECT_EQ(bin->photoBinItemDatas().value(P(files[2]))->image.pixel(0, 0), red);
}

TEST_F(PhotoBinControllerTest, FavoriteMarksFollowTheCollectionWhetherOrNotTheFileIsCurrent)
{
    NavFavoriteFiles *favorites = h.controller->favoriteFiles();
    ASSERT_NE(favorites, nullptr);
    PhotoBinView *strip = bin->photoBinView();
    ASSERT_NE(strip->itemViewAtIndex(2), nullptr);
    EXPECT_FALSE(strip->itemViewAtIndex(2)->loved());
    // Nothing is posted by hand here: the change to the collection alone must reach the cell.
    favorites->addFovoriteFile(P(files[2]), nullptr, QImage());
    EXPECT_TRUE(strip->itemViewAtIndex(2)->loved());
    favorites->addFovoriteFile(P(files[0]), nullptr, QImage());
    EXPECT_TRUE(strip->itemViewAtIndex(0)->loved());
    favorites->removeFavoriteFile(P(files[2]));
    EXPECT_FALSE(strip->itemViewAtIndex(2)->loved());
    // Removing one favorite must leave the other's mark alone.
    EXPECT_TRUE(strip->itemViewAtIndex(0)->loved());
}

TEST_F(PhotoBinControllerTest, ClicksNavigateTheViewerAndADoubleClickFitsTheImage)
{
    PhotoBinView *strip = bin->photoBinView();
    // Starts as true, so the first check also proves that the callback was called.
    bool notMoved = true;
    bin->cellWasClickedAtIndex(strip, 0, [&](bool v) { notMoved = v; });
    EXPECT_FALSE(notMoved);
    EXPECT_EQ(h.controller->curFileIndex(), 0u);

    bin->cellWasClickedAtIndex(strip, 3, [&](bool v) { notMoved = v; });
    EXPECT_FALSE(notMoved);
    EXPECT_EQ(h.controller->curFileIndex(), 3u);
    EXPECT_EQ(strip->curItemIndex(), 3u) << "the current-file notification moved the strip";

    // A refused move (the unsaved-turn gate says cancelled) reports it to the strip.
    h.gate.saveGate = [](bool, bool, std::function<void(int)> done) { done(7); };
    bin->cellWasClickedAtIndex(strip, 5, [&](bool v) { notMoved = v; });
    // The flag was false from the click before, so true can only come from this refused move.
    EXPECT_TRUE(notMoved);
    EXPECT_EQ(h.controller->curFileIndex(), 3u);

    // A double click on the (loaded, zoomed) current file shows it fitted in.
    h.controller->acquireFileInfoByPath(P(files[3]))->setImage(image(3, Qt::red), false, 8, 0);
    h.view.fitin = false;
    // Cleared so that the recorded call can only come from the double click.
    h.view.calls.clear();
    bin->curItemDoubleClicked(strip);
    EXPECT_TRUE(h.view.calls.contains("switchToScaleMode 1"));
    EXPECT_EQ(h.controller->curFileIndex(), 3u);
}

// Over a long session in a folder of 10,000 files the bin keeps the
// thumbnails of the viewer's keep window only (40 files without a toolbar).
TEST(PhotoBinControllerBound, TheCacheStaysWithinTheKeepWindowOverTenThousandFiles)
{
    QTemporaryDir dir;
    QStringList files;
    QList<ZBPathString> paths;
    for (int i = 0; i < 10000; ++i) {
        // Five padded digits make name order and index order agree, which the checks by index rely
        // on.
        const QString f = dir.filePath(QStringLiteral("img_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        // Creates an empty file; the temporary closes it at once, so 10,000 handles don't pile up.
        QFile(f).open(QIODevice::WriteOnly);
        files << f;
        paths << ZBPathString(f);
    }
    NavHarness h;
    h.controller->openFilePaths(paths, {files[0]}, false);
    ASSERT_EQ(h.controller->filePaths().size(), 10000);
    PhotoBinViewController bin(h.controller.get());
    QImage q(8, 6, QImage::Format_RGBA8888_Premultiplied);
    q.fill(Qt::red);
    // All files share one thumbnail, as only the number of entries matters here.
    const auto thumb = std::make_shared<ZBImage>(q, nullptr);
    const qsizetype window = h.controller->toolbarHooks().photoBinMaxVisibleItemCount();
    qsizetype most = 0;
    for (int step = 0; step < 100; ++step) {
        // Steps of 137 exceed the 61 files posted around each position, so neighbouring steps
        // share none. Step 73 gives 10001 and wraps to index 1, returning to files seen at the
        // start.
        const int current = (step * 137) % 10000;
        h.controller->doNavCurFileToIndex(quint64(current), false, nullptr);
        ASSERT_EQ(h.controller->curFileIndex(), quint64(current));
        // The thumbnails arrive for the files around the current one and some far away.
        for (int d = -30; d <= 30; ++d) {
            // The remainder of a negative number is negative in C++, hence the added 10000:
            // current 0 with d -30 gives 9970, a file at the far end of the list.
            const int i = ((current + d) % 10000 + 10000) % 10000;
            NotificationCenter::defaultCenter().postNotification(
                "didLoadImage", h.controller.get(),
                {{"filePath", QVariant::fromValue(paths[i])}, {"ImageScaleType", int(ImageScaleTypeSmallThumb)},
                 {"result", 0}, {"image", QVariant::fromValue(ZBImagePtr(thumb))}});
        }
        // Measured after all 61 posts, more than the window holds, so the bin must have turned
        // some away or dropped them.
        most = std::max(most, bin.photoBinItemDatas().size());
        EXPECT_TRUE(bin.photoBinItemDatas().contains(paths[current])) << "the current file keeps its thumbnail";
    }
    EXPECT_LE(most, window);
    // The lower bound keeps a bin that caches next to nothing from passing.
    EXPECT_GT(most, window / 2) << "the window itself is kept";
    h.drain();
}
