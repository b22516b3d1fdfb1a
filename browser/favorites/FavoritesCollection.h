#pragma once
// The favorites: the files the user marked, in display order, each with its
// header and small thumbnail. Looked up by exact path; a path is listed at
// most once. The collection follows the viewer's file notifications (loads,
// modifications, deletions, batch renames). The favorites last as long as
// the program runs: nothing is written to disk, and every start begins with
// none. Main thread only.
#include "browser/favorites/FavoriteFileInfo.h"
#include "foundation/ZBImage.h"
#include "foundation/ZBRenameMap.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>

struct Notification;

class FavoritesCollection {
public:
    // What the collection's owner does around a change (each may be empty).
    struct Hooks {
        std::function<bool()> favoritesViewShown;       // the main window shows the favorites (mode 8)
        std::function<void()> reloadBrowser;            // the favorites browser shows the new list
        std::function<void()> afterRemoveInView;        // mode 8: roll-over refresh, leave when empty
        std::function<void()> updateFavPhotoBoxUI;      // the viewer toolbar's favorites box
    };

    // sender: the object of the posted notifications.
    explicit FavoritesCollection(const void *sender);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    bool isFavoriteFile(const ZBPathString &path) const { return m_dict.contains(path); }
    FavImageBrowserItemPtr favImageBrowserItemByFilePath(const ZBPathString &path) const { return m_dict.value(path); }
    qsizetype favoriteFileCount() const { return m_items.size(); }
    const QList<FavImageBrowserItemPtr> &items() const { return m_items; }
    QList<ZBPathString> filePaths() const;

    // Appends a favorite and posts "DidAddFilesToFavorite"; an empty path or
    // a path that already is a favorite changes nothing.
    void addFovoriteFile(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo, const QImage &smallThumb);
    std::optional<ZBPathString> getLastFavoriteFile() const;
    // With force and no thumbnail yet, decodes the small thumbnail now.
    FavImageBrowserItemPtr getFileInfo(const ZBPathString &path, bool forceLoadThumb);
    // Removes the items at those positions and posts "DidRemoveFilesFromFavorite" when any was removed.
    void removeItemsAtIndexes(const QList<qsizetype> &indexes);
    qsizetype itemIndexByFilePath(const ZBPathString &path) const;   // -1 when none
    // A reordering drop: the favorites at `moved` go before `destination`
    // (a position before the move). False when nothing is moved.
    bool moveItems(const QList<qsizetype> &moved, qsizetype destination);
    void removeFavoriteFile(const ZBPathString &path);
    void removeAllFavoriteFiles();

    // A provisional thumbnail fills only an empty slot; a formal one replaces
    // a provisional one once; a decode of another version of the file is ignored.
    void updateFavoriteSmallThumb(const ZBImagePtr &image, const ZBPathString &path, bool formalSmallThumb);

    void didLoadImage(const Notification &notification);
    void didUpdateSmallThumb(const Notification &notification);
    void didFileModified(const Notification &notification);
    void didFilesDeleted(const Notification &notification);
    void didFilesBatchRenamed(const Notification &notification);
    void applyRenames(const ZBPathRenameMap &renames);

private:
    const void *m_sender;
    Hooks m_hooks;
    QList<FavImageBrowserItemPtr> m_items;
    QHash<ZBPathString, FavImageBrowserItemPtr> m_dict;
};
