/*
 * Feeds the strip from the navigation controller's sorted file list and passes its clicks, double
 * clicks and drags back to that controller. Thumbnails are kept in a table by path, filled when
 * the strip asks for an item or when a notification brings an image, and cut back to a window
 * around the current file. Notifications drive the rest: a new list clears the table, a new
 * current file recentres the strip, and changes to single files refresh single cells. A null image
 * in the table means that loading failed, whereas no entry means that nothing is known yet.
 */
#include "viewer/photobin/PhotoBinViewController.h"

#include "viewer/navigate/NavPreloadPolicy.h"
#include <QSet>

#include "foundation/ImageScaleType.h"
#include "foundation/ZBRenameMap.h"
#include "foundation/ZBOrientationTransform.h"
#include "kit/ZBNineSliceImageRep.h"
#include "platform/NotificationCenter.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/NavNotificationValues.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/photobin/PhotoBinItemView.h"
#include "viewer/photobin/PhotoBinScrollView.h"

namespace {
// The template's size is copied to the strip's cells and, with the margin added, gives the
// distance from one item to the next.
constexpr int kItemWidth = 66;
constexpr int kItemHeight = 56;

PhotoBinItemDataPtr makeItem(const QImage &image, qint64 angle)
{
    return std::make_shared<const PhotoBinItemData>(PhotoBinItemData{image, angle});
}
} // namespace

PhotoBinViewController::PhotoBinViewController(NavigateController *navigateController)
    : m_navigateController(navigateController)
{
    registNotifications(true);
}

PhotoBinViewController::~PhotoBinViewController()
{
    // The handlers capture this object, so they must be gone before it is.
    registNotifications(false);
    // The strip and its cells are children and go with the clip area. If loadView never ran the
    // pointer is null, and delete does nothing.
    delete m_scrollView.data();
}

// Looked up on each call and possibly null, when no controller was given and no host is installed;
// callers have to check.
NavigateController *PhotoBinViewController::navigateController() const
{
    if (m_navigateController)
        return m_navigateController;
    NavHost *host = NavHost::installed();
    return host ? host->navigateController() : nullptr;
}

void PhotoBinViewController::loadView()
{
    // Views are made once, on first use; later calls keep them with their state.
    if (m_scrollView)
        return;
    auto *itemTemplate = new PhotoBinItemView(
        QRect(0, 0, kItemWidth, kItemHeight),
        ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(QStringLiteral("BG_PhotoBinItem"),
                                                                        QPointF(5, 5), QPointF(5, 5)),
        ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("BG_BinThumb_Roll")),
        ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("BG_BinThumb")),
        ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("e_photobin_love")));
    m_scrollView = new PhotoBinScrollView();
    m_scrollView->setObjectName(QStringLiteral("photoBinScrollView"));
    m_scrollView->setBackgroundImageRep(ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("BG_PhotoBinScroll"), QPointF(6, 6), QPointF(6, 6)));
    // Sized before the strip is attached, because setPhotoBinView gives the strip the height found
    // at that moment.
    m_scrollView->resize(600, kViewHeight);
    m_photoBinView = new PhotoBinView(itemTemplate);
    m_photoBinView->setObjectName(QStringLiteral("photoBinView"));
    m_scrollView->setPhotoBinView(m_photoBinView);
    // Set after attaching: until there is a data source, a resize of the clip area adjusts the
    // strip's height but loads nothing.
    m_photoBinView->setDataSource(this);
    m_photoBinView->setDelegate(this);
}

QWidget *PhotoBinViewController::view() const { return m_scrollView; }

void PhotoBinViewController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Removing first makes a second registration harmless; without it each handler would run
    // twice.
    center.removeObserver(this);
    if (!regist)
        return;
    auto add = [&](const char *name, void (PhotoBinViewController::*handler)(const Notification &)) {
        center.addObserver(this, QString::fromLatin1(name), nullptr,
                           [this, handler](const Notification &n) { (this->*handler)(n); });
    };
    add("didLoadImage", &PhotoBinViewController::didLoadImage);
    add("fileModified", &PhotoBinViewController::didFileModified);
    add("filesBatchRenamed", &PhotoBinViewController::didFilesBatchRenamed);
    add("didChangeFileList", &PhotoBinViewController::didChangeFileList);
    add("didChangeCurFile", &PhotoBinViewController::didChangeCurFile);
    add("didUpdateSmallThumb", &PhotoBinViewController::didUpdateSmallThumb);
    add("DidAddFilesToFavorite", &PhotoBinViewController::didAddFilesToFavorite);
    add("DidRemoveFilesFromFavorite", &PhotoBinViewController::didRemoveFilesFromFavorite);
}

void PhotoBinViewController::show(bool show, QWidget *container)
{
    loadView();
    if (!show) {
        m_scrollView->hide();
        // Taken out of the container, the view is no longer deleted along with it and can be shown
        // in another one later.
        m_scrollView->setParent(nullptr);
        return;
    }
    if (!container)
        return;
    if (m_scrollView->parentWidget() != container)
        m_scrollView->setParent(container);
    const QRect bounds = container->rect();
    // One point is left free at each side: a container 800 wide gives x = 1 and width 798. The
    // height stays as loadView set it.
    m_scrollView->setGeometry(bounds.x() + 1, 0, bounds.width() - 2, m_scrollView->height());
    m_scrollView->show();
    // Comes after the geometry, since centring the current item depends on the width.
    m_photoBinView->reloadData();
}

void PhotoBinViewController::resetAllFiles()
{
    // Cleared before the reload, which asks for the visible items at once and would otherwise be
    // given the old entries.
    m_photoBinItemDatas.clear();
    if (m_photoBinView)
        m_photoBinView->reloadData();
}

double PhotoBinViewController::photoBinItemWidth() const
{
    return m_photoBinView ? m_photoBinView->photoBinItemWidth() : 0;
}

quint64 PhotoBinViewController::wholeVisibleItemCountOfCurPage() const
{
    return m_photoBinView ? m_photoBinView->wholeVisibleItemCountOfCurPage() : 0;
}

// Gives -1 when there is no list or the path is not in it.
qsizetype PhotoBinViewController::indexOfPath(const ZBPathString &path) const
{
    NavigateController *nav = navigateController();
    const NavSortFileInfoList *list = nav ? nav->navSortFileInfoList() : nullptr;
    return list ? list->sortedFilePaths().indexOf(path) : -1;
}

// ---------------------------------------------------------------- data source

quint64 PhotoBinViewController::numberOfItems(PhotoBinView *)
{
    NavigateController *nav = navigateController();
    const NavSortFileInfoList *list = nav ? nav->navSortFileInfoList() : nullptr;
    return list ? quint64(list->count()) : 0;
}

quint64 PhotoBinViewController::curItemIndex(PhotoBinView *)
{
    NavigateController *nav = navigateController();
    return nav ? nav->curFileIndex() : 0;
}

PhotoBinItemDataPtr PhotoBinViewController::itemAtIndex(PhotoBinView *, quint64 index)
{
    NavigateController *nav = navigateController();
    const NavSortFileInfoList *list = nav ? nav->navSortFileInfoList() : nullptr;
    // The strip's count dates from its last reload, so an index may lie past the end of a list
    // that has become shorter.
    if (!list || index >= quint64(list->count()))
        return nullptr;
    const ZBPathString &path = list->sortedFilePaths().at(qsizetype(index));
    PhotoBinItemDataPtr data = m_photoBinItemDatas.value(path);
    if (!data) {
        const ZBNavFileInfoPtr info = nav->fileInfoByPath(path);
        if (!info)
            return nullptr;   // no record: an empty field, asked again next time
        // Three outcomes: a failure is stored as a null image and not tried again on each repaint,
        // a thumbnail is stored with its angle, and if neither is there nothing is stored, so the
        // next request asks again.
        bool failed = false;
        const ZBImagePtr thumb = info->imageByType(ImageScaleTypeSmallThumb, &failed);
        if (failed) {
            data = makeItem(QImage(), 0);
        } else if (thumb) {
            const ZBOrientationTransform orientation = ZBOrientationTransform::ofHeader(thumb->originalImgBaseInfo());
            // The turn is not applied to the pixels; it travels beside the image as an angle, and
            // the cell applies it when drawing.
            data = makeItem(orientation.mirroredForTurn(thumb->convertToImage()), qint64(orientation.angle()));
        }
        if (data) {
            m_photoBinItemDatas.insert(path, data);
            // This may drop the entry just added when it lies outside the window; data still holds
            // the item, so it can be shown all the same.
            keepOnlyKeepWindow();
        }
    }
    return itemDataForDisplay(data);
}

std::optional<bool> PhotoBinViewController::favoriteItemAtIndex(PhotoBinView *, quint64 index)
{
    NavigateController *nav = navigateController();
    const NavSortFileInfoList *list = nav ? nav->navSortFileInfoList() : nullptr;
    // Answers false and not "none", so that a recycled cell loses the mark of its earlier file.
    if (!list || index >= quint64(list->count()))
        return false;
    NavFavoriteFiles *favorites = nav->favoriteFiles();
    return favorites && favorites->isFavoriteFile(list->sortedFilePaths().at(qsizetype(index)));
}

// Chooses what a cell shows: the loading picture for no data, the bad picture for a null image,
// otherwise the data itself. The two placeholders are made once, shared by the cells and kept out
// of the table, so a real thumbnail can still fill the slot.
PhotoBinItemDataPtr PhotoBinViewController::itemDataForDisplay(const PhotoBinItemDataPtr &data)
{
    AppServices *app = AppServices::shared();
    if (!data) {
        if (!m_loadingImageItemData)
            m_loadingImageItemData = makeItem(app ? app->defaultImage(1) : QImage(), 0);
        return m_loadingImageItemData;
    }
    if (!data->image.isNull())
        return data;
    if (!m_badImageItemData)
        m_badImageItemData = makeItem(app ? app->defaultImage(2) : QImage(), 0);
    return m_badImageItemData;
}

// Stores an image that arrived by notification and refreshes its cell. Paths outside the current
// list are ignored, so late results for an earlier list do not enter the table. A null image
// records a failure.
void PhotoBinViewController::updateItemImage(const ZBImagePtr &image, const ZBPathString &path, bool formalImage)
{
    const qsizetype i = indexOfPath(path);
    if (i < 0)
        return;
    // An entry that records a failure counts as filled too; only a formal image replaces it.
    if (m_photoBinItemDatas.contains(path) && !formalImage)
        return;   // a provisional thumbnail only fills an empty slot
    PhotoBinItemDataPtr data;
    if (image) {
        const ZBOrientationTransform orientation = ZBOrientationTransform::ofHeader(image->originalImgBaseInfo());
        data = makeItem(orientation.mirroredForTurn(image->convertToImage()), qint64(orientation.angle()));
    } else {
        data = makeItem(QImage(), 0);
    }
    m_photoBinItemDatas.insert(path, data);
    keepOnlyKeepWindow();
    if (m_photoBinView)
        m_photoBinView->updateItemAtIndex(quint64(i));
}

// ---------------------------------------------------------------- notifications

void PhotoBinViewController::didLoadImage(const Notification &n)
{
    if (n.userInfo.value(QStringLiteral("ImageScaleType")).toLongLong() != ImageScaleTypeSmallThumb)
        return;
    const ZBPathString path = NavNotificationValues::path(n.userInfo.value(QStringLiteral("filePath")));
    // A missing value reads as 0, which is the success code, so success also requires an image.
    // Results other than 0 and -1 change nothing.
    const int result = n.userInfo.value(QStringLiteral("result")).toInt();
    const ZBImagePtr image = n.userInfo.value(QStringLiteral("image")).value<ZBImagePtr>();
    if (result == 0 && image)
        updateItemImage(image, path, false);
    else if (result == -1)
        updateItemImage(nullptr, path, false);
}

void PhotoBinViewController::didUpdateSmallThumb(const Notification &n)
{
    const ZBImagePtr image = n.userInfo.value(QStringLiteral("image")).value<ZBImagePtr>();
    // Passed as formal, so it replaces a thumbnail already in the table.
    if (image)
        updateItemImage(image, NavNotificationValues::path(n.userInfo.value(QStringLiteral("filePath"))), true);
}

void PhotoBinViewController::didFileModified(const Notification &n)
{
    const ZBPathString path = NavNotificationValues::path(n.userInfo.value(QStringLiteral("filePath")));
    // Without an entry there is no outdated thumbnail to drop. Otherwise the refreshed cell asks
    // for the item again and gets a new thumbnail or the loading picture.
    if (!m_photoBinItemDatas.remove(path))
        return;
    const qsizetype i = indexOfPath(path);
    if (i >= 0 && m_photoBinView)
        m_photoBinView->updateItemAtIndex(quint64(i));
}

void PhotoBinViewController::didChangeFileList(const Notification &) { resetAllFiles(); }

// Bounds the memory held by thumbnails: entries outside the window around the current file are
// dropped, and with no list or an empty one the whole table goes.
void PhotoBinViewController::keepOnlyKeepWindow()
{
    NavigateController *nav = navigateController();
    const NavSortFileInfoList *list = nav ? nav->navSortFileInfoList() : nullptr;
    if (!list || list->count() == 0) {
        m_photoBinItemDatas.clear();
        return;
    }
    const qsizetype count = list->count();
    // Clamped because the current index may lie past the end of the list, and at() needs a valid
    // one. The empty list was dealt with above, so count - 1 is at least 0.
    const qsizetype current = std::min<qsizetype>(qsizetype(nav->curFileIndex()), count - 1);
    const NavPreloadPolicy::Sides sides =
        NavPreloadPolicy::keepWindowSides(nav->toolbarHooks().photoBinMaxVisibleItemCount(), count);
    // Entries outside the window may stay until the table outgrows it: with 10 on each side, 21
    // entries are left alone and the 22nd starts a pass. This spares building the set on most
    // calls.
    if (m_photoBinItemDatas.size() <= sides.back + sides.fwd + 1)
        return;
    // Collected as paths, since the table is keyed by path and knows no indices.
    QSet<ZBPathString> keep;
    keep.insert(list->sortedFilePaths().at(current));
    for (qsizetype i : NavPreloadPolicy::alternatingIndices(current, count, sides))
        keep.insert(list->sortedFilePaths().at(i));
    for (auto it = m_photoBinItemDatas.begin(); it != m_photoBinItemDatas.end();) {
        if (keep.contains(it.key()))
            ++it;
        else
            it = m_photoBinItemDatas.erase(it);
    }
}

void PhotoBinViewController::didChangeCurFile(const Notification &)
{
    // Cut back around the new current file first; the recentred strip then asks for its visible
    // items and adds those not yet in the table.
    keepOnlyKeepWindow();
    if (m_photoBinView)
        m_photoBinView->curItemChanged();
}

void PhotoBinViewController::didAddFilesToFavorite(const Notification &n)
{
    updateByFavoriteFilesChanged(NavNotificationValues::pathList(n.userInfo.value(QStringLiteral("filePathList"))));
}

void PhotoBinViewController::didRemoveFilesFromFavorite(const Notification &n)
{
    updateByFavoriteFilesChanged(NavNotificationValues::pathList(n.userInfo.value(QStringLiteral("filePathList"))));
}

// The table holds no favorite state, so it stays untouched; refreshing a cell makes the strip ask
// favoriteItemAtIndex again. Paths outside the list are skipped.
void PhotoBinViewController::updateByFavoriteFilesChanged(const QList<ZBPathString> &paths)
{
    if (!m_photoBinView)
        return;
    for (const ZBPathString &path : paths) {
        const qsizetype i = indexOfPath(path);
        if (i >= 0)
            m_photoBinView->updateItemAtIndex(quint64(i));
    }
}

void PhotoBinViewController::didFilesBatchRenamed(const Notification &n)
{
    const ZBPathRenameMap renames = NavNotificationValues::renameMap(n.userInfo);
    // The table is keyed by path, so its entries have to follow the files to their new names;
    // otherwise the thumbnails would be looked up in vain.
    if (!renames.isEmpty())
        ZBRenameMap::applyToTable(m_photoBinItemDatas, renames);
}

// ---------------------------------------------------------------- delegate

bool PhotoBinViewController::cellWasClickedAtIndex(PhotoBinView *, quint64 index,
                                                   std::function<void(bool notMoved)> complete)
{
    NavigateController *nav = navigateController();
    // Nothing to move counts as done: complete(false) leaves the strip where it is, whereas true
    // would make it slide back.
    if (!nav || index == nav->curFileIndex()) {
        if (complete)
            complete(false);
        return true;
    }
    // The callback holds its own copy of complete, so it does not depend on this call still being
    // active. A cancelled move arrives at the strip as notMoved = true.
    nav->doNavCurFileToIndex(index, false, [complete](bool cancelled) {
        if (complete)
            complete(cancelled);
    });
    return true;
}

bool PhotoBinViewController::curItemDoubleClicked(PhotoBinView *)
{
    if (NavigateController *nav = navigateController())
        nav->switchToFitin();
    // True even without a controller: the strip then treats the double click as handled and
    // forgets the press.
    return true;
}

bool PhotoBinViewController::beginDraggingSession(PhotoBinView *view, QMouseEvent *event, quint64 index)
{
    NavigateController *nav = navigateController();
    // False, also without a controller, makes the strip stop asking until the next press.
    return nav && nav->beginDraggingSessionInView(view, event, index);
}
