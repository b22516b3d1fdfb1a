/*
 * Holds the favorites as an ordered list plus a hash from path to the same item objects, so the
 * two must change together whenever an item is added, dropped or renamed. The file notification
 * handlers turn their payload into positions, a rename map or a thumbnail and pass it to the
 * method that does the change. Adding and removing post a notification, and optional hooks refresh
 * the owner's views, with the grid reloaded only while the favorites view is shown.
 */
#include "browser/favorites/FavoritesCollection.h"

#include "browser/favorites/FavoritesViewRules.h"

#include "foundation/ImageScaleType.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPathTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/NotificationCenter.h"
#include "viewer/navigate/NavNotificationValues.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

FavoritesCollection::FavoritesCollection(const void *sender) : m_sender(sender) {}

QList<ZBPathString> FavoritesCollection::filePaths() const
{
    QList<ZBPathString> out;
    out.reserve(m_items.size());
    for (const FavImageBrowserItemPtr &item : m_items)
        out.append(item->filePath());
    return out;
}

void FavoritesCollection::addFovoriteFile(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                          const QImage &smallThumb)
{
    // A path already listed keeps its first item; the base info and thumbnail of the second call
    // are dropped.
    if (path.path().isEmpty() || m_dict.contains(path))
        return;
    auto item = std::make_shared<FavImageBrowserItem>(path);
    item->setImgBaseInfo(imageBaseInfo);
    item->setSmallThumb(smallThumb);
    m_items.append(item);
    m_dict.insert(path, item);
    // Posted once both containers hold the item, so an observer that looks the path up finds it.
    NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("DidAddFilesToFavorite"), m_sender,
        {{QStringLiteral("filePathList"), QVariant::fromValue(QList<ZBPathString>{path})}});
    if (m_hooks.favoritesViewShown && m_hooks.favoritesViewShown() && m_hooks.reloadBrowser)
        m_hooks.reloadBrowser();
}

std::optional<ZBPathString> FavoritesCollection::getLastFavoriteFile() const
{
    if (m_items.isEmpty())
        return std::nullopt;
    return m_items.last()->filePath();
}

// Gives null for a path that is not a favorite. A load happens only on request and only while the
// item has no thumbnail; its result is stored in the item, but the formal flag is not set, so a
// formal thumbnail can still replace it.
FavImageBrowserItemPtr FavoritesCollection::getFileInfo(const ZBPathString &path, bool forceLoadThumb)
{
    FavImageBrowserItemPtr item = m_dict.value(path);
    if (!item || !forceLoadThumb || !item->smallThumb().isNull())
        return item;
    const ZBImagePtr image = PublicObject::getPublicObject()->photoLoader()->loadImage(
        path, ImageScaleTypeSmallThumb, item->imgBaseInfo(), nullptr, nullptr);
    if (image) {
        item->setSmallThumb(image->convertToImage());
        if (!item->imgBaseInfo())
            item->setImgBaseInfo(image->originalImgBaseInfo());
    }
    return item;
}

// A linear search, since the hash knows items but not their positions; -1 when the path is not
// listed.
qsizetype FavoritesCollection::itemIndexByFilePath(const ZBPathString &path) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->filePath() == path)
            return i;
    }
    return -1;
}

bool FavoritesCollection::moveItems(const QList<qsizetype> &moved, qsizetype destination)
{
    if (moved.isEmpty())
        return false;
    // The result must name every old position exactly once, or the list would lose or double items
    // that the hash still holds. The hash needs no change because it stores no positions.
    const QList<qsizetype> order = FavoritesViewRules::reorderedPositions(m_items.size(), moved, destination);
    QList<FavImageBrowserItemPtr> items;
    items.reserve(order.size());
    for (qsizetype i : order)
        items.append(m_items[i]);
    m_items.swap(items);
    return true;
}

void FavoritesCollection::removeItemsAtIndexes(const QList<qsizetype> &indexes)
{
    // Sorted and made unique so that a repeated index cannot take a neighbour too: {3, 1, 3}
    // becomes {1, 3}. The walk from the back then removes 3 before 1, so no removal shifts a
    // position still to come.
    QList<qsizetype> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<ZBPathString> removed;
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        if (*it < 0 || *it >= m_items.size())
            continue;
        // Prepending undoes the backward walk, so the notification lists the paths in display
        // order.
        removed.prepend(m_items[*it]->filePath());
        m_items.removeAt(*it);
    }
    for (const ZBPathString &path : removed)
        m_dict.remove(path);
    if (!removed.isEmpty()) {
        NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("DidRemoveFilesFromFavorite"), m_sender,
            {{QStringLiteral("filePathList"), QVariant::fromValue(removed)}});
    }
    if (m_hooks.favoritesViewShown && m_hooks.favoritesViewShown()) {
        if (m_hooks.reloadBrowser)
            m_hooks.reloadBrowser();
        if (m_hooks.afterRemoveInView)
            m_hooks.afterRemoveInView();
    }
    if (m_hooks.updateFavPhotoBoxUI)
        m_hooks.updateFavPhotoBoxUI();
}

void FavoritesCollection::removeFavoriteFile(const ZBPathString &path)
{
    const qsizetype i = itemIndexByFilePath(path);
    if (i >= 0)
        removeItemsAtIndexes({i});
}

void FavoritesCollection::removeAllFavoriteFiles()
{
    // One call with all positions gives a single notification and a single refresh instead of one
    // per favorite.
    QList<qsizetype> all;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        all.append(i);
    removeItemsAtIndexes(all);
}

void FavoritesCollection::updateFavoriteSmallThumb(const ZBImagePtr &image, const ZBPathString &path, bool formal)
{
    const FavImageBrowserItemPtr item = m_dict.value(path);
    if (!image || !item)
        return;
    // An empty thumbnail accepts any image, an informal one gives way only to a formal one, and a
    // formal one stays. A loader result arriving after the formal thumbnail is thus ignored.
    if (!item->smallThumb().isNull() && (!formal || item->formalSmallThumb()))
        return;
    const ZBFileImgBaseInfoPtr header = item->imgBaseInfo();
    if (header && !header->isEqual(image->originalImgBaseInfo()))
        return;   // decoded from another version of the file
    item->setSmallThumb(image->convertToImage());
    item->setFormalSmallThumb(formal);
    // An item without base info had nothing to compare above, so it takes over that of the image,
    // and later images are checked against it.
    if (!header)
        item->setImgBaseInfo(image->originalImgBaseInfo());
    if (getLastFavoriteFile() == path && m_hooks.updateFavPhotoBoxUI) {
        std::function<void()> refresh = m_hooks.updateFavPhotoBoxUI;
        std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(refresh, 0);
    }
}

void FavoritesCollection::didLoadImage(const Notification &n)
{
    // Only small thumbnails that loaded successfully pass. A missing result also reads as 0 and
    // counts as success.
    if (n.userInfo.value(QStringLiteral("ImageScaleType")).toLongLong() != ImageScaleTypeSmallThumb
        || n.userInfo.value(QStringLiteral("result")).toInt() != 0)
        return;
    updateFavoriteSmallThumb(n.userInfo.value(QStringLiteral("image")).value<ZBImagePtr>(),
                             NavNotificationValues::path(n.userInfo.value(QStringLiteral("filePath"))), false);
}

void FavoritesCollection::didUpdateSmallThumb(const Notification &n)
{
    const ZBImagePtr image = n.userInfo.value(QStringLiteral("image")).value<ZBImagePtr>();
    if (image)
        updateFavoriteSmallThumb(image, NavNotificationValues::path(n.userInfo.value(QStringLiteral("filePath"))),
                                 true);
}

void FavoritesCollection::didFileModified(const Notification &n)
{
    const FavImageBrowserItemPtr item =
        m_dict.value(NavNotificationValues::path(n.userInfo.value(QStringLiteral("filePath"))));
    // The notification alone is not enough: the item is updated only if it reports its file as
    // modified itself.
    if (item && item->fileModified())
        item->updateForFileModified();
}

void FavoritesCollection::didFilesDeleted(const Notification &n)
{
    // All positions are looked up before anything is removed, so they are still valid when
    // removeItemsAtIndexes gets them.
    QList<qsizetype> indexes;
    for (const ZBPathString &path : NavNotificationValues::pathList(n.userInfo.value(QStringLiteral("filePathList")))) {
        const qsizetype i = itemIndexByFilePath(path);
        if (i >= 0)
            indexes.append(i);
    }
    removeItemsAtIndexes(indexes);
}

void FavoritesCollection::didFilesBatchRenamed(const Notification &n)
{
    applyRenames(NavNotificationValues::renameMap(n.userInfo));
}

void FavoritesCollection::applyRenames(const ZBPathRenameMap &renames)
{
    if (renames.isEmpty())
        return;
    // Both containers are built anew from the old ones, so a swap or a chain
    // ({a -> b, b -> a}) renames every item once. A kept item whose path a
    // renamed one now takes leaves, and so does a second item renamed onto a
    // path already given: no path is listed twice.
    QSet<ZBPathString> takenByRename;
    // The targets are gathered in a pass of their own because a kept item may stand before the
    // renamed one. With the list [b, a] and {a -> b}, b is dropped and a becomes the only b. A
    // rename onto the same path does not count.
    for (const FavImageBrowserItemPtr &item : m_items) {
        const auto it = renames.constFind(item->filePath());
        if (it != renames.constEnd() && it.value() != item->filePath())
            takenByRename.insert(it.value());
    }
    QList<FavImageBrowserItemPtr> items;
    QHash<ZBPathString, FavImageBrowserItemPtr> dict;
    bool changed = false;
    for (const FavImageBrowserItemPtr &item : m_items) {
        const auto it = renames.constFind(item->filePath());
        const bool renamed = it != renames.constEnd() && it.value() != item->filePath();
        FavImageBrowserItemPtr next = item;
        if (renamed) {
            // A renamed favorite is a new object built from the old one, so an item pointer
            // obtained earlier no longer belongs to the collection.
            next = std::make_shared<FavImageBrowserItem>(it.value(), item.get());
            changed = true;
        } else if (takenByRename.contains(item->filePath())) {
            changed = true;
            continue;
        }
        // The earlier item in the list wins: [a, b] with {a -> c, b -> c} leaves one c, in the
        // place of a.
        if (dict.contains(next->filePath()))
            continue;
        items.append(next);
        dict.insert(next->filePath(), next);
    }
    // No favorite was touched by the map, so the old containers stay and the grid is not reloaded.
    if (!changed)
        return;
    m_items = std::move(items);
    m_dict = std::move(dict);
    if (m_hooks.favoritesViewShown && m_hooks.favoritesViewShown() && m_hooks.reloadBrowser)
        m_hooks.reloadBrowser();
}
