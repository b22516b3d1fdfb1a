// NavigateController: the favorite toggle with its fly animation, the hand-off
// of files to the batch sheets, and dragging files out of the window.
#include "foundation/ZBPathString.h"
#include "viewer/navigate/NavigateController.h"

#include "foundation/ImageScaleType.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/ZBAlertSheet.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavBatchSheets.h"
#include "viewer/navigate/FavFileSnapshotView.h"
#include "viewer/navigate/NavFavorAnimation.h"
#include "viewer/navigate/NavFavoriteFiles.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTransform>
#include <QUrl>
#include <QWidget>

NavFavoriteFiles *NavigateController::favoriteFiles() const
{
    NavHost *main = navHost();
    return main ? dynamic_cast<NavFavoriteFiles *>(main->favoriteViewController()) : nullptr;
}

bool NavigateController::curFileFavoriteOrReady() const
{
    NavFavoriteFiles *favorites = favoriteFiles();
    if (!favorites || !m_curFilePath)
        return false;
    return favorites->isFavoriteFile(*m_curFilePath) || curFileState() == 1;
}

// ---------------------------------------------------------------- favorite toggle

void NavigateController::favorCurFile()
{
    if (!canDoAction(MainActionTypeILoveIt) || m_autoNavTimer)
        return;
    abortScrollSession();
    if (m_view)
        m_view->endRotate();
    NavFavoriteFiles *favorites = favoriteFiles();
    if (favorites && m_curFilePath && favorites->isFavoriteFile(*m_curFilePath)) {
        beginFavorCurFile();   // removing needs no save
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    checkAndSaveCurFile(true, false, [this, alive](int result) {
        if (alive.expired())
            return;
        if (result == CheckAndSaveInPlaceFailed || result == CheckAndSaveAlternate) {
            if (m_view)
                m_view->resetRotateAngle();
        }
        switch (result) {
        case CheckAndSaveNothingPending:
        case CheckAndSaveSavedAs:
            beginFavorCurFile();
            break;
        case CheckAndSaveSavedInPlace:
        case CheckAndSaveInPlaceFailed:
        case CheckAndSaveAlternate:
            std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
                [this, alive] {
                    if (!alive.expired())
                        beginFavorCurFile();
                },
                0.05);
            break;
        default:
            break;   // cancelled or failed Save As: the command ends
        }
    });
}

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

FavFileSnapshotView *NavigateController::favorFileAnimationView() const { return m_favorFileAnimationView; }

bool NavigateController::favorFileAnimationRunning() const
{
    return m_favorFileAnimationTimer && m_favorFileAnimationTimer->isTimerRunning();
}

void NavigateController::stopFavorFileAnimationTimer()
{
    if (m_favorFileAnimationTimer)
        m_favorFileAnimationTimer->stop();
}

void NavigateController::beginFavorCurFile()
{
    NavFavoriteFiles *favorites = favoriteFiles();
    if (!favorites || !m_curFilePath)
        return;
    QWidget *host = m_view ? m_view->widget() : nullptr;
    if (host && !m_favorFileAnimationView)
        m_favorFileAnimationView = new FavFileSnapshotView(host);
    stopFavorFileAnimationTimer();

    const ZBPathString path = *m_curFilePath;
    const bool adding = !favorites->isFavoriteFile(path);
    m_toolbarHooks.beginAniFavorFile(adding);

    // The favorites box in the image view's coordinates (zero without it).
    QRectF box;
    if (host && m_btnFavoriteBin)
        box = QRectF(QRectF(m_btnFavoriteBin->rect()).translated(m_btnFavoriteBin->mapTo(host->window(), QPoint()))
                         .translated(-host->mapTo(host->window(), QPoint())));
    FavFileSnapshotView *snapshot = m_favorFileAnimationView;
    if (snapshot) {
        snapshot->lower();
        snapshot->show();
    }

    std::function<NavFavorFrame(double)> frameAt;
    QRectF snapshotFrame = host ? QRectF(host->rect()) : QRectF();
    if (adding) {
        int angle = 0;
        QImage image = m_view ? m_view->cropImageForVisibleRect(&angle) : QImage();
        QSizeF fitted;
        if (!image.isNull() && NavFavorAnimation::needsReduce(image.size(), &fitted))
            image = ZBImageTools::convertImage(image, 0, fitted);
        QRectF visible = m_view ? m_view->imageVisibleWidgetRect() : QRectF();
        if (host)
            visible = visible.intersected(QRectF(host->rect()));
        const QSizeF endSize = NavFavorAnimation::addingEndSize(box, visible);
        const ZBNavFileInfoPtr info = fileInfoByPath(path);
        const ZBImagePtr thumb = info ? info->imageByType(ImageScaleTypeSmallThumb) : nullptr;
        favorites->addFovoriteFile(path, info ? info->imgBaseInfo() : nullptr,
                                   thumb ? thumb->convertToImage() : QImage());
        if (snapshot)
            snapshot->setImage(image, angle);
        frameAt = [visible, box, endSize](double e) { return NavFavorAnimation::addingFrame(e, visible, box, endSize); };
    } else {
        QImage thumb;
        qint64 angle = 0;
        favorites->favoriteThumb(path, &thumb, &angle);
        const QSizeF turned = thumb.isNull()
                                  ? QSizeF(0, 0)
                                  : QTransform().rotate(double(angle)).mapRect(QRectF(QPointF(0, 0), thumb.size())).size();
        QSizeF startSize, endSize;
        NavFavorAnimation::removalSizes(turned, box, &startSize, &endSize);
        favorites->removeFavoriteFile(path);
        const QPointF end = NavFavorAnimation::removalEndCenter(box);
        snapshotFrame = QRectF(end.x() - endSize.width() / 2, end.y() - endSize.height() / 2, endSize.width(),
                               endSize.height());
        if (snapshot)
            snapshot->setImage(thumb, angle);
        frameAt = [box, startSize, endSize](double e) {
            return NavFavorAnimation::removalFrame(e, box, startSize, endSize);
        };
    }
    if (snapshot) {
        snapshot->setGeometry(snapshotFrame.toAlignedRect());
        const NavFavorFrame first = frameAt(0);
        snapshot->zoomImageToRect(first.imageRect.translated(-snapshot->pos()));
        snapshot->setAlpha(first.alpha);
    }

    if (!m_favorFileAnimationTimer)
        m_favorFileAnimationTimer = std::make_unique<ZBBlockRepeatTimer>();
    const double start = Clock::current().now();
    std::weak_ptr<bool> alive = m_alive;
    QPointer<FavFileSnapshotView> view = snapshot;
    m_favorFileAnimationTimer->start(
        1.0 / 60, nullptr,
        [start, frameAt, view](bool *stop) {
            const double e = std::min(Clock::current().now() - start, NavFavorAnimation::kDuration);
            const NavFavorFrame f = frameAt(e);
            if (view) {
                view->zoomImageToRect(f.imageRect.translated(-view->pos()));
                view->setAlpha(f.alpha);
            }
            if (e >= NavFavorAnimation::kDuration)
                *stop = true;
        },
        [this, alive, adding, view](bool) {
            if (alive.expired())
                return;
            updateFavPhotoBoxUI();
            if (view)
                view->hide();
            m_toolbarHooks.endAniFavorFile(adding);
        });
}

void NavigateController::updateFavPhotoBoxUI() { m_toolbarHooks.updateFavPhotoBoxUI(); }

QRectF NavigateController::favPhotoBoxFrameRectInWindow() const
{
    if (!m_btnFavoriteBin)
        return {};
    return QRectF(QRectF(m_btnFavoriteBin->rect()).translated(m_btnFavoriteBin->mapTo(m_btnFavoriteBin->window(), QPoint())));
}

void NavigateController::addFavoriteFile(const ZBPathString &path, const ZBImagePtr &thumb)
{
    NavFavoriteFiles *favorites = favoriteFiles();
    if (!favorites)
        return;
    m_toolbarHooks.beginAniFavorFile(true);
    favorites->addFovoriteFile(path, thumb ? thumb->originalImgBaseInfo() : nullptr,
                               thumb ? thumb->convertToImage() : QImage());
    updateFavPhotoBoxUI();
    m_toolbarHooks.endAniFavorFile(true);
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
    auto complete = [this, alive](const ZBPathRenameMap &renamed) {
        if (alive.expired() || renamed.isEmpty())
            return;
        QVariantMap info;
        for (auto it = renamed.constBegin(); it != renamed.constEnd(); ++it)
            info.insert(it.key().path(), QVariant::fromValue(it.value()));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("filesBatchRenamed"), this, info);
    };
    m_batchSheets->beginRenameSheet(window, files, complete);
}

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
        if (result == CheckAndSaveInPlaceCancelled || result == CheckAndSaveSaveAsFailed
            || result == CheckAndSaveSaveAsCancelled)
            return;
        if ((result == CheckAndSaveInPlaceFailed || result == CheckAndSaveAlternate) && m_view)
            m_view->resetRotateAngle();
        std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
            [this, alive, resize] {
                if (alive.expired())
                    return;
                QList<std::shared_ptr<ZBFileInfo>> files;
                for (const ZBPathString &path : filePaths()) {
                    auto info = std::make_shared<ZBFileInfo>(path);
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
    auto *mime = new QMimeData;
    mime->setUrls({ZBPathString::fileURLWithPath(path.path())});
    return mime;
}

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
    if (pixmap.isNull())
        pixmap = QFileIconProvider().icon(QFileInfo(path.path())).pixmap(64, 64);
    auto *drag = new QDrag(source);
    drag->setMimeData(dragMimeDataForFile(path));
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        // Centred under the pointer.
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2) / pixmap.devicePixelRatio());
    }
    return drag;
}

bool NavigateController::beginDraggingSessionInView(QWidget *view, QMouseEvent *event, quint64 index)
{
    // The file comes from the list: its cache record may have been evicted.
    if (!m_list || index >= quint64(m_list->count()) || !view)
        return false;
    const ZBPathString path = m_list->sortedFilePaths().at(qsizetype(index));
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
    if (QDrag *drag = fileDragForIndex(view, index)) {
        // Outside the program the file is copied; our own window refuses it.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    return true;
}

// ---------------------------------------------------------------- photo bin

void NavigateController::switchPhotoBin()
{
    if (m_toolbarHooks.switchPhotoBin) {
        m_toolbarHooks.switchPhotoBin();
        return;
    }
    MainConfig *config = mainConfig();
    const bool show = config ? !config->photoBinVisible() : true;
    if (config)
        config->setPhotoBinVisible(show);
}
