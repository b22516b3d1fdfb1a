// NavigateController: the favorites it reaches, the hand-off of files to the
// batch sheets, and dragging files out of the window (the favorite toggle
// itself is NavFavoriteToggle).
#include "foundation/ZBPathString.h"
#include "viewer/navigate/NavigateController.h"

#include "foundation/ImageScaleType.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/ZBAlertSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavBatchSheets.h"
#include "viewer/navigate/NavFavoriteFiles.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

// Null has two causes, no main window or a controller that does not implement NavFavoriteFiles, so
// callers must test the result before using it.
NavFavoriteFiles *NavigateController::favoriteFiles() const
{
    NavHost *main = navHost();
    return main ? dynamic_cast<NavFavoriteFiles *>(main->favoriteViewController()) : nullptr;
}

// A favorite counts whatever its file state is; other files count only in state 1. Without a
// current file or a favorites collection the answer is false.
bool NavigateController::curFileFavoriteOrReady() const
{
    NavFavoriteFiles *favorites = favoriteFiles();
    if (!favorites || !m_curFilePath)
        return false;
    return favorites->isFavoriteFile(*m_curFilePath) || curFileState() == 1;
}

// ---------------------------------------------------------------- favorite toggle

bool NavigateController::hasFavoriteFiles() const
{
    NavFavoriteFiles *favorites = favoriteFiles();
    return favorites && favorites->favoriteFileCount() > 0;
}

void NavigateController::switchToMyFavorites()
{
    NavHost *main = navHost();
    if (!main || !canDoAction(MainActionTypeMyFavorites))
        return;
    abortScrollSession();
    main->setShowMode(ShowModeFavorites);
}

// ---------------------------------------------------------------- batch hand-off

void NavigateController::doBatchRename()
{
    if (canDoAction(MainActionTypeBatchRename))
        batchRenameFiles(filePaths());
}

void NavigateController::batchRenameFiles(const QList<ZBPathString> &files)
{
    if (files.isEmpty() || !m_batchSheets)
        return;
    QWidget *window = m_view && m_view->widget() ? m_view->widget()->window() : nullptr;
    std::weak_ptr<bool> alive = m_alive;
    // The sheet answers later, when this controller may be gone, so the callback tests the weak
    // pointer before touching any member. An empty map, with nothing renamed, posts nothing.
    auto complete = [this, alive](const ZBPathRenameMap &renamed) {
        if (alive.expired() || renamed.isEmpty())
            return;
        // The keys are the map's own keys as plain path strings, because a QVariantMap takes only
        // QString keys; the values keep their type inside the QVariant.
        QVariantMap info;
        for (auto it = renamed.constBegin(); it != renamed.constEnd(); ++it)
            info.insert(it.key().path(), QVariant::fromValue(it.value()));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("filesBatchRenamed"), this, info);
    };
    m_batchSheets->beginRenameSheet(window, files, complete);
}

// Runs in three stages: a pending turn is settled by checkAndSaveCurFile, its result decides
// whether to go on, and a separate block then builds the file list and opens the sheet. The flag
// is carried through to choose between resizing and converting.
void NavigateController::doBatchResizeOrConvert(bool resize)
{
    if (!canDoAction(resize ? MainActionTypeBatchResize : MainActionTypeBatchConvert))
        return;
    abortScrollSession();
    if (m_view)
        m_view->endRotate();
    std::weak_ptr<bool> alive = m_alive;
    checkAndSaveCurFile(true, false, [this, alive, resize](int result) {
        if (alive.expired())
            return;
        // A cancelled save or a failed Save As ends the command before any sheet appears. The
        // other results go on to the batch.
        if (result == CheckAndSaveInPlaceCancelled || result == CheckAndSaveSaveAsFailed
            || result == CheckAndSaveSaveAsCancelled)
            return;
        // These two results do not stop the batch; the view's turn is dropped first, so it is no
        // longer pending when the sheet opens.
        if ((result == CheckAndSaveInPlaceFailed || result == CheckAndSaveAlternate) && m_view)
            m_view->resetRotateAngle();
        // The sheet is opened from a block of its own with zero delay and not from inside the save
        // callback. The controller may disappear in between, hence the second test of the weak
        // pointer.
        std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
            [this, alive, resize] {
                if (alive.expired())
                    return;
                QList<std::shared_ptr<ZBFileInfo>> files;
                // The paths are read here, after the save, so a change the save made to the list
                // is included.
                for (const ZBPathString &path : filePaths()) {
                    auto info = std::make_shared<ZBFileInfo>(path);
                    // A file with a cache record passes on the header information already read;
                    // one without still joins the batch, with its path alone.
                    if (const ZBNavFileInfoPtr cached = fileInfoByPath(path))
                        info->setImgBaseInfo(cached->imgBaseInfo());
                    files.append(info);
                }
                if (resize)
                    batchResizeFiles(files);
                else
                    batchConvertFiles(files);
            },
            0);
    });
}

void NavigateController::batchResizeFiles(const QList<std::shared_ptr<ZBFileInfo>> &files)
{
    if (files.isEmpty() || !m_batchSheets)
        return;
    // Without a view the window stays null and the sheet is still requested.
    QWidget *window = m_view && m_view->widget() ? m_view->widget()->window() : nullptr;
    m_batchSheets->beginResizeOrConvertSheet(true, window, files, [] {});
}

void NavigateController::batchConvertFiles(const QList<std::shared_ptr<ZBFileInfo>> &files)
{
    if (files.isEmpty() || !m_batchSheets)
        return;
    QWidget *window = m_view && m_view->widget() ? m_view->widget()->window() : nullptr;
    m_batchSheets->beginResizeOrConvertSheet(false, window, files, [] {});
}

// ---------------------------------------------------------------- dragging out

QMimeData *NavigateController::dragMimeDataForFile(const ZBPathString &path)
{
    // The caller owns the result; fileDragForIndex passes it on to its QDrag.
    auto *mime = new QMimeData;
    mime->setUrls({ZBPathString::fileURLWithPath(path.path())});
    return mime;
}

// Returns null for a missing list or source or an index past the end. Otherwise the drag is a
// child of source, and a missing cache record costs only the thumbnail, not the drag.
QDrag *NavigateController::fileDragForIndex(QWidget *source, quint64 index) const
{
    // The file comes from the list: its cache record may have been evicted.
    if (!m_list || index >= quint64(m_list->count()) || !source)
        return nullptr;
    const ZBPathString path = m_list->sortedFilePaths().at(qsizetype(index));
    QPixmap pixmap;
    if (const ZBNavFileInfoPtr info = fileInfoByPath(path)) {
        if (const ZBImagePtr thumb = info->imageByType(ImageScaleTypeSmallThumb))
            pixmap = QPixmap::fromImage(thumb->convertToImage());
    }
    // Without a cached small thumbnail the picture falls back to the system's icon for the file.
    if (pixmap.isNull())
        pixmap = QFileIconProvider().icon(QFileInfo(path.path())).pixmap(64, 64);
    auto *drag = new QDrag(source);
    drag->setMimeData(dragMimeDataForFile(path));
    // The pixmap's size is in device pixels and the hot spot in logical ones, so the centre is
    // divided by the ratio: 128 x 96 at ratio 2 gives (32, 24).
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        // Centred under the pointer.
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2) / pixmap.devicePixelRatio());
    }
    return drag;
}

// False means that the list or view is missing or the index is out of range. True also covers the
// case where a save question is shown and no drag starts.
bool NavigateController::beginDraggingSessionInView(QWidget *view, QMouseEvent *event, quint64 index)
{
    // The file comes from the list: its cache record may have been evicted.
    if (!m_list || index >= quint64(m_list->count()) || !view)
        return false;
    const ZBPathString path = m_list->sortedFilePaths().at(qsizetype(index));
    // The file on disk lacks the turn shown on screen, so dragging it out would deliver a
    // different picture. The user is asked to save instead, and the drag is not resumed
    // afterwards.
    if (index == m_curFileIndex && m_view && m_view->angleRotate().isRotatedOrFlipped()) {
        const bool cannot = isCurFileModifiedAndCannotOverwriteable();
        // The name fills the text's placeholder; it is never a format itself.
        const QString title =
            Resources::string(QStringLiteral("IDS_DragMsg_NeedSave")).arg(ZBPathString::lastPathComponent(path.path()));
        std::weak_ptr<bool> alive = m_alive;
        auto *alert = new ZBAlertSheet;
        alert->beginAlertSheet(
            title, Resources::string(cannot ? QStringLiteral("IDS_SAVEAS") : QStringLiteral("IDS_Save")),
            Resources::string(QStringLiteral("IDS_Cancel")), QString(), view->window(),
            [this, alive, cannot, path](int code) {
                if (alive.expired() || code != ZBAlertSheet::DefaultReturn)
                    return;
                if (cannot) {
                    // Save As starts from a separate block and not from within the alert's own
                    // callback, so the controller's life is tested again when the block runs.
                    std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
                        [this, alive] {
                            if (!alive.expired())
                                saveAsCurFile(true, nullptr);
                        },
                        0);
                } else {
                    beginSaveCurFileToPath(path.path(), nullptr);
                }
            },
            QString());
        return true;
    }

    (void)event;
    // exec runs a nested event loop until the drop or cancel, and no member is used after it
    // returns. Qt disposes of the QDrag itself.
    if (QDrag *drag = fileDragForIndex(view, index)) {
        // Outside the program the file is copied; our own window refuses it.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    return true;
}

// ---------------------------------------------------------------- photo bin

void NavigateController::switchPhotoBin()
{
    // An installed hook takes over the whole command, and the stored setting is then left to it.
    // Without one, the visibility flag in the configuration is flipped here.
    if (m_toolbarHooks.switchPhotoBin) {
        m_toolbarHooks.switchPhotoBin();
        return;
    }
    MainConfig *config = mainConfig();
    const bool show = config ? !config->photoBinVisible() : true;
    if (config)
        config->setPhotoBinVisible(show);
}
