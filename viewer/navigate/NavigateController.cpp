/*
 * Holds the viewer's current file and moves it through a sorted list. Steps by key, arrow button
 * or wheel pass checkAndSaveCurFile, then navCurFileToIndex changes path and index, requests
 * images and posts notifications. submitCacheOperation trims the cache and queues loads; their
 * results return through m_loadEvents to handleLoadResult, which stores them and refreshes the
 * view for the current file. Saving, editing, output and favorites are passed on to helper
 * objects. Callbacks that may arrive late hold a weak pointer to m_alive and do nothing once it
 * has expired.
 */
#include "viewer/navigate/NavigateController.h"

#include "foundation/MainConfig.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBBlockTimer.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBRenameMap.h"
#include "kit/ZBBkgrdImageTextView.h"
#include "kit/ZBFadeShowProxy.h"
#include "kit/ZBNineSliceImageRep.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "foundation/SupportedFiles.h"
#include "viewer/navigate/NavEditHandoff.h"
#include "viewer/navigate/NavGestureScrollFileSession.h"
#include "viewer/navigate/NavigateView.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavActionTable.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/FavFileSnapshotView.h"
#include "viewer/navigate/NavFavoriteToggle.h"
#include "viewer/navigate/NavFullScreen.h"
#include "viewer/navigate/NavSlideshow.h"
#include "viewer/navigate/NavFileCommands.h"
#include "output/SharingService.h"
#include "platform/DesktopPicture.h"
#include "viewer/navigate/NavOutputCommands.h"
#include "viewer/navigate/NavOverlayGeometry.h"
#include "viewer/navigate/NavPreloadPolicy.h"
#include "viewer/navigate/NavStacking.h"
#include "viewer/navigate/NavStepPolicy.h"
#include "viewer/navigate/NavWindowPlacement.h"
#include "viewer/save/NavSaveController.h"

#include <QEvent>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <cmath>
#include <thread>

namespace {

// Seconds from the last zoom key press to the end of the zoom. Each press starts the wait again,
// so no key-up is needed.
constexpr double kArrowKeyZoomDelayEnd = 0.1;
// The image's margin grows to kFavSwitchMargin within this many seconds when the favorites open,
// and shrinks back when the viewer returns.
constexpr double kFavSwitchDuration = 0.3;
constexpr int kFavSwitchMargin = 30;

ZBPhotoLoader *photoLoader() { return PublicObject::getPublicObject()->photoLoader(); }

// Paths from a notification value: a list of path values or of strings.
QList<ZBPathString> pathListFromVariant(const QVariant &value)
{
    // canConvert alone is not enough: this early return is only for a value that already holds
    // exactly this list type.
    if (value.canConvert<QList<ZBPathString>>() && value.metaType() == QMetaType::fromType<QList<ZBPathString>>())
        return value.value<QList<ZBPathString>>();
    QList<ZBPathString> out;
    for (const QVariant &v : value.toList()) {
        if (v.metaType() == QMetaType::fromType<ZBPathString>())
            out.append(v.value<ZBPathString>());
        else if (!v.toString().isEmpty())
            out.append(ZBPathString(v.toString()));
    }
    // Reached when the value gave no usable list entries. toStringList also takes a single string
    // and makes a list of one.
    if (out.isEmpty()) {
        for (const QString &s : value.toStringList())
            out.append(ZBPathString(s));
    }
    return out;
}

// A missing key arrives as an invalid variant and gives a path made from an empty string, so
// callers look it up or test it before use.
ZBPathString pathFromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<ZBPathString>())
        return value.value<ZBPathString>();
    return ZBPathString(value.toString());
}

// Dropping the last reference to a decoded photograph returns tens of
// megabytes to the system; that happens on a short-lived thread instead of
// inside the key handler. Images still referenced elsewhere only lose a count.
void releaseImagesOffMainThread(QList<ZBImagePtr> &&images)
{
    // Small images are not worth a thread and are let go right here. The limit is 1,048,576
    // pixels, so a 1024 x 768 image, with 786,432, falls below it.
    images.removeIf([](const ZBImagePtr &img) { return !img || img->width() * img->height() < 1024 * 1024; });
    if (images.isEmpty())
        return;
    // The list moves into the detached thread, so these references end there and not when this
    // function returns.
    std::thread([held = std::move(images)]() mutable { held.clear(); }).detach();
}

bool isViewerMode(qint64 mode) { return mode == ShowModeViewer || mode == ShowModeOpenedFilesViewer; }

} // namespace

// Makes the parts that are needed from the start; most other helpers are created on first use. The
// views come later through setters, and awakeFromNib finishes the wiring.
NavigateController::NavigateController(QObject *parent, NavCommandGate *commandGate)
    : QObject(parent), m_photoSearchHandler(std::make_unique<PhotoSearchHandler>()), m_commandGate(commandGate)
{
    m_favoriteToggle = std::make_unique<NavFavoriteToggle>(*this);
    m_slideshow = std::make_unique<NavSlideshow>(*this);
    // One set of handlers is handed to each load operation this controller creates. A read header
    // is announced only for the current file, a new small thumbnail for whichever file it belongs
    // to.
    m_loadEvents = std::make_shared<NavFileLoadEvents>();
    m_loadEvents->loaded = [this](const NavLoadResult &result) { didLoadImage(result); };
    m_loadEvents->headerRead = [this](const ZBPathString &path) {
        if (isCurrentPath(path))
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("didLoadCurrentFileInfo"), this);
    };
    // This controller observes the same notification: didUpdateSmallThumb puts the image into the
    // file's cache entry.
    m_loadEvents->smallThumbMade = [this](const ZBPathString &path, const ZBImagePtr &thumb) {
        NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("didUpdateSmallThumb"), this,
            {{QStringLiteral("filePath"), QVariant::fromValue(path)}, {QStringLiteral("image"), QVariant::fromValue(thumb)}});
    };
}

// Helpers that refer back to the controller go first, while its other members still exist. Then
// the observers, the auto-repeat timer and the key handling are released.
NavigateController::~NavigateController()
{
    *m_alive = false;
    m_loadEvents.reset();
    m_scrollSession.reset();
    m_editHandoff.reset();
    // The show keeps its data source unretained: it must not outlive it.
    m_slideshow.reset();
    registNotifications(false);
    stopAutoNavClockTimer();
    if (NavHost *main = navHost())
        main->registEquivalentResponder(this, false);
}

// ---------------------------------------------------------------- set-up

void NavigateController::setOpenGLView(NavImageView *view)
{
    m_view = view;
}

// Call this once the view is set. The observer of the view's scale, the fade proxy and the
// window's event filter all need the view, and each is skipped when there is none.
void NavigateController::awakeFromNib()
{
    registNotifications(true);
    if (m_view)
        m_view->setFitinMargins(0, 0, 0, 1.0);
    updateOpenGLViewSettingsByCurConfig();
    if (m_view && m_view->widget()) {
        m_openGLViewShowProxy = std::make_unique<ZBFadeShowProxy>(m_view->widget(), false);
        // Through this filter the window's resizes and deactivation reach eventFilter, and with
        // them end a running swipe.
        m_view->widget()->window()->installEventFilter(this);
    }
    updateStatusInfo(QString(), false, false);
    m_toolbarHooks.setFileImgBaseInfo(nullptr, 0);
}

void NavigateController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (!center.setObserving(this, m_registered, regist))
        return;
    auto add = [&](const char *name, const void *object, void (NavigateController::*handler)(const Notification &)) {
        center.addObserver(this, QString::fromLatin1(name), object,
                           [this, handler](const Notification &n) { (this->*handler)(n); });
    };
    add("willChangeMainShowMode", nullptr, &NavigateController::willChangeMainShowMode);
    add("didChangeMainShowMode", nullptr, &NavigateController::didChangeMainShowMode);
    add("didUpdateSmallThumb", nullptr, &NavigateController::didUpdateSmallThumb);
    add("fileModified", nullptr, &NavigateController::didFileModified);
    add("filesDeleted", nullptr, &NavigateController::didFilesDeleted);
    add("filesBatchRenamed", nullptr, &NavigateController::didFilesBatchRenamed);
    if (m_view && m_view->widget()) {
        // Narrowed to this view's widget, unlike the others, so that a zoom in another view does
        // not refresh this one.
        center.addObserver(this, QStringLiteral("doChangeScale"), m_view->widget(),
                           [this](const Notification &) { doChangeScale(); });
    }
    center.addObserver(this, QStringLiteral("didChangeOptionSetting"), nullptr,
                       [this](const Notification &) { didChangeOptionSetting(); });
    center.addObserver(this, QStringLiteral("didAutoHideCursor"), nullptr,
                       [this](const Notification &) { didAutoHideCursor(); });
}

void NavigateController::setStatusView(ZBBkgrdImageTextView *statusView, QWidget *statusContainer)
{
    m_statusView = statusView;
    m_statusContainer = statusContainer;
    // A proxy is bound to one widget, so a new status view gets a new proxy, and null drops the
    // old one.
    m_previewStatusShowProxy = statusView ? std::make_unique<ZBFadeShowProxy>(statusView) : nullptr;
    if (statusView)
        statusView->setBackgroundImageRep(ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
            QStringLiteral("BG_ZoomInfo"), QPointF(9, 9), QPointF(9, 9)));
    // A status set before the bubble existed was kept in these fields and is shown now.
    updateStatusInfo(m_statusText, m_statusShowWaiting, m_statusLoadingFlag);
}

NavHost *NavigateController::navHost() const { return NavHost::installed(); }

qint64 NavigateController::currentShowMode() const
{
    NavHost *main = navHost();
    // Without a host the mode is ShowModeNone, which is no viewer mode, so navigation requests no
    // images.
    return main ? main->showMode() : ShowModeNone;
}

// The queue belongs to the whole application: this cancels the operations of other users too, not
// only the viewer's loads.
void NavigateController::cancelSharedQueue() const
{
    AppServices *delegate = AppServices::shared();
    if (delegate && delegate->operationQueue())
        delegate->operationQueue()->cancelAllOperations();
}

// A null operation is accepted and ignored, so the result of createOperationForLoadImage can be
// passed on unchecked.
void NavigateController::addToSharedQueue(const std::shared_ptr<Operation> &operation) const
{
    AppServices *delegate = AppServices::shared();
    if (operation && delegate && delegate->operationQueue())
        delegate->operationQueue()->addOperation(operation);
}

// ---------------------------------------------------------------- list and cache

QList<ZBPathString> NavigateController::filePaths() const
{
    // QList shares its data until written to, so the copy is cheap and does not change when m_list
    // is sorted or merged later.
    return m_list ? m_list->sortedFilePaths() : QList<ZBPathString>();
}

// Null also while the current file has no cache entry, not only when there is no current file.
// curFileState reports both as 0.
ZBNavFileInfoPtr NavigateController::curFileInfo() const
{
    return m_curFilePath ? m_cacheFileInfos.value(*m_curFilePath) : nullptr;
}

// Only looks the file up. The acquire methods below also create the missing entry.
ZBNavFileInfoPtr NavigateController::fileInfoByPath(const ZBPathString &path) const
{
    return m_cacheFileInfos.value(path);
}

ZBNavFileInfoPtr NavigateController::fileInfoByIndex(quint64 index) const
{
    // A negative index turned into quint64 becomes huge, so this one comparison rejects it as
    // well.
    if (!m_list || index >= quint64(m_list->count()))
        return nullptr;
    return fileInfoByPath(m_list->sortedFilePaths().at(qsizetype(index)));
}

// Finds the entry or makes a new one. It stays until submitCacheOperation finds the file outside
// the keep window, or until the file is modified or deleted.
ZBNavFileInfoPtr NavigateController::acquireFileInfoByPath(const std::optional<ZBPathString> &path)
{
    if (!path)
        return nullptr;
    auto it = m_cacheFileInfos.find(*path);
    if (it != m_cacheFileInfos.end())
        return it.value();
    auto info = std::make_shared<ZBNavFileInfo>(*path);
    m_cacheFileInfos.insert(*path, info);
    return info;
}

ZBNavFileInfoPtr NavigateController::acquireFileInfoByIndex(quint64 index)
{
    if (!m_list || index >= quint64(m_list->count()))
        return nullptr;
    return acquireFileInfoByPath(m_list->sortedFilePaths().at(qsizetype(index)));
}

bool NavigateController::canSwitchToViewMode() const { return m_list && m_list->count() > 0; }

// ---------------------------------------------------------------- opening

void NavigateController::openFilePaths(const QList<ZBPathString> &filePaths, const QStringList &choosedOriginalPaths,
                                       bool includeSubDir)
{
    // Replaces the list with the one for the given paths. The current file is kept when the new
    // list contains it; otherwise the list is entered at its first file. The wider search is not
    // started here but from submitCacheOperation.
    if (filePaths.isEmpty())
        return;
    m_toolbarHooks.hideSandboxAccessTips(currentShowMode() == ShowModeViewer);

    NavSortFileInfoList list =
        m_photoSearchHandler->submitSearchTaskWithSearchedFilePaths(filePaths, choosedOriginalPaths, includeSubDir);
    if (MainConfig *config = mainConfig())
        list.sortFilesByType(config->sortByType());
    m_list = list;

    quint64 index = 0;
    if (m_curFilePath) {
        const qsizetype found = m_list->sortedFilePaths().indexOf(*m_curFilePath);
        if (found >= 0) {
            index = quint64(found);
            // The file is read again when it changed since it was cached.
            if (ZBNavFileInfoPtr entry = m_cacheFileInfos.value(*m_curFilePath)) {
                const ZBFileImgBaseInfoPtr header = entry->imgBaseInfo();
                // An entry without a header has no date to compare and is dropped as if the file
                // had changed.
                if (!header || header->fileModificationDate() != m_curFilePath->dateModified())
                    m_cacheFileInfos.remove(*m_curFilePath);
            }
        }
    }
    // Each file's record of requested image types starts afresh with the new list.
    m_loads.clear();
    navCurFileToIndexByFileListChanged(index);
}

// Makes the file at index the current one. It returns whether the path or the index changed; an
// index outside the list returns false and leaves everything as it was. With fileListChanged,
// images are requested even when the file stays the same, because its neighbours may be others
// now.
bool NavigateController::navCurFileToIndex(quint64 index, bool fileListChanged, bool navNext, bool quick)
{
    const QList<ZBPathString> paths = filePaths();
    if (index >= quint64(paths.size()))
        return false;

    // Copied before m_curFilePath is overwritten, as the reset test below has to compare the old
    // path with the new one.
    const std::optional<ZBPathString> previous = m_curFilePath;
    const ZBPathString &path = paths.at(qsizetype(index));
    // A running favorite animation ends when the list or the file changes, but not when the
    // current file is chosen again.
    if (fileListChanged || !previous || *previous != path)
        stopFavorFileAnimationTimer();
    bool changed;
    if (m_curFilePath && *m_curFilePath == path) {
        // The same file at another place, for example after a sort: only the index moves, and the
        // load records are kept.
        changed = m_curFileIndex != index;
        m_curFileIndex = index;
    } else {
        m_curFilePath = path;
        m_curFileIndex = index;
        m_loads.clear();
        changed = true;
    }

    // Has to run before curFileInfo() is read below, since it creates the cache entry of the new
    // file.
    if ((fileListChanged || changed) && isViewerMode(currentShowMode()))
        submitCacheOperation(navNext, quick);
    if (changed) {
        m_lastNavNext = navNext;
        scheduleImageAhead();
    }

    if (changed) {
        updateWindowTitle();
        const ZBNavFileInfoPtr info = curFileInfo();
        // The view is refilled unless it already shows this very file. After a mere change of
        // index, the cache entry is there, its path equals the previous one and it is unmodified,
        // so the picture, its scale and a pending turn stay.
        const bool reset = !info || !previous || *previous != info->filePath() || info->fileModified();
        if (reset && m_view) {
            MainConfig *config = mainConfig();
            m_view->didChangeFileByKeepPrevScale(config && config->keepZoomScale());
            // A cached small thumbnail, or nothing, replaces the old file's picture at once. The
            // two updates further down then bring in the better images that are already cached.
            m_view->setImage(info ? info->imageByType(ImageScaleTypeSmallThumb) : nullptr, 0);
            bool gif;
            if (info) {
                // Outside the viewer modes the file may have no cache entry; a temporary
                // ZBFileInfo then answers instead. Either way turning is switched off for a GIF.
                gif = SupportedFiles::isGifFile(*info);
            } else {
                const ZBFileInfo probe(path);
                gif = SupportedFiles::isGifFile(probe);
            }
            m_view->setImageSupportRotate(!gif);
            updateOpenGLViewImage(1);
            updateOpenGLViewImage();
            updatePreviewStatusUIForCurFile(false);
            checkShowHideNavigationWindow();
        }
    }

    // After a list change the caller posts this itself, behind didChangeFileList, so observers
    // have the new list before they hear of its current file.
    if (changed && !fileListChanged) {
        NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("didChangeCurFile"), this,
            {{QStringLiteral("filePath"), QVariant::fromValue(path)}, {QStringLiteral("quickNav"), quick}});
    }
    return changed;
}

// For each change of the list itself. didChangeFileList is posted even when the current file
// stays, didChangeCurFile only when path or index differ from their values at entry. A caller that
// has already replaced m_curFilePath, as the batch rename does, therefore does not cause it by the
// new path alone.
void NavigateController::navCurFileToIndexByFileListChanged(quint64 index)
{
    const std::optional<ZBPathString> before = m_curFilePath;
    const quint64 beforeIndex = m_curFileIndex;
    navCurFileToIndex(index, true, true, false);
    NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("didChangeFileList"), this,
        {{QStringLiteral("filePathList"), QVariant::fromValue(filePaths())}});
    // Repeated here because the title contains the number of files, which can change while path
    // and index stay the same.
    updateWindowTitle();
    if (before != m_curFilePath || beforeIndex != m_curFileIndex) {
        NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("didChangeCurFile"), this,
            {{QStringLiteral("filePath"), QVariant::fromValue(m_curFilePath.value_or(ZBPathString()))},
             {QStringLiteral("quickNav"), false}});
    }
}

void NavigateController::updateWindowTitle()
{
    if (!m_curFilePath)
        return;
    const QString name = ZBPathString::displayString(ZBPathString::lastPathComponent(m_curFilePath->path()));
    m_windowTitle = NavStepPolicy::windowTitle(name, qsizetype(m_curFileIndex), m_list ? m_list->count() : 0);
    m_representedFilename = m_curFilePath->path();
    if (m_view && m_view->widget()) {
        QWidget *window = m_view->widget()->window();
        // An explicit title takes precedence over the one Qt would derive from the file path set
        // next.
        window->setWindowTitle(m_windowTitle);
        window->setWindowFilePath(m_representedFilename);
    }
}

void NavigateController::startSearchFiles()
{
    // The search reports in batches, each with the merged list and the records it added. A batch
    // finds the current file's new index, requests images in a viewer mode and informs observers.
    // A list of at most one file is ignored.
    std::weak_ptr<bool> alive = m_alive;
    m_photoSearchHandler->startSearchWithBatchBlock(
        [this, alive](const NavSortFileInfoList &list, const QList<NavSortFileInfoPtr> &added) {
            if (alive.expired() || list.count() <= 1)
                return;
            const quint64 beforeIndex = m_curFileIndex;
            const std::optional<ZBPathString> beforePath = m_curFilePath;
            // Our list is the search's as it was before this batch: take the
            // new order and the batch's records, not a copy of the whole table.
            bool followed = false;
            // followMerged answers whether our list took the batch over. Only then may the search
            // for the current file begin at its old index.
            if (m_list)
                followed = m_list->followMerged(list, added);
            else
                m_list = list;
            // A merge only moves the current file down: look from its old place.
            qsizetype found = -1;
            if (m_curFilePath) {
                found = m_list->sortedFilePaths().indexOf(*m_curFilePath, followed ? qsizetype(m_curFileIndex) : 0);
                // When nothing is found from the old place on, the whole list is searched before
                // the current file is given up.
                if (found < 0 && followed)
                    found = m_list->sortedFilePaths().indexOf(*m_curFilePath);
            }
            if (found < 0) {
                m_curFileIndex = 0;
                m_curFilePath = m_list->sortedFilePaths().first();
                // The view still shows the old file until the loads arrive: a
                // turn pending on it must not be carried over to this file.
                if (m_view)
                    m_view->resetRotateAngle();
            } else {
                m_curFileIndex = quint64(found);
            }
            if (isViewerMode(currentShowMode()))
                submitCacheOperation(true, false);
            NotificationCenter::defaultCenter().postNotification(
                QStringLiteral("didChangeFileList"), this,
                {{QStringLiteral("filePathList"), QVariant::fromValue(filePaths())}});
            updateWindowTitle();
            if (m_curFileIndex != beforeIndex || m_curFilePath != beforePath) {
                NotificationCenter::defaultCenter().postNotification(
                    QStringLiteral("didChangeCurFile"), this,
                    {{QStringLiteral("filePath"), QVariant::fromValue(*m_curFilePath)},
                     {QStringLiteral("quickNav"), false}});
            }
        },
        [this, alive](bool noPermission) {
            if (!alive.expired() && noPermission)
                m_toolbarHooks.showSandboxAccessTips();
        });
}

// ---------------------------------------------------------------- file changes

void NavigateController::didFileModified(const Notification &notification)
{
    // Drops what is cached of the file, loads it again and redraws it if it is the current one. A
    // file without a cache entry needs none of this, as it is read when it is next wanted.
    const ZBPathString path = pathFromVariant(notification.userInfo.value(QStringLiteral("filePath")));
    ZBNavFileInfoPtr entry = m_cacheFileInfos.value(path);
    // Our own saves reload whatever the time stamp says: a coarse one (FAT,
    // exFAT) may not have moved between two quick saves.
    if (!entry || (notification.object != this && !entry->fileModified()))
        return;
    m_cacheFileInfos.remove(path);
    // Load results are stored into the cached entry, so a new one has to be in place before they
    // arrive.
    acquireFileInfoByPath(path);
    // Otherwise the record would still count the old content's images as requested.
    m_loads.remove(path);
    // During auto-repeat nothing is requested here: each step submits its own loads, and
    // endAutoNav submits once more at the end.
    if (isViewerMode(currentShowMode()) && !m_autoNavTimer)
        submitCacheOperation(true, false);
    if (isCurrentPath(path) && m_view) {
        m_view->didChangeFile();
        updateOpenGLViewImage(1);
        updateOpenGLViewImage();
        updatePreviewStatusUIForCurFile(false);
        checkShowHideNavigationWindow();
    }
}

void NavigateController::didFilesDeleted(const Notification &notification)
{
    // Also handles the controller's own deletions, which arrive through
    // postNotificationForDeletedFiles. Cache entries go first, even for files that the list does
    // not contain.
    const QList<ZBPathString> paths = pathListFromVariant(notification.userInfo.value(QStringLiteral("filePathList")));
    bool currentDeleted = false;
    for (const ZBPathString &p : paths) {
        m_cacheFileInfos.remove(p);
        if (isCurrentPath(p))
            currentDeleted = true;
    }
    if (!m_list)
        return;
    const bool removed = m_list->removeFromFiles(paths);
    // The search keeps its own list; without this its next batch could bring the deleted files
    // back.
    m_photoSearchHandler->removeFromSearchedFiles(paths);
    if (!removed)
        return;

    const qsizetype count = m_list->count();
    if (count > 0) {
        quint64 index;
        // When the current file is deleted its index stays, so the following file takes its place.
        // At the end it is clamped: with 5 files and index 4 deleted, min(4, 3) selects the new
        // last file. Otherwise the surviving current file is looked up, as its index may have
        // moved.
        if (currentDeleted || !m_curFilePath)
            index = std::min<quint64>(m_curFileIndex, quint64(count - 1));
        else
            index = quint64(std::max<qsizetype>(0, m_list->sortedFilePaths().indexOf(*m_curFilePath)));
        navCurFileToIndexByFileListChanged(index);
        return;
    }
    m_curFilePath.reset();
    m_curFileIndex = 0;
    m_photoSearchHandler->stopSearch();
    if (NavHost *main = navHost()) {
        const qint64 mode = main->showMode();
        // Show modes are single bits, so one test covers both modes. The opened-files viewer has
        // an empty mode of its own to go to.
        if (mode & (ShowModeViewer | ShowModeThumbnailBrowser))
            main->setShowMode(ShowModeStartBrowser);
        else if (mode == ShowModeOpenedFilesViewer)
            main->setShowMode(ShowModeOpenedFilesEmpty);
    }
}

void NavigateController::postNotificationForDeletedFiles(const QList<ZBPathString> &paths)
{
    // Does not edit the list itself: this controller hears its own notification, and
    // didFilesDeleted does the work at the same time as other observers do theirs.
    if (paths.isEmpty())
        return;
    NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("filesDeleted"), this, {{QStringLiteral("filePathList"), QVariant::fromValue(paths)}});
}

void NavigateController::didFilesBatchRenamed(const Notification &notification)
{
    // The notification maps each old path, as the key, to its new path. Pairs with an empty side
    // are left out.
    ZBPathRenameMap renames;
    for (auto it = notification.userInfo.constBegin(); it != notification.userInfo.constEnd(); ++it) {
        const ZBPathString to = pathFromVariant(it.value());
        if (!it.key().isEmpty() && !to.isEmpty())
            renames.insert(ZBPathString(it.key()), to);
    }
    if (renames.isEmpty() || !m_list)
        return;

    const bool renamed = m_list->renameForFiles(renames);
    m_photoSearchHandler->renameForSearchedFiles(renames);
    // The path itself is the fallback, so a current file that was not renamed keeps its name.
    const std::optional<ZBPathString> newCurrent =
        m_curFilePath ? std::optional<ZBPathString>(renames.value(*m_curFilePath, *m_curFilePath)) : std::nullopt;

    // Both tables move in two phases, so a file that takes another's old name
    // neither loses its entry nor overwrites the other's.
    QHash<ZBPathString, ZBNavFileInfoPtr> cache = m_cacheFileInfos;
    // Done on copies: cache and load records are put in place only after the list has reported a
    // rename.
    ZBRenameMap::applyToTable(cache, renames, [](const ZBPathString &newPath, ZBNavFileInfoPtr &&old) {
        // An entry holds its own path, so it is rebuilt for the new one and not just filed under
        // another key.
        return old ? old->navFileInfoByReplaceFilePath(newPath) : old;
    });
    QHash<ZBPathString, NavFileLoad> loads = m_loads;
    ZBRenameMap::applyToTable(loads, renames);

    if (!renamed)
        return;
    // Compared before the assignment below, after which the old name is gone.
    const bool samePath = newCurrent == m_curFilePath;
    m_curFilePath = newCurrent;
    const qsizetype found = m_curFilePath ? m_list->sortedFilePaths().indexOf(*m_curFilePath) : 0;
    m_cacheFileInfos = cache;
    m_loads = loads;
    // The new names may no longer be in sorted order. In ShowModeViewer the forced sort below
    // settles that at once; in another mode the flag makes didChangeMainShowMode sort when the
    // viewer returns.
    m_needReorderFilePaths = true;
    // indexOf answers -1 for a missing file, which max turns into the first index.
    navCurFileToIndexByFileListChanged(quint64(std::max<qsizetype>(found, 0)));
    if (currentShowMode() == ShowModeViewer) {
        if (MainConfig *config = mainConfig())
            sortFiles(config->sortByType(), true);
    }
    if (!samePath)
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("didRenameCurrentFile"), this);
}

void NavigateController::sortFiles(SortType sortType)
{
    // The notification goes out even when the order was already in force and nothing was sorted.
    // The overload with forceSort does not post it.
    sortFiles(sortType, false);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("didSortFileList"));
}

void NavigateController::sortFiles(SortType sortType, bool forceSort)
{
    // Returns before the flag is cleared, so an ignored type leaves a needed reordering noted.
    if (sortType == 0)
        return;
    m_needReorderFilePaths = false;
    MainConfig *config = mainConfig();
    // Choosing the order already in force does nothing. forceSort is for a list whose names
    // changed while the order stayed the same.
    if (!forceSort && config && sortType == config->sortByType())
        return;
    // Stored even when the list is too short to sort, because openFilePaths sorts the next list by
    // it.
    if (config)
        config->setSortByType(int(sortType));
    if (!m_list || m_list->count() < 2)
        return;
    m_list->sortFilesByType(sortType);
    const qsizetype found = m_curFilePath ? m_list->sortedFilePaths().indexOf(*m_curFilePath) : 0;
    m_loads.clear();
    navCurFileToIndexByFileListChanged(quint64(std::max<qsizetype>(found, 0)));
}

// ---------------------------------------------------------------- preload

QString NavigateController::loadOperationName(ImageScaleType type, const ZBPathString &path)
{
    return NavFileLoad::operationName(type, path);
}

QHash<ZBPathString, qint64> NavigateController::operationImageTypeMaskForCacheFiles() const
{
    // One mask of requested image types for each file that has a load record, whether or not the
    // images have arrived.
    QHash<ZBPathString, qint64> masks;
    for (auto it = m_loads.constBegin(); it != m_loads.constEnd(); ++it)
        masks.insert(it.key(), it.value().requestedMask());
    return masks;
}

// Brings the cache and the load queue in line with the current position. NavPreloadPolicy plans in
// indexes, and the plan is carried out in a fixed order: drop entries outside the keep window,
// free images of the remaining ones, create the operations, link them by dependencies, and only
// then queue them.
void NavigateController::submitCacheOperation(bool navNext, bool quick)
{
    if (!m_list || m_list->count() == 0 || !m_curFilePath)
        return;
    const QList<ZBPathString> paths = m_list->sortedFilePaths();
    const qsizetype count = paths.size();
    const qsizetype current = qsizetype(m_curFileIndex);
    // Guards the at() calls below against an index left from a longer list.
    if (current >= count)
        return;

    // The view's size decides which of the two fitted images is preloaded. Without a view the
    // check gets an empty size.
    const ImageScaleType fitType =
        photoLoader()->isSmallFitinTypeByCheckSize(m_view ? m_view->boundsSize() : QSizeF()) ? ImageScaleTypeFit1024x768
                                                                                             : ImageScaleTypeFitScreen;
    const NavPreloadPlan plan = NavPreloadPolicy::plan(count, current, m_toolbarHooks.photoBinMaxVisibleItemCount(),
                                                       navNext, quick, fitType);

    QSet<ZBPathString> keep;
    for (qsizetype i : plan.keepWindow)
        keep.insert(paths.at(i));
    QList<ZBImagePtr> released;
    for (auto it = m_cacheFileInfos.begin(); it != m_cacheFileInfos.end();) {
        // Entries outside the window go entirely. Their images are gathered in released first, so
        // that the last reference to a large one is not dropped here. erase returns the next
        // position, so the iterator is advanced only in the other branch.
        if (!keep.contains(it.key())) {
            if (it.value())
                released.append(it.value()->images().values());
            it = m_cacheFileInfos.erase(it);
        } else {
            ++it;
        }
    }
    QSet<ZBPathString> neighbours;
    for (qsizetype i : plan.neighbours)
        neighbours.insert(paths.at(i));
    for (auto it = m_cacheFileInfos.begin(); it != m_cacheFileInfos.end(); ++it) {
        // The current file keeps all its images.
        if (it.key() == *m_curFilePath || !it.value())
            continue;
        const auto before = it.value()->images();
        // Planned neighbours get level 2, the other files level 1. The copy taken before shows
        // afterwards which images were dropped, and it keeps them alive until released takes them
        // over.
        it.value()->freeImages(neighbours.contains(it.key()) ? 2 : 1);
        for (auto img = before.constBegin(); img != before.constEnd(); ++img) {
            if (!it.value()->imageByType(img.key()))
                released.append(img.value());
        }
    }
    releaseImagesOffMainThread(std::move(released));

    const ZBNavFileInfoPtr currentInfo = acquireFileInfoByPath(m_curFilePath);
    QList<std::shared_ptr<ZBBlockOperation>> operations;
    for (qsizetype n = 0; n < plan.requests.size(); ++n) {
        // The plan says before which request the search is due. It is started from a block and not
        // within this loop, because its batches call submitCacheOperation again. needStartSearch
        // is asked once more in the block, since another pass may have started the search by then.
        if (n == plan.searchStartPosition && m_photoSearchHandler->needStartSearch()) {
            std::weak_ptr<bool> alive = m_alive;
            std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
                [this, alive] {
                    if (!alive.expired() && m_photoSearchHandler->needStartSearch())
                        startSearchFiles();
                },
                0);
        }
        const NavLoadRequest &r = plan.requests.at(n);
        const ZBNavFileInfoPtr info = r.index == current ? currentInfo : acquireFileInfoByIndex(quint64(r.index));
        submitOperationForLoadImage(info, r.type, r.highPriority, operations);
    }
    // The preload of other files waits for the current file's fitted decode,
    // so that a cold file's first sharp frame does not share the processors
    // and memory bandwidth with a dozen neighbour decodes.
    const QString currentFit = loadOperationName(fitType, *m_curFilePath);
    std::shared_ptr<ZBBlockOperation> fitOperation;
    // This may find nothing, for example when the fitted image is not requested again; the loads
    // below then start without waiting for it.
    for (const auto &op : std::as_const(operations)) {
        if (op->queuePriority() == Operation::Normal && op->name() == currentFit)
            fitOperation = op;
    }
    // The speculative loads then run a few at a time, in list order.
    QList<std::shared_ptr<ZBBlockOperation>> speculative;
    for (const auto &op : std::as_const(operations)) {
        if (op->queuePriority() != Operation::Low)
            continue;
        // The fitted decode has Normal priority and this loop handles only Low ones, so it can
        // never come to wait for itself.
        if (fitOperation)
            op->addDependency(fitOperation);
        // Each load waits for the one kSpeculativeLoadsAtOnce places before it, which forms that
        // many parallel chains. If the constant were 3, the fourth load would wait for the first
        // and the fifth for the second.
        if (speculative.size() >= NavPreloadPolicy::kSpeculativeLoadsAtOnce)
            op->addDependency(speculative.at(speculative.size() - NavPreloadPolicy::kSpeculativeLoadsAtOnce));
        speculative.append(op);
    }
    // Queued last, because an operation already in the queue could start before its dependencies
    // were added.
    for (const auto &op : operations)
        addToSharedQueue(op);
}

void NavigateController::submitOperationForLoadImage(const ZBNavFileInfoPtr &info, ImageScaleType type,
                                                     bool highPriority,
                                                     QList<std::shared_ptr<ZBBlockOperation>> &operations)
{
    // Null results are left out, as submitCacheOperation uses the collected operations without
    // checking them.
    if (auto op = createOperationForLoadImage(info, type, highPriority, false))
        operations.append(op);
}

std::shared_ptr<ZBBlockOperation> NavigateController::createOperationForLoadImage(const ZBNavFileInfoPtr &info,
                                                                                  ImageScaleType type,
                                                                                  bool highPriority,
                                                                                  bool resetLoadMaskCache)
{
    if (!info)
        return nullptr;
    // This forgets the requests of all files, not only those of this one.
    if (resetLoadMaskCache)
        m_loads.clear();
    // operator[] creates the file's load record on its first request; later requests find what was
    // asked for before.
    return m_loads[info->filePath()].createOperation(info, type, highPriority, m_loadEvents);
}

void NavigateController::didLoadImage(const NavLoadResult &result)
{
    // Cache and view are updated first, so observers of didLoadImage find the image in place. They
    // are told even when the result was not stored.
    handleLoadResult(result);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("didLoadImage"), this, result.toUserInfo());
}

void NavigateController::handleLoadResult(const NavLoadResult &result)
{
    const ImageScaleType type = result.type;
    const bool current = isCurrentPath(result.filePath);
    // The file may have left the cache while it was loading, in which case store is given a null
    // entry. Nothing more happens here unless it reports that it stored the result.
    const NavFileLoad::Stored stored = NavFileLoad::store(m_cacheFileInfos.value(result.filePath), result, current);
    if (!stored.stored)
        return;
    if (!current) {
        // This may be the image the view should prepare for the next step, so the short wait
        // begins anew.
        if (type == ImageScaleTypeFit1024x768 || type == ImageScaleTypeFitScreen)
            scheduleImageAhead();
        return;
    }
    // A fitted image is first offered to the view as such. After any type the view is also given
    // whichever cached image now suits its scale.
    if (type == ImageScaleTypeFit1024x768 || type == ImageScaleTypeFitScreen)
        updateOpenGLViewImage(1);
    updateOpenGLViewImage();
    if (type == ImageScaleTypeSmallThumb)
        updatePreviewStatusUIForCurFile(false);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("didCurFileImageUpdated"), this, {{QStringLiteral("ImageScaleType"), type}});
    if (stored.headerLearned)
        center.postNotification(QStringLiteral("didLoadCurrentFileInfo"), this);
    if (type == ImageScaleTypeSmallThumb)
        center.postNotification(QStringLiteral("didLoadCurrentSmallThumb"), this);
    else if (type == ImageScaleTypeFit256)
        center.postNotification(QStringLiteral("didLoadCurrentLargeThumb"), this);
}

void NavigateController::scheduleImageAhead()
{
    // Puts the work off by 0.1 s. There is one timer, started again by each call, so a quick run
    // of steps or arriving images ends in a single preparation.
    if (!m_view)
        return;
    if (!m_imageAheadTimer)
        m_imageAheadTimer = std::make_unique<ZBBlockTimer>();
    std::weak_ptr<bool> alive = m_alive;
    m_imageAheadTimer->start(0.1, [this, alive] {
        if (!alive.expired())
            prepareImageAhead();
    });
}

void NavigateController::prepareImageAhead()
{
    // Gives the view the fitted image of the file that another step in the last direction would
    // show. With fewer than two files, no cached image or a GIF the view is given null.
    if (!m_view || !m_list)
        return;
    if (!isViewerMode(currentShowMode()))
        return;
    if (m_autoNavStarted) {
        scheduleImageAhead();   // a held key still steps: not idle yet
        return;
    }
    const qsizetype count = m_list->count();
    ZBImagePtr fit;
    if (count >= 2 && m_curFileIndex < quint64(count)) {
        const qsizetype next = NavPreloadPolicy::nextIndex(qsizetype(m_curFileIndex), count, m_lastNavNext);
        const ZBNavFileInfoPtr entry = fileInfoByIndex(quint64(next));
        const ZBFileImgBaseInfoPtr header = entry ? entry->imgBaseInfo() : nullptr;
        // The image a step shows first (a GIF shows its frames instead).
        if (entry && !(header && header->KJCMImageType() == KJCMImageTypeGIF)) {
            // The same preference as in updateOpenGLViewImage with mode 1. The two have to agree,
            // or the view would prepare an image that the step does not show.
            fit = entry->imageByType(ImageScaleTypeFit1024x768);
            if (!fit)
                fit = entry->imageByType(ImageScaleTypeFitScreen);
        }
    }
    m_view->prepareImageAhead(fit);
}

void NavigateController::didUpdateSmallThumb(const Notification &notification)
{
    const ZBPathString path = pathFromVariant(notification.userInfo.value(QStringLiteral("filePath")));
    const ZBNavFileInfoPtr entry = m_cacheFileInfos.value(path);
    const ZBImagePtr image = notification.userInfo.value(QStringLiteral("image")).value<ZBImagePtr>();
    if (entry && image && entry->updateSmallThumb(image))
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("didLoadCurrentSmallThumb"), this);
}

void NavigateController::updateOpenGLViewImage(qint64 imageMode)
{
    // Mode 1 offers the view the fitted image, mode 0 the cached image that suits its scale, and
    // any other mode sets a null image. Mode 0 also queues the load of a better image when the
    // scale calls for one, so it is called again after zooms, resizes and loads.
    if (!m_view)
        return;
    const ZBNavFileInfoPtr entry = curFileInfo();
    if (imageMode == 1) {
        if (entry) {
            const ZBFileImgBaseInfoPtr header = entry->imgBaseInfo();
            const bool gif = header && header->KJCMImageType() == KJCMImageTypeGIF;
            // A fitted image already in the view is kept, and a GIF gets none.
            if (!gif && !m_view->imageFitin()) {
                ZBImagePtr fit = entry->imageByType(ImageScaleTypeFit1024x768);
                if (!fit)
                    fit = entry->imageByType(ImageScaleTypeFitScreen);
                if (fit)
                    m_view->setImage(fit, 1);
            }
        }
    } else if (imageMode == 0) {
        if (!entry) {
            m_view->setImage(nullptr, 0);
        } else {
            bool failed = false;
            const ZBImagePtr matched = entry->matchImageByScale(m_view->scale(), nullptr, &failed);
            m_view->setImage(matched, 0);
            // The first image of a file places it, so the view's scale before
            // that belonged to the file shown earlier: what to show and what
            // to load next follow the scale the view has now.
            ImageScaleType preferred = ImageScaleTypeNone;
            const double scale = m_view->scale(), target = m_view->zoomTargetScale();
            const ZBImagePtr placed = entry->matchImageByScale(scale, &preferred, nullptr);
            if (placed && placed != matched)
                m_view->setImage(placed, 0);
            ImageScaleType preferredAtEnd = ImageScaleTypeNone;
            // While zooming in, the image needed at the target scale is considered too, so its
            // load can begin before the zoom arrives there.
            if (target > scale)
                entry->matchImageByScale(target, &preferredAtEnd, nullptr);
            const ImageScaleType load = NavPreloadPolicy::zoomLoadType(preferred, preferredAtEnd, target > scale);
            if (load != ImageScaleTypeNone)
                addToSharedQueue(createOperationForLoadImage(entry, load, true, false));
        }
    } else {
        m_view->setImage(nullptr, imageMode);
    }
    // Loaded on the first update that has a view. m_shadowTried keeps a missing shadow file from
    // being looked for at each later update.
    if (!m_shadowImage && !m_shadowTried) {
        if (ZBImagePtr shadow = acquireShadowImage())
            m_view->setShadowImage(shadow, QPointF(9, 12), QPointF(12, 21), QPointF(7, 6), QPointF(12, 13));
    }
}

void NavigateController::updatePreviewStatusUIForCurFile(bool onlyBubble)
{
    // The small thumbnail decides what is shown: once it is there the bubble hides, when it failed
    // the bubble names the bad image, and until then it says that the file is loading. onlyBubble
    // leaves the information line and the bad-file picture alone.
    const ZBNavFileInfoPtr entry = curFileInfo();
    bool failed = false;
    const ZBImagePtr thumb = entry ? entry->imageByType(ImageScaleTypeSmallThumb, &failed) : nullptr;
    if (thumb) {
        if (m_previewStatusShowProxy)
            m_previewStatusShowProxy->hideWithAnimation(false, false);
        updateStatusInfo(QString(), false, false);
    } else {
        if (m_previewStatusShowProxy)
            m_previewStatusShowProxy->showWithAnimation(false, false);
        if (failed)
            updateStatusInfo(Resources::string(QStringLiteral("IDS_BAD_IMAGE")), false, false);
        else
            updateStatusInfo(Resources::string(QStringLiteral("IDS_LOADING")), true, true);
    }
    if (!onlyBubble) {
        MainConfig *config = mainConfig();
        m_toolbarHooks.setFileImgBaseInfo(thumb ? thumb->originalImgBaseInfo() : nullptr,
                                     config ? config->filePropertyMask() : 0);
        if (failed && m_view)
            m_view->setImage(acquireBadFileImage(), 2);
    }
}

int NavigateController::curFileState() const
{
    // 0 while there is no entry or no thumbnail yet, 1 with a small thumbnail, 2 when it failed.
    // Zooming with a state check needs 1.
    const ZBNavFileInfoPtr entry = curFileInfo();
    if (!entry)
        return 0;
    bool failed = false;
    if (entry->imageByType(ImageScaleTypeSmallThumb, &failed))
        return 1;
    return failed ? 2 : 0;
}

ZBImagePtr NavigateController::acquireShadowImage()
{
    if (!m_shadowImage && !m_shadowTried) {
        m_shadowTried = true;
        m_shadowImage = loadOriginalImageByFileName(QStringLiteral("BG_PICShadow.tiff"));
    }
    return m_shadowImage;
}

ZBImagePtr NavigateController::loadOriginalImageByFileName(const QString &fileName) const
{
    if (fileName.isEmpty())
        return nullptr;
    // The images folder is searched first, so a file there hides one of the same name directly
    // among the resources.
    QString path = Resources::filePath(QStringLiteral("images/") + fileName);
    if (path.isEmpty())
        path = Resources::filePath(fileName);
    if (path.isEmpty())
        return nullptr;
    return photoLoader()->loadImage(ZBPathString(path), ImageScaleTypeFullSize, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- navigation

bool NavigateController::canDoAction(MainActionType mainActionType) const
{
    // A command gate may decide first. Only when it gives no answer is the viewer's state
    // collected here and judged by NavActionTable.
    if (m_commandGate) {
        if (const std::optional<bool> answer = m_commandGate->canDoAction(mainActionType))
            return *answer;
    }
    NavActionState state;
    state.loveIntroTipShown = curLoveIntroTipsShowStatus();
    state.curFileState = curFileState();
    if (const ZBNavFileInfoPtr info = curFileInfo())
        state.gif = SupportedFiles::isGifFile(*info);
    state.fileCount = m_list ? m_list->count() : 0;
    state.curIndex = m_curFileIndex;
    const QWidget *window = m_view && m_view->widget() ? m_view->widget()->window() : nullptr;
    NavHost *main = navHost();
    // Full screen may be known to the window itself or to the host; either is enough.
    state.fullScreen = (window && window->isFullScreen()) || (main && main->isFullScreen());
    state.desktopPictureAvailable = DesktopPicture::system().isAvailable();
    // Without a view the scale is 0 here, while curScale answers 1.
    state.scale = m_view ? m_view->scale() : 0;
    state.fitinMode = fitinMode();
    state.viewCanZoomIn = m_view && m_view->canZoom(true);
    state.viewCanZoomOut = m_view && m_view->canZoom(false);
    if (NavFavoriteFiles *favorites = favoriteFiles()) {
        state.favoritesAvailable = true;
        state.favorite = m_curFilePath && favorites->isFavoriteFile(*m_curFilePath);
        state.favoriteCount = favorites->favoriteFileCount();
    }
    return NavActionTable::canDoAction(state, mainActionType);
}

void NavigateController::rotateCurFile(qint64 rotateAction)
{
    // Indexed by the rotate action, so the order has to follow the RotateAction values. The range
    // test stands before the lookup and keeps it inside the table.
    static const MainActionType actionForRotate[] = {MainActionTypeNone, MainActionTypeRotateLeft,
                                                     MainActionTypeRotateRight, MainActionTypeFlipHorizontal,
                                                     MainActionTypeFlipVertical};
    if (rotateAction < RotateActionLeft || rotateAction > RotateActionFlipVertical
        || !canDoAction(actionForRotate[rotateAction]))
        return;
    // A swipe still moves the image; it is ended before the turn begins.
    abortScrollSession();
    if (m_view)
        m_view->rotate(rotateAction);
}

NavFileCommands &NavigateController::fileCommands()
{
    // Made on first use. The reference stays valid as long as the controller.
    if (!m_fileCommands)
        m_fileCommands = std::make_unique<NavFileCommands>(*this);
    return *m_fileCommands;
}

void NavigateController::copyCurFile() { fileCommands().copyCurFile(); }
void NavigateController::revealCurFileInFinder() { fileCommands().revealCurFileInFinder(); }
void NavigateController::deleteFiles(const QList<ZBPathString> &paths) { fileCommands().deleteFiles(paths); }
void NavigateController::deleteCurFile() { fileCommands().deleteCurFile(); }

NavSaveController &NavigateController::saveController()
{
    if (!m_saveController)
        m_saveController = std::make_unique<NavSaveController>(*this);
    return *m_saveController;
}

bool NavigateController::isCurFileModifiedAndCannotOverwriteable() const
{
    // The question is const for callers, but the save controller may have to be created to answer
    // it, hence the cast.
    return const_cast<NavigateController *>(this)->saveController().isCurFileModifiedAndCannotOverwriteable();
}

void NavigateController::checkAndSaveCurFile(bool navToSavedFile, bool cancelAlternateButton,
                                             std::function<void(int)> completeSaveBlock)
{
    // The block is not moved here: a gate that returns false leaves the question, and with it the
    // block, to the save controller.
    if (m_commandGate && m_commandGate->checkAndSaveCurFile(navToSavedFile, cancelAlternateButton, completeSaveBlock))
        return;
    saveController().checkAndSaveCurFile(navToSavedFile, cancelAlternateButton, std::move(completeSaveBlock));
}

NavigateSaveFileSession &NavigateController::navigateSaveFileSession()
{
    return saveController().navigateSaveFileSession();
}

void NavigateController::beginSaveCurFileToPath(const QString &path, const std::optional<SaveParameters> &saveParameters,
                                                std::function<void(int)> completeBlock)
{
    saveController().beginSaveCurFileToPath(path, saveParameters, std::move(completeBlock));
}

void NavigateController::saveAsCurFile()
{
    // A running turn is brought to its end first, so that the save starts from the final angle.
    if (m_view)
        m_view->endRotate();
    saveAsCurFile(true, nullptr);
}

void NavigateController::saveAsCurFile(bool navToSavedFile, std::function<void(int)> completeBlock)
{
    saveController().saveAsCurFile(navToSavedFile, std::move(completeBlock));
}

void NavigateController::endSaveCurFileToPath(const QUrl &fileUrl, int saveResult, bool navToSavedFile,
                                              std::function<void(int)> completeBlock)
{
    saveController().endSaveCurFileToPath(fileUrl, saveResult, navToSavedFile, std::move(completeBlock));
}

void NavigateController::switchToEdit()
{
    // The hand-off is made by whichever of the three edit calls comes first and is then kept until
    // the controller goes.
    if (!m_editHandoff)
        m_editHandoff = std::make_unique<NavEditHandoff>(this);
    m_editHandoff->switchToEdit();
}

void NavigateController::editCurFile(NavEditTarget *editViewController)
{
    if (!m_editHandoff)
        m_editHandoff = std::make_unique<NavEditHandoff>(this);
    m_editHandoff->editCurFile(editViewController);
}

void NavigateController::editCurFile(const QImage &image, NavEditTarget *editViewController)
{
    if (!m_editHandoff)
        m_editHandoff = std::make_unique<NavEditHandoff>(this);
    m_editHandoff->editCurFile(image, editViewController);
}

void NavigateController::doNavCurFileToNext(bool next) { doNavCurFileToNext(next, false, nullptr); }

// Steps one file on or back after the save check. completeNavBlock gets true only after a plain
// step; after an alternate or saved-as result it gets false although navFile ran, which keeps
// beginAutoNav from repeating. It is not called at all when the step is refused at the start or
// the check gives some other result.
void NavigateController::doNavCurFileToNext(bool next, bool quick, std::function<void(bool moved)> completeNavBlock)
{
    // While an auto-repeat timer is held its own steps do the moving, so the key-downs that keep
    // arriving are ignored here.
    if (!canDoAction(next ? MainActionTypeNext : MainActionTypePrevious) || m_autoNavTimer)
        return;
    if (m_previewStatusShowProxy)
        m_previewStatusShowProxy->hideWithAnimation(false, false);
    abortScrollSession();
    if (m_view)
        m_view->endRotate();
    std::weak_ptr<bool> alive = m_alive;
    checkAndSaveCurFile(false, false, [this, alive, next, quick, completeNavBlock](int result) {
        if (alive.expired())
            return;
        // The range relies on the order of the CheckAndSave values: a new value placed between
        // these two would count as a plain step.
        if (result >= CheckAndSaveNothingPending && result <= CheckAndSaveInPlaceCancelled) {
            const bool moved = navFile(next, quick);
            if (completeNavBlock)
                completeNavBlock(moved);
        } else if (result == CheckAndSaveAlternate || result == CheckAndSaveSavedAs) {
            navFile(next, false);
            if (completeNavBlock)
                completeNavBlock(false);
        }
    });
}

void NavigateController::doNavCurFileByPageUp(bool up)
{
    const qsizetype count = m_list ? m_list->count() : 0;
    if (count == 0)
        return;
    // Until the photo bin has measured a page, a page is one file.
    qsizetype page = m_toolbarHooks.photoBinWholeVisibleItemCountOfCurPage();
    // pageStepIndex moves by the page less one, so 2 gives a step of one file.
    if (page <= 0)
        page = 2;
    const qsizetype index = NavStepPolicy::pageStepIndex(qsizetype(m_curFileIndex), count, page, up);
    doNavCurFileToIndex(quint64(index), false, nullptr);
}

void NavigateController::doNavCurFileToFirst(bool first)
{
    const qsizetype count = m_list ? m_list->count() : 0;
    if (count == 0)
        return;
    doNavCurFileToIndex(first ? 0 : quint64(count - 1), false, nullptr);
}

void NavigateController::doNavCurFileToIndex(quint64 index, bool byGestureScroll,
                                             std::function<void(bool cancelled)> completeBlock)
{
    const qsizetype count = m_list ? m_list->count() : 0;
    // Nothing to do is not a cancellation: the block still gets false, so a caller waiting for it
    // can go on.
    if (index == m_curFileIndex || index >= quint64(count)) {
        if (completeBlock)
            completeBlock(false);
        return;
    }
    if (m_previewStatusShowProxy)
        m_previewStatusShowProxy->hideWithAnimation(false, false);
    // A swipe that commits comes here itself and must not be aborted by its own last step.
    if (!byGestureScroll)
        abortScrollSession();
    if (m_view)
        m_view->endRotate();
    // Kept beside the index, because saving under another name can change the list before the
    // answer comes.
    const ZBPathString target = m_list->sortedFilePaths().at(qsizetype(index));
    std::weak_ptr<bool> alive = m_alive;
    checkAndSaveCurFile(false, false, [this, alive, index, target, completeBlock](int result) {
        if (alive.expired())
            return;
        if (result >= CheckAndSaveNothingPending && result <= CheckAndSaveSavedAs) {
            // Loads still waiting for the old position are cancelled, so that those for the new
            // file do not queue behind them.
            cancelSharedQueue();
            quint64 to = index;
            // If the saved file was inserted at 2, a target that was at 5 is now at 6, so it is
            // looked up by its path.
            if (result == CheckAndSaveSavedAs && m_list)
                to = quint64(std::max<qsizetype>(0, m_list->sortedFilePaths().indexOf(target)));
            navCurFileToIndex(to, false, true, false);
            if (completeBlock)
                completeBlock(false);
        } else if (completeBlock) {
            // With the remaining results the current file stays, and the caller learns that the
            // move was cancelled.
            completeBlock(true);
        }
    });
}

// Moves without a save check, so a pending turn has to be settled before, as doNavCurFileToNext
// does. Auto-repeat calls it directly after its first, checked step. The result says that the list
// has at least two files, not that the index changed.
bool NavigateController::navFile(bool next, bool quick)
{
    const qsizetype count = m_list ? m_list->count() : 0;
    if (count < 2)
        return false;
    const qsizetype index = NavPreloadPolicy::nextIndex(qsizetype(m_curFileIndex), count, next);
    cancelSharedQueue();
    navCurFileToIndex(quint64(index), false, next, quick);
    return true;
}

// Starts repeated stepping, for a held key or a held arrow button. Keys pass delayEnd: each
// further key-down starts the 0.15 s wait again, and stepping ends once they stop coming. An arrow
// button is ended by its release instead.
void NavigateController::beginAutoNav(bool next, bool delayEnd)
{
    m_autoNavStarted = true;
    if (delayEnd) {
        if (!m_autoNavDelayEndTimer)
            m_autoNavDelayEndTimer = std::make_unique<ZBBlockTimer>();
        std::weak_ptr<bool> alive = m_alive;
        m_autoNavDelayEndTimer->start(NavStepPolicy::kAutoNavDelayEnd, [this, alive] {
            if (!alive.expired())
                endAutoNav();
        });
    }
    std::weak_ptr<bool> alive = m_alive;
    doNavCurFileToNext(next, true, [this, alive, next](bool moved) {
        if (alive.expired() || !moved)
            return;
        // The save check can outlast the key press. Then no repeating starts, and the full preload
        // that the quick step left out is requested now.
        if (!m_autoNavStarted) {
            submitCacheOperation(true, false);
            return;
        }
        // beginTime is when repeating began, after the save check, and not the key-down.
        // timerForAutoNav measures from it.
        m_autoNavUserInfo = {{QStringLiteral("next"), next}, {QStringLiteral("beginTime"), Clock::current().now()}};
        scheduleAutoNavTimer(NavStepPolicy::kAutoNavFirstDelay);
        // The view takes no input while files fly past; endAutoNav enables it again.
        if (m_view)
            m_view->setEnable(false);
    });
}

// Clock::current() can be replaced while a timer runs. The clock that started the timer is
// therefore remembered along with its lifetime, so the timer is stopped on that same clock, and
// not at all when the clock is gone.
void NavigateController::scheduleAutoNavTimer(double delay)
{
    stopAutoNavClockTimer();
    m_autoNavClock = &Clock::current();
    m_autoNavClockLifetime = m_autoNavClock->lifetime();
    std::weak_ptr<bool> alive = m_alive;
    m_autoNavTimer = m_autoNavClock->startTimer(delay, false, [this, alive] {
        if (!alive.expired())
            timerForAutoNav();
    });
}

void NavigateController::stopAutoNavClockTimer()
{
    if (m_autoNavTimer && m_autoNavClock && !m_autoNavClockLifetime.expired())
        m_autoNavClock->stopTimer(m_autoNavTimer);
}

// Takes one step and schedules the next. Each step gets a timer of its own because the delay
// shrinks: about 0.16 s at 0.2 s into the repeat, 0.04 s at 3.3 s. When no step is possible,
// repeating stops and the full preload is requested.
void NavigateController::timerForAutoNav()
{
    const bool next = m_autoNavUserInfo.value(QStringLiteral("next")).toBool();
    if (navFile(next, true)) {
        const double t = Clock::current().now() - m_autoNavUserInfo.value(QStringLiteral("beginTime")).toDouble();
        scheduleAutoNavTimer(NavStepPolicy::autoNavInterval(t));
    } else {
        // The field keeps the ended timer until auto-repeat ends.
        stopAutoNavClockTimer();
        submitCacheOperation(true, false);
    }
}

// Harmless when nothing repeats: the view is enabled anyway, and the full preload follows only if
// a timer was held. Setting the timer field back to 0 is what lets single steps and swipes through
// again.
void NavigateController::endAutoNav()
{
    m_autoNavStarted = false;
    if (m_view)
        m_view->setEnable(true);
    if (m_autoNavTimer) {
        stopAutoNavClockTimer();
        m_autoNavTimer = 0;
        submitCacheOperation(true, false);
    }
}

// ---------------------------------------------------------------- input

bool NavigateController::performKeyDownEquivalent(const Event &event)
{
    // Answers true only for the keys it uses: left and right step between files, Command with up
    // or down zooms, and Delete removes the file. Anything but a single character is left to
    // others.
    const QString chars = event.charactersIgnoringModifiers();
    if (chars.size() != 1)
        return false;
    const char16_t ch = chars.at(0).unicode();
    const quint64 flags = event.modifierFlags();
    // Arrow keys are expected with the numeric-pad flag set, as in AppKit key events; an arrow
    // without it is not taken.
    const bool numericPad = flags & Event::NumericPadFlag;
    const bool command = flags & Event::CommandFlag;
    const bool shiftControlOption = flags & (Event::ShiftFlag | Event::ControlFlag | Event::OptionFlag);

    if ((ch == Event::LeftArrowChar || ch == Event::RightArrowChar) && numericPad && !shiftControlOption) {
        // A new press (not the system's key repeat) always steps once: it ends
        // the auto-repeat that an earlier press started.
        if (!event.isARepeat() && m_autoNavStarted)
            endAutoNav();
        // No key-up is handled here, so stepping and zooming by key both ask for the delayed end.
        beginAutoNav(ch == Event::RightArrowChar, true);
        return true;
    }
    if ((ch == Event::UpArrowChar || ch == Event::DownArrowChar) && numericPad && command && !shiftControlOption) {
        beginArrowKeyZoom(ch == Event::UpArrowChar, true);
        return true;
    }
    // The Delete key moves the file to the trash; Backspace is left alone.
    if (ch == Event::ForwardDeleteChar && !shiftControlOption && !command) {
        deleteCurFile();
        return true;
    }
    return false;
}

// Shows the arrows while the pointer is over them or their hover areas; never consumes the event.
bool NavigateController::performMouseMovedEquivalent(const Event &event)
{
    if (!m_nextPrevShowProxy || !m_list || m_list->count() <= 1)
        return false;
    // The arrows stand before their hover strips, so a point inside both counts as over the arrow.
    // i >= 2 tells the proxy that only a strip was hit.
    const QWidget *candidates[] = {m_btnNext, m_btnPrev, m_viewNextHitest, m_viewPrevHitest};
    for (int i = 0; i < 4; ++i) {
        const QWidget *w = candidates[i];
        if (!w || !w->parentWidget() || !w->window())
            continue;
        // The event is in window coordinates, while geometry() is in those of the parent, so the
        // point is brought down to the parent first.
        const QPointF inParent = w->parentWidget()->mapFrom(w->window(), event.windowPos());
        if (QRectF(w->geometry()).contains(inParent)) {
            m_nextPrevShowProxy->showWithAnimation(true, i >= 2);
            return false;
        }
    }
    m_nextPrevShowProxy->hideWithAnimation(true, true);
    return false;
}

void NavigateController::setNextPrevButtons(ZBButton *prev, ZBButton *next, QWidget *prevHitTest,
                                            QWidget *nextHitTest, QWidget *container)
{
    m_btnPrev = prev;
    m_btnNext = next;
    m_viewPrevHitest = prevHitTest;
    m_viewNextHitest = nextHitTest;
    // As the buttons' delegate the controller gets buttonMouseDown and buttonMouseUp, which start
    // and end the repeated stepping.
    for (ZBButton *b : {prev, next}) {
        if (b)
            b->setButtonDelegate(this);
    }
    if (prev)
        prev->setImageName(QStringLiteral("E_ARROW_LEFT"));
    if (next)
        next->setImageName(QStringLiteral("E_ARROW_RIGHT"));
    // One proxy on the common container fades both arrows together.
    m_nextPrevShowProxy = container ? std::make_unique<ZBFadeShowProxy>(container) : nullptr;
}

void NavigateController::buttonMouseDown(ZBButton *button)
{
    if (button && (button == m_btnPrev || button == m_btnNext))
        beginAutoNav(button == m_btnNext);
}

void NavigateController::buttonMouseUp(ZBButton *button)
{
    if (button && (button == m_btnPrev || button == m_btnNext))
        endAutoNav();
}

void NavigateController::didAutoHideCursor()
{
    // No mouse move comes when the cursor hides by itself, so the arrows are hidden from here.
    if (currentShowMode() == ShowModeViewer && m_nextPrevShowProxy)
        m_nextPrevShowProxy->hideWithAnimation(true, false);
}

bool NavigateController::gestureScrollAcceptablePhase(int phase) const
{
    // A cancelled phase only matters to a swipe under way; without one it must not reach the save
    // check.
    switch (phase) {
    case Event::PhaseBegan:
    case Event::PhaseChanged:
    case Event::PhaseEnded:
        return true;
    case Event::PhaseCancelled:
        return gestureScrollSessionRunning();
    default:
        return false;
    }
}

bool NavigateController::canDragImageWithoutCheckCursorPosition() const
{
    return m_view && m_view->canDragImageWithoutCheckCursorPosition();
}

void NavigateController::abortScrollSession()
{
    // Does nothing outside ShowModeViewer or without a session, so commands can call it
    // unconditionally.
    if (currentShowMode() == ShowModeViewer && m_scrollSession)
        m_scrollSession->abortScrollSession();
}

bool NavigateController::gestureScrollSessionRunning() const
{
    return m_scrollSession && m_scrollSession->scrollSessionRunning();
}

// Makes the session on first use, once both the OpenGL view and the favorites container exist.
// Until then it returns null, which callers have to check, and the next call tries again.
NavGestureScrollFileSession *NavigateController::gestureScrollFileSession()
{
    if (!m_scrollSession) {
        auto *gl = m_view ? qobject_cast<ZBOpenGLView *>(m_view->widget()) : nullptr;
        if (!gl || !m_viewNavFavContainer)
            return nullptr;
        m_scrollSession = std::make_unique<NavGestureScrollFileSession>(gl, m_viewNavFavContainer, this);
    }
    return m_scrollSession.get();
}

bool NavigateController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the top-level window, so the sender is compared with the window the view
    // is in now. Events are only watched and still reach the window.
    if (m_view && m_view->widget() && watched == m_view->widget()->window()) {
        if (event->type() == QEvent::Resize)
            didResizeWindow();
        else if (event->type() == QEvent::WindowDeactivate)
            didResignWindow();
    }
    return QObject::eventFilter(watched, event);
}

void NavigateController::didResignWindow() { abortScrollSession(); }

void NavigateController::didResizeWindow()
{
    // A swipe travels between rectangles computed for the old size. The new size can also change a
    // fitted scale, and then another image may suit it better.
    abortScrollSession();
    updateOpenGLViewImage();
}

// Decides whether a scroll event swipes between files, steps by wheel notches or is left to the
// view for panning and zooming. True means the event is used up. The tests stand in order of
// priority: navigator, swipe, pan, wheel zoom, wheel steps.
bool NavigateController::performScrollWheelEquivalent(const Event &rawEvent)
{
    // Over the navigator the wheel and the touchpad drive the navigator.
    if (m_navigateView && m_navigateView->containsWindowPoint(rawEvent.windowPos()))
        return false;
    Event event = rawEvent;
    if (NavScrollWheelInput::needsSynthesizedPhases(rawEvent)) {
        std::weak_ptr<bool> alive = m_alive;
        // The gesture's closing event comes back into this method later. It already carries a
        // phase, so it takes the swipe path without starting the quiet timer again.
        event = m_scrollInput.phasedEvent(rawEvent, [this, alive](const Event &ended) {
            if (!alive.expired() && currentShowMode() == ShowModeViewer)
                performScrollWheelEquivalent(ended);
        });
    }
    const qsizetype count = m_list ? m_list->count() : 0;
    // A swipe needs a phase, at least two files and no auto-repeat. An image that can be dragged
    // is panned instead.
    if ((gestureScrollAcceptablePhase(event.phase()) || gestureScrollAcceptablePhase(event.momentumPhase())) &&
        !canDragImageWithoutCheckCursorPosition() && count >= 2 && !m_autoNavTimer) {
        if (m_view) {
            m_view->abortZoom();
            m_view->endRotate();
        }
        // With a pending turn the gesture does not drag the files but becomes a single step after
        // the save check. The optional keeps track of it: empty without a turn, 0 while the
        // direction is still unknown, and otherwise the delta that decides the direction.
        if (m_view && m_view->angleRotate().isRotatedOrFlipped()) {
            if ((event.phase() | event.momentumPhase()) & Event::PhaseBegan)
                m_gestureScrollDeltaForModifiedFile = 0.0;
            // The larger movement counts and a tie is horizontal, as in
            // NavSwipeGeometry::directionForDelta.
            const double delta = std::abs(event.scrollingDeltaX()) >= std::abs(event.scrollingDeltaY())
                ? event.scrollingDeltaX()
                : event.scrollingDeltaY();
            if (delta != 0 && m_gestureScrollDeltaForModifiedFile)
                m_gestureScrollDeltaForModifiedFile = delta;
        } else {
            m_gestureScrollDeltaForModifiedFile.reset();
        }
        // With the direction still unknown the event is used up without asking about the save.
        if (m_gestureScrollDeltaForModifiedFile && *m_gestureScrollDeltaForModifiedFile == 0)
            return true;
        // The block gets its own copies of this value and of the event, as the member can change
        // before the answer comes.
        const std::optional<double> kept = m_gestureScrollDeltaForModifiedFile;
        std::weak_ptr<bool> alive = m_alive;
        checkAndSaveCurFile(false, false, [this, alive, kept, event](int result) {
            if (alive.expired())
                return;
            if (result >= CheckAndSaveNothingPending && result <= CheckAndSaveSavedAs) {
                if (!kept || *kept == 0) {
                    if (m_previewStatusShowProxy)
                        m_previewStatusShowProxy->hideWithAnimation(false, false);
                    if (NavGestureScrollFileSession *session = gestureScrollFileSession())
                        session->scrollWheel(event);
                    return;
                }
                // A negative delta leads to the next file, the same sense as in NavSwipeGeometry.
                const bool next = *kept < 0;
                if (!navFile(next, false))
                    submitCacheOperation(next, false);
            }
            m_gestureScrollDeltaForModifiedFile.reset();
        });
        return true;
    }
    // A touchpad gesture that is not a swipe pans the image (the view's own handling).
    if (NavScrollWheelInput::isGesture(event))
        return false;
    MainConfig *config = mainConfig();
    // Zooming by wheel is done by the view, which updateOpenGLViewSettingsByCurConfig has told to
    // do so.
    if (config && config->zoomWhileMouseWheel())
        return false;
    if (config && config->mouseWheelEnabled() && event.scrollingDeltaY() != 0) {
        // One file per notch; the parts of a notch of a fine-grained wheel add up.
        const int steps = m_scrollInput.takeWheelSteps(event.scrollingDeltaY());
        // A positive delta goes back and a negative one forward: -2 steps twice to the next file.
        // Each step goes through its own save check.
        for (int i = 0; i < std::abs(steps); ++i)
            doNavCurFileToNext(steps < 0);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- zoom

void NavigateController::switchToScaleMode(qint64 scaleMode)
{
    // Indexed by the scale mode, so the order has to follow the ScaleMode values. The largest
    // scale is allowed whenever zooming in is.
    static const MainActionType actionForMode[] = {MainActionTypeNone, MainActionTypeZoomToFit,
                                                   MainActionTypeActualSize, MainActionTypeZoomIn};
    if (scaleMode < ScaleModeFitin || scaleMode > ScaleModeMaxScale || !canDoAction(actionForMode[scaleMode]))
        return;
    abortScrollSession();
    if (m_view)
        m_view->switchToScaleMode(scaleMode);
}

void NavigateController::setScale(double scale)
{
    if (m_view)
        m_view->setScale(scale);
}

void NavigateController::doZoomCurFile(bool zoomIn)
{
    // Works like one press of a zoom key: the timer ends the zoom shortly afterwards.
    if (canDoAction(zoomIn ? MainActionTypeZoomIn : MainActionTypeZoomOut))
        beginArrowKeyZoom(zoomIn, true);
}

void NavigateController::beginArrowKeyZoom(bool zoomIn, bool delayEnd)
{
    if (!m_imageZoomTimer)
        m_imageZoomTimer = std::make_unique<ZBBlockTimer>();
    // The pending end is called off first, so that a repeated key keeps the zoom running instead
    // of ending and starting it again each time.
    m_imageZoomTimer->stop();
    abortScrollSession();
    if (!m_view)
        return;
    m_view->beginArrowKeyZoom(zoomIn);
    // endArrowKeyZoom enables the view again under the same condition, so the two tests have to
    // stay alike.
    if (m_view->animationZoom())
        m_view->setEnable(false);
    if (delayEnd) {
        std::weak_ptr<bool> alive = m_alive;
        m_imageZoomTimer->start(kArrowKeyZoomDelayEnd, [this, alive] {
            if (!alive.expired())
                endArrowKeyZoom();
        });
    }
}

void NavigateController::endArrowKeyZoom()
{
    if (!m_view)
        return;
    if (m_view->animationZoom())
        m_view->setEnable(true);
    m_view->endArrowKeyZoom();
}

bool NavigateController::canZoom(bool zoomIn, bool checkCurFileState) const
{
    // With the state check a file that is still loading or cannot be read is not zoomed, whatever
    // the view says.
    if (checkCurFileState && curFileState() != 1)
        return false;
    return m_view && m_view->canZoom(zoomIn);
}

// Without a view the scales are 1 and the view counts as fitted, so callers need no check of their
// own.
double NavigateController::curScale() const { return m_view ? m_view->scale() : 1.0; }
double NavigateController::curMinScale() const { return m_view ? m_view->curMinScale() : 1.0; }
double NavigateController::curMaxScale() const { return m_view ? m_view->curMaxScale() : 1.0; }
bool NavigateController::fitinMode() const { return !m_view || m_view->fitinMode(); }

void NavigateController::doChangeScale()
{
    // A new scale can call for a sharper image, and it can make the image draggable, which is what
    // brings up the navigator.
    updateOpenGLViewImage();
    checkShowHideNavigationWindow();
}

ZBImageRotateAngle NavigateController::angleRotate() const { return m_view ? m_view->angleRotate() : ZBImageRotateAngle(); }

void NavigateController::setNavigateView(NavigateView *navigateView) { m_navigateView = navigateView; }
NavigateView *NavigateController::navigateView() const { return m_navigateView; }

void NavigateController::checkShowHideNavigationWindow()
{
    if (!m_navigateView)
        return;
    // The navigator is shown just while the image can be dragged. It is bound to the view before
    // each show, so it follows a view that was replaced.
    if (canDragImageWithoutCheckCursorPosition()) {
        if (auto *gl = m_view ? qobject_cast<ZBOpenGLView *>(m_view->widget()) : nullptr)
            m_navigateView->bindOpenGLView(gl);
        m_navigateView->show();
    } else {
        m_navigateView->hide();
    }
}

// ---------------------------------------------------------------- settings and modes

void NavigateController::updateOpenGLViewSettingsByCurConfig()
{
    MainConfig *config = mainConfig();
    if (!m_view || !config)
        return;
    // The value passed to the view is 1 with the wheel switched off, 0 when it zooms and 2 when it
    // steps between files.
    int action;
    if (!config->mouseWheelEnabled())
        action = 1;
    else
        action = config->zoomWhileMouseWheel() ? 0 : 2;
    m_view->setMouseWheelAction(action);
    m_view->setAnimationZoom(config->animationZoom());
}

void NavigateController::didChangeOptionSetting()
{
    updateOpenGLViewSettingsByCurConfig();
    const ZBNavFileInfoPtr entry = curFileInfo();
    MainConfig *config = mainConfig();
    // The choice of file properties may be among the changed options, so the information line is
    // filled again with the present mask.
    m_toolbarHooks.setFileImgBaseInfo(entry ? entry->imgBaseInfo() : nullptr, config ? config->filePropertyMask() : 0);
}

bool NavigateController::checkVisibleForShowMode(qint64 showMode)
{
    // The image stays on screen with the favorites too, only with a margin around it, so a change
    // between these two modes neither hides nor shows the view.
    return showMode & (ShowModeViewer | ShowModeFavorites);
}

void NavigateController::willChangeMainShowMode(const Notification &notification)
{
    // Requests the images before the switch, so that they are under way when the viewer appears.
    // submitCacheOperation is called directly, because the checks elsewhere would still see the
    // old mode.
    const qint64 mode = notification.userInfo.value(QStringLiteral("new")).toLongLong();
    if (isViewerMode(mode)) {
        m_loads.clear();
        submitCacheOperation(true, false);
    }
}

void NavigateController::didChangeMainShowMode(const Notification &notification)
{
    const qint64 oldMode = notification.userInfo.value(QStringLiteral("old")).toLongLong();
    const qint64 newMode = notification.userInfo.value(QStringLiteral("new")).toLongLong();
    const bool newVisible = checkVisibleForShowMode(newMode);
    const bool oldVisible = checkVisibleForShowMode(oldMode);

    // Changes to and from the crop and thumbnail modes fade, the others switch at once. On the way
    // to the slideshow the image view is left as it is.
    if (m_openGLViewShowProxy) {
        if (!newVisible) {
            if (newMode == ShowModeCrop || newMode == ShowModeThumbnailBrowser)
                m_openGLViewShowProxy->hideWithAnimation(true, false);
            else if (newMode != ShowModeSlideshow)
                m_openGLViewShowProxy->hideWithAnimation(false, false);
        } else if (!oldVisible) {
            m_openGLViewShowProxy->showWithAnimation(
                oldMode == ShowModeCrop || oldMode == ShowModeThumbnailBrowser, false);
        }
    }

    if (newMode == ShowModeViewer) {
        // A visible old mode here means coming back from the favorites, so the margin shrinks to
        // nothing again.
        if (oldVisible)
            reduceImageForFavSwitch(false);
        else if ((oldMode == ShowModeNone || (oldMode & (1 | ShowModeStartBrowser))) && m_nextPrevShowProxy)
            m_nextPrevShowProxy->showWithAnimation(true, true);   // hints at the arrows
        // A batch rename made in another mode left its sorting for this moment.
        if (m_needReorderFilePaths) {
            if (MainConfig *config = mainConfig())
                sortFiles(config->sortByType(), true);
        }
    } else {
        if (newMode == ShowModeFavorites && oldMode == ShowModeViewer)
            reduceImageForFavSwitch(true);
        if (m_nextPrevShowProxy)
            m_nextPrevShowProxy->hideWithAnimation(false, false);
    }

    if (m_viewNavInfoContainer)
        m_viewNavInfoContainer->setHidden(newMode != ShowModeViewer);
    if (m_view)
        m_view->setEnable(newMode == ShowModeViewer);
    // Keys are taken only in ShowModeViewer; otherwise the arrow keys would step through files
    // behind another screen.
    if (NavHost *main = navHost())
        main->registEquivalentResponder(this, newMode == ShowModeViewer);
}

// Animates the margin around the image between 0 and kFavSwitchMargin. A new call stops the
// running animation and begins at its own starting value.
void NavigateController::reduceImageForFavSwitch(bool reduce)
{
    if (!m_imageReduceForFavSwitchTimer)
        m_imageReduceForFavSwitchTimer = std::make_unique<ZBBlockRepeatTimer>();
    m_imageReduceForFavSwitchTimer->stop();
    const int from = reduce ? 0 : kFavSwitchMargin;
    const int to = reduce ? kFavSwitchMargin : 0;
    // Both timer blocks hold a copy of this function, which uses the controller, so each of them
    // checks alive before calling it.
    auto setMargin = [this](int margin) {
        m_viewPortMargin = margin;
        if (m_view)
            m_view->setViewPortMargin(margin);
    };
    setMargin(from);
    const double start = Clock::current().now();
    std::weak_ptr<bool> alive = m_alive;
    m_imageReduceForFavSwitchTimer->start(
        1.0 / 60.0, nullptr,
        [alive, setMargin, start, from, to](bool *stop) {
            if (alive.expired())
                return;
            const double t = std::min(Clock::current().now() - start, kFavSwitchDuration);
            // The sine eases out. Half-way, at 0.15 s, it is 0.707: the margin is then 21 on the
            // way up to 30, and 8 on the way down to 0.
            setMargin(int(from + (to - from) * std::sin(t / kFavSwitchDuration * M_PI / 2)));
            if (t >= kFavSwitchDuration)
                *stop = true;
        },
        [alive, setMargin, to](bool) {
            // The steps above cut fractions off; this sets the exact final margin.
            if (!alive.expired())
                setMargin(to);
        });
}

// ---------------------------------------------------------------- slideshow

void NavigateController::playSlideshow() { m_slideshow->play(); }

// ---------------------------------------------------------------- status bubble

void NavigateController::showJobStatus(const QString &text, bool showWaiting)
{
    // Job messages share the bubble with the loading text. The false flag places it by the image
    // view and not by the toolbar.
    if (ZBFadeShowProxy *proxy = getPreviewStatusShowProxy())
        proxy->showWithAnimation(false, false);
    updateStatusInfo(text, showWaiting, false);
}

void NavigateController::hideJobStatus()
{
    if (ZBFadeShowProxy *proxy = getPreviewStatusShowProxy())
        proxy->hideWithAnimation(false, false);
    updateStatusInfo(QString(), false, false);
}

void NavigateController::updateStatusInfo(const QString &text, bool showWaiting, bool loadingInfoFlag)
{
    // The opened-files modes leave the bubble as it is. In the other modes the three values are
    // kept even without a bubble, for setStatusView and the overlay layout to apply again later.
    const qint64 mode = currentShowMode();
    if (mode == ShowModeOpenedFilesViewer || mode == ShowModeOpenedFilesEmpty)
        return;
    m_statusText = text;
    m_statusShowWaiting = showWaiting;
    m_statusLoadingFlag = loadingInfoFlag;
    placeStatusContainer(loadingInfoFlag);
    if (m_statusView) {
        m_statusView->setText(text, showWaiting);
        if (m_statusContainer)
            m_statusContainer->setHidden(text.isEmpty());
    }
}

// ---------------------------------------------------------------- window

void NavigateController::toggleFullScreen()
{
    abortScrollSession();
    // The main window controller keeps the frame, hides the cursor and swaps the background tile.
    NavHost *main = navHost();
    // The block reports whether the host made the switch: false when there is no host or it has no
    // window, true after the host was told to toggle.
    NavFullScreen::toggle(m_view ? m_view->widget() : nullptr, [main] {
        if (!main || !main->getCurWindow())
            return false;
        main->toggleFullScreen();
        return true;
    });
}

// Loading text is placed by the toolbar, other text by the image view. Loading text without a
// toolbar place falls back to the view, and with neither the container stays where it is.
void NavigateController::placeStatusContainer(bool loading)
{
    QWidget *container = m_statusContainer;
    QWidget *parent = container ? container->parentWidget() : nullptr;
    if (!parent)
        return;
    QWidget *anchor = m_viewHitTestNavToolbar;
    MainConfig *config = mainConfig();
    // With the photo bin switched on and the toolbar showing, the toolbar's container takes the
    // place of the hover strip. isVisibleTo asks for the toolbar's own state, which holds even
    // while the window itself is hidden.
    if (m_viewToolbarContainer && config && config->photoBinVisible() && m_viewNavToolbarContainer
        && m_viewNavToolbarContainer->isVisibleTo(m_viewNavToolbarContainer->window()))
        anchor = m_viewToolbarContainer;
    QWidget *viewWidget = m_view ? m_view->widget() : nullptr;
    // The widgets may have different parents, so both positions are taken in the window, and their
    // difference is the place within the container's parent.
    auto rectIn = [parent](QWidget *w) {
        return QRectF(QPointF(w->mapTo(parent->window(), QPoint(0, 0)) - parent->mapTo(parent->window(), QPoint(0, 0))),
                      QSizeF(w->size()));
    };
    QPointF origin;
    if (loading && anchor)
        origin = NavOverlayGeometry::statusContainerOrigin(true, rectIn(anchor), QRectF(), container->height());
    else if (viewWidget)
        origin = NavOverlayGeometry::statusContainerOrigin(false, QRectF(), rectIn(viewWidget), container->height());
    else
        return;
    // Status updates are frequent, so the container is moved only when its place really changed.
    if (container->pos() != origin.toPoint())
        container->move(origin.toPoint());
}

void NavigateController::setToolbarPlaces(QWidget *navFavContainerParent, QWidget *toolbarContainer,
                                          QWidget *navToolbarContainer, QWidget *favoriteBin, QWidget *hitTestNavToolbar)
{
    // Each call replaces all five places, null ones included. NavViewerOverlays::install knows
    // only the parent and the hover strip and passes null for the others.
    m_viewNavFavContainerParent = navFavContainerParent;
    m_viewToolbarContainer = toolbarContainer;
    m_viewNavToolbarContainer = navToolbarContainer;
    m_viewFavoriteBin = favoriteBin;
    m_viewHitTestNavToolbar = hitTestNavToolbar;
    // The favorites bin lies directly behind the toolbar, both behind every
    // view that followed either of them.
    NavStacking::restackBehindFollowers(navFavContainerParent, favoriteBin, toolbarContainer);
    // The information line keeps clear of the favorites bin on both sides.
    if (favoriteBin && m_view && m_view->widget()) {
        // The distance from the bin's left edge to the view's right edge: with a view 1000 wide
        // and the bin at 940, both sides keep 60 free.
        const double d = m_view->widget()->width() - favoriteBin->x();
        m_panels.setFileInfoMargins(d, d);
    }
    // The places just set may give the bubble another anchor, so it is placed again.
    placeStatusContainer(m_statusLoadingFlag);
}

bool NavigateController::canShowProperties() const { return currentShowMode() == ShowModeViewer; }

void NavigateController::switchPropertiesWindow()
{
    // Outside ShowModeViewer the command neither opens nor closes the window.
    if (canShowProperties())
        m_properties.toggle(mainConfig());
}

void NavigateController::showPropertiesWindow()
{
    // The switch is a toggle, so it is used only while the window is hidden.
    if (!curPropertiesWindowShowStatus())
        switchPropertiesWindow();
}

bool NavigateController::curPropertiesWindowShowStatus() const { return m_properties.shown(); }

void NavigateController::savePopWindowsPostionInfo() { m_properties.savePosition(mainConfig()); }

void NavigateController::hideLoveIntroTips(bool animated) { m_panels.hideLoveIntroTips(animated); }

bool NavigateController::curLoveIntroTipsShowStatus() const { return m_panels.curLoveIntroTipsShowStatus(); }

// ---------------------------------------------------------------- favorites (NavFavoriteToggle)

void NavigateController::favorCurFile() { m_favoriteToggle->favorCurFile(); }
// The favorites' state and animation live in NavFavoriteToggle, which the constructor creates, so
// these calls need no null check.
void NavigateController::beginFavorCurFile() { m_favoriteToggle->beginFavorCurFile(); }
void NavigateController::stopFavorFileAnimationTimer() { m_favoriteToggle->stopAnimation(); }
bool NavigateController::favorFileAnimationRunning() const { return m_favoriteToggle->animationRunning(); }
FavFileSnapshotView *NavigateController::favorFileAnimationView() const { return m_favoriteToggle->animationView(); }
void NavigateController::setFavoriteBinButton(QWidget *button) { m_favoriteToggle->setFavoriteBinButton(button); }
void NavigateController::updateFavPhotoBoxUI() { m_favoriteToggle->updateFavPhotoBoxUI(); }
QRectF NavigateController::favPhotoBoxFrameRectInWindow() const { return m_favoriteToggle->favPhotoBoxFrameRectInWindow(); }
void NavigateController::addFavoriteFile(const ZBPathString &path, const ZBImagePtr &thumb)
{
    m_favoriteToggle->addFavoriteFile(path, thumb);
}

// ---------------------------------------------------------------- print, share, desktop picture

NavOutputCommands *NavigateController::outputCommands()
{
    // Made on first use. The output commands below all come through here, so none of them has to
    // check for null.
    if (!m_outputCommands)
        m_outputCommands = std::make_unique<NavOutputCommands>(this);
    return m_outputCommands.get();
}

void NavigateController::printCurFile()
{
    outputCommands()->printCurFile();
}

bool NavigateController::doShareForType(qint64 shareType)
{
    return outputCommands()->doShareForType(shareType);
}

void NavigateController::shareFiles(const QList<std::shared_ptr<ShareFileInfo>> &files, qint64 shareType)
{
    outputCommands()->shareFiles(files, shareType);
}

void NavigateController::setCurFileToDesktop()
{
    outputCommands()->setCurFileToDesktop();
}

bool NavigateController::setDesktopImageForFile(const QString &path)
{
    return outputCommands()->setDesktopImageForFile(path);
}
