// The favorites collection: kept between runs (gone files left out, no path
// twice), following deletions, modifications and batch renames with swaps
// and chains, and the rule for which small thumbnail a favorite keeps.
#include "browser/favorites/FavoriteViewController.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/NotificationCenter.h"
#include "support/NavTestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ZBPathString P(const QString &s) { return ZBPathString(s); }

// Reads the header through the shared photo loader, so the file has to exist on disk. The result
// can be null; the thumbnail test asserts its first one before building on it.
ZBFileImgBaseInfoPtr header(const QString &path)
{
    return PublicObject::getPublicObject()->photoLoader()->loadImgBaseInfo(ZBPathString(path), nullptr);
}

// A one-colour image that carries the given header. The colour lets a single pixel tell later
// which image a favorite holds, and the header ties the image to one version of one file, which
// the collection checks before it accepts a thumbnail.
ZBImagePtr thumb(const ZBFileImgBaseInfoPtr &info, QColor color)
{
    QImage image(16, 12, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return std::make_shared<ZBImage>(image, info);
}

// Gives 0 both for a path that is no favorite and for a favorite without a thumbnail. The opaque
// colours used here have alpha 255, so even black would differ from 0.
QRgb thumbColor(const FavoritesCollection &c, const QString &path)
{
    const FavImageBrowserItemPtr item = c.favImageBrowserItemByFilePath(P(path));
    return item && !item->smallThumb().isNull() ? item->smallThumb().pixel(0, 0) : 0;
}

// Keeps the collection's own order, so comparing the result with a list checks order and
// duplicates along with membership.
QStringList paths(const FavoritesCollection &c)
{
    QStringList out;
    for (const ZBPathString &p : c.filePaths())
        out << p.path();
    return out;
}

// Each notification appends one inner list: the outer size counts the posts, the inner lists show
// which files were reported together. The handlers capture this, so the destructor has to
// unregister before the lists are gone.
struct Posts {
    QList<QList<ZBPathString>> added, removed;
    Posts()
    {
        auto &center = NotificationCenter::defaultCenter();
        center.addObserver(this, "DidAddFilesToFavorite", nullptr, [this](const Notification &n) {
            added << n.userInfo.value("filePathList").value<QList<ZBPathString>>();
        });
        center.addObserver(this, "DidRemoveFilesFromFavorite", nullptr, [this](const Notification &n) {
            removed << n.userInfo.value("filePathList").value<QList<ZBPathString>>();
        });
    }
    ~Posts() { NotificationCenter::defaultCenter().removeObserver(this); }
};

// Goes through the default center, as in the program, and so reaches the live controller rather
// than a handler called by hand. The tests look at the outcome right after the call, which relies
// on delivery before it returns.
void post(const QString &name, const QVariantMap &info)
{
    NotificationCenter::defaultCenter().postNotification(name, nullptr, info);
}

} // namespace

TEST(FavoritesCollection, AddsEachFileOnceAndLastsOnlyAsLongAsTheProgram)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.filePath("photos"), 4);
    Posts posts;
    {
        FavoriteViewController favorites(nullptr);
        // Added in the order 2, 0, 3, 0: the fourth is a repeat, so three posts are expected.
        // Removing 3 then leaves 2, 0, which is the order of adding and not that of the names.
        for (const QString &f : {files[2], files[0], files[3], files[0]})
            favorites.addFovoriteFile(P(f), nullptr, QImage());
        favorites.removeFavoriteFile(P(files[3]));
        EXPECT_EQ(paths(favorites.collection()), (QStringList{files[2], files[0]}));
        EXPECT_EQ(posts.added.size(), 3) << "adding a favorite again changes nothing";
        EXPECT_EQ(posts.removed, (QList<QList<ZBPathString>>{{P(files[3])}}));
        EXPECT_TRUE(favorites.isFavoriteFile(P(files[0])));
        // files[3] was added last; once it is removed, the last favorite falls back to files[0].
        EXPECT_EQ(favorites.getLastFavoriteFile(), P(files[0]));
    }
    // The next start begins with none.
    FavoriteViewController next(nullptr);
    EXPECT_EQ(next.favoriteFileCount(), 0);
}

TEST(FavoritesCollection, FollowsDeletionsAndModifications)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.filePath("photos"), 3);
    FavoriteViewController favorites(nullptr);
    Posts posts;
    // Every favorite starts with a header and a thumbnail that is not null, so that keeping and
    // dropping them can be told apart further down.
    for (const QString &f : files)
        favorites.addFovoriteFile(P(f), header(f), QImage(4, 4, QImage::Format_ARGB32));

    // Neither a list naming no favorite nor an empty list may post a removal; observers would
    // otherwise be told of a change that did not happen.
    post("filesDeleted", {{"filePathList", QVariant::fromValue(QList<ZBPathString>{P(dir.filePath("other.jpg"))})}});
    post("filesDeleted", {{"filePathList", QVariant::fromValue(QList<ZBPathString>{})}});
    EXPECT_TRUE(posts.removed.isEmpty()) << "no favorite among the deleted files";
    post("filesDeleted", {{"filePathList", QVariant::fromValue(QList<ZBPathString>{P(files[2]), P(files[0])})}});
    // The deletion named files 2 and 0, but the removal is one post listing 0 and 2: the
    // favorites' order decides, not the order in the notification.
    EXPECT_EQ(posts.removed, (QList<QList<ZBPathString>>{{P(files[0]), P(files[2])}}));
    EXPECT_EQ(paths(favorites.collection()), QStringList{files[1]});

    // A "fileModified" for an unchanged file keeps the thumbnail and identifier.
    const FavImageBrowserItemPtr item = favorites.collection().favImageBrowserItemByFilePath(P(files[1]));
    // Copied as a baseline, because the item is updated in place: the same pointer is asked again
    // after each notification.
    const QString uid = item->imageUID();
    post("fileModified", {{"filePath", QVariant::fromValue(P(files[1]))}});
    EXPECT_FALSE(item->smallThumb().isNull());
    EXPECT_EQ(item->imageUID(), uid);
    // A real change drops the thumbnail and the header and gives a new identifier.
    QFile f(files[1]);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Only the modification time moves, the contents stay. A full hour back cannot be mistaken for
    // the time the file was written moments ago. The file has to be open for the time to be set.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();
    post("fileModified", {{"filePath", QVariant::fromValue(P(files[1]))}});
    EXPECT_TRUE(item->smallThumb().isNull());
    EXPECT_EQ(item->imgBaseInfo(), nullptr);
    EXPECT_NE(item->imageUID(), uid);
}

TEST(FavoritesCollection, BatchRenamesWithSwapsAndChainsKeepEveryFavoriteOnce)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("Photo_1.jpg"), b = dir.filePath("Photo_2.jpg"), c = dir.filePath("Photo_3.jpg");
    const QString d = dir.filePath("Photo_4.jpg");
    // Gives each favorite a colour by its position: red, green, blue, yellow, so a list may hold
    // at most four. The colour stays with the item while its path changes, which shows which
    // favorite ended up under which name. No file exists under these names; a rename is judged by
    // paths alone.
    auto fresh = [&](FavoritesCollection &col, const QStringList &list) {
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        int i = 0;
        for (const QString &p : list) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(colors[i++]);
            col.addFovoriteFile(P(p), nullptr, image);
        }
    };
    // The renames map old paths to new ones. In the swap the names trade places while red, green
    // and blue stay where they were. In the chain the first item must stop at b: applying a to b
    // and then b to c one after the other would carry it on to c, so each favorite has to be
    // looked up under its old name once.
    struct Row {
        const char *what;
        QStringList favorites;
        ZBPathRenameMap renames;
        QStringList expected;   // paths after the rename, in order
        QList<QRgb> colors;     // their thumbnails
    } rows[] = {
        {"swap", {a, b, c}, {{P(a), P(b)}, {P(b), P(a)}}, {b, a, c}, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
        {"chain", {a, b}, {{P(a), P(b)}, {P(b), P(c)}}, {b, c}, {qRgb(255, 0, 0), qRgb(0, 255, 0)}},
        // a takes b's name while b stays: b is listed once, as the renamed a.
        {"onto a kept favorite", {a, b, c}, {{P(a), P(b)}}, {b, c}, {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        // two files renamed onto one name: the first keeps it.
        {"two onto one", {a, b}, {{P(a), P(d)}, {P(b), P(d)}}, {d}, {qRgb(255, 0, 0)}},
        {"second of three", {a, b, c}, {{P(b), P(d)}}, {a, d, c}, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        FavoritesCollection col(nullptr);
        fresh(col, r.favorites);
        QVariantMap info;
        // The notification is keyed by the old path as text, with the new path as value. The map
        // is sorted by key, so when a and b both go to d, a comes first in the map as well as in
        // the list.
        for (auto it = r.renames.constBegin(); it != r.renames.constEnd(); ++it)
            info.insert(it.key().path(), QVariant::fromValue(it.value()));
        Notification n;
        n.name = "filesBatchRenamed";
        n.userInfo = info;
        col.didFilesBatchRenamed(n);
        EXPECT_EQ(paths(col), r.expected);
        // The lookups by path have to agree with the list after the rename. A path index left
        // stale would still give the right order above but a wrong colour, membership or position
        // here.
        for (qsizetype i = 0; i < r.expected.size(); ++i) {
            EXPECT_EQ(thumbColor(col, r.expected[i]), r.colors[i]) << r.expected[i].toStdString();
            EXPECT_TRUE(col.isFavoriteFile(P(r.expected[i])));
            EXPECT_EQ(col.itemIndexByFilePath(P(r.expected[i])), i);
        }
        EXPECT_EQ(col.favoriteFileCount(), r.expected.size());
    }
}

TEST(FavoritesCollection, AThumbnailFillsASlotOnceAndAFormalOneReplacesAProvisionalOne)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.filePath("photos"), 2);
    const ZBFileImgBaseInfoPtr h = header(files[0]);
    ASSERT_TRUE(h);
    const ZBFileImgBaseInfoPtr other = header(files[1]);   // another file's header: another version
    FavoritesCollection col(nullptr);
    col.addFovoriteFile(P(files[0]), h, QImage());
    const QString f = files[0];
    // Builds the notification of a finished load by hand and passes it straight to the handler, so
    // type, result and image can be varied one at a time.
    auto load = [&](int type, int result, const ZBImagePtr &image) {
        Notification n;
        n.userInfo = {{"ImageScaleType", type}, {"result", result}, {"filePath", QVariant::fromValue(P(f))}};
        if (image)
            n.userInfo.insert("image", QVariant::fromValue(image));
        col.didLoadImage(n);
    };
    auto formal = [&](const ZBImagePtr &image) {
        Notification n;
        n.userInfo = {{"filePath", QVariant::fromValue(P(f))}, {"image", QVariant::fromValue(image)}};
        col.didUpdateSmallThumb(n);
    };
    // Each of these three differs from the load accepted below in one value: type 9 instead of 8,
    // or result -1 or -2 instead of 0. A refusal can therefore be put down to that value.
    load(9, 0, thumb(h, Qt::red));
    load(8, -1, thumb(h, Qt::red));
    load(8, -2, thumb(h, Qt::red));
    EXPECT_EQ(thumbColor(col, f), 0u) << "other types and failed or cancelled loads change nothing";
    // Type and result are right here, but the image carries the header of files[1] while the
    // favorite holds that of files[0].
    load(8, 0, thumb(other, Qt::red));
    EXPECT_EQ(thumbColor(col, f), 0u) << "a decode of another version is ignored";
    load(8, 0, thumb(h, Qt::red));
    EXPECT_EQ(thumbColor(col, f), qRgb(255, 0, 0));
    load(8, 0, thumb(h, Qt::green));
    EXPECT_EQ(thumbColor(col, f), qRgb(255, 0, 0)) << "a provisional one never replaces";
    formal(thumb(h, Qt::blue));
    EXPECT_EQ(thumbColor(col, f), qRgb(0, 0, 255));
    // The slot moves one way: empty, provisional red, formal blue. From there neither the formal
    // yellow nor the provisional green gets in.
    formal(thumb(h, Qt::yellow));
    load(8, 0, thumb(h, Qt::green));
    EXPECT_EQ(thumbColor(col, f), qRgb(0, 0, 255)) << "once formal, later ones are ignored";

    // A favorite without a header takes the first thumbnail and its header.
    col.addFovoriteFile(P(files[1]), nullptr, QImage());
    // With a null header there is nothing to compare the image's version with, so the same image
    // header that was refused for files[0] is accepted here and then kept by the favorite.
    col.updateFavoriteSmallThumb(thumb(other, Qt::green), P(files[1]), false);
    EXPECT_EQ(thumbColor(col, files[1]), qRgb(0, 255, 0));
    EXPECT_EQ(col.favImageBrowserItemByFilePath(P(files[1]))->imgBaseInfo(), other);
}
