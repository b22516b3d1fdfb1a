/*
 * Runs edit mode from entry to exit. setImage must store a picture before the mode opens; the mode
 * notifications then put the view into its container and fade it in, and loadImage hands the
 * picture to the preview and the shared panel, which sends edits back through setImage and
 * setPreviewImage. Save As passes from doSaveAs through saveEditImageToFile to
 * beginSaveEditImageToFile, which writes on a worker queue and finishes on the main thread.
 * Callbacks that may come late hold a weak pointer to m_alive and do nothing once it has expired.
 */
#include "editing/edit/EditViewController.h"
#include "foundation/ZBPathString.h"

#include "editing/edit/EditPreviewGeometry.h"
#include "editing/edit/EditSavePanel.h"
#include "editing/edit/XQImageView.h"
#include "foundation/MainConfig.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBPhotoLoader.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBFadeShowProxy.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavigateController.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {

// One runner serves all controllers. The static is made on first use and starts empty; doSaveAs
// takes an empty runner to mean EditSavePanel::run.
EditViewController::SavePanelRunner &savePanelRunner()
{
    static EditViewController::SavePanelRunner runner;
    return runner;
}

} // namespace

EditViewController::EditViewController(NavHost *host)
    : m_mainWndController(host)
{
    registNotifications(true);
    // The view: the clip fills it; the preview is the clip's document.
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("editView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_imageClip = new XQImageClip(m_view);
    layout->addWidget(m_imageClip);
    m_editViewShowProxy = std::make_unique<ZBFadeShowProxy>(m_view.data());
    m_imageView = new XQImageView();
    m_imageClip->setClipDelegate(this);
    // The image view is created without a parent; setDocument makes it a child of the clip, so
    // deleting m_view later deletes the clip and the preview with it.
    m_imageClip->setDocument(m_imageView);
    m_view->installEventFilter(this);
}

EditViewController::~EditViewController()
{
    *m_alive = false;
    registNotifications(false);
    removeEscMonitor();
    if (m_savingEventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_savingEventMonitor);
    // Running saves are waited for, so no write is cut short. Their main-thread blocks may still
    // be queued afterwards; they find m_alive expired and return.
    if (m_operationQueueForSave)
        m_operationQueueForSave->waitUntilAllOperationsAreFinished();
    ImageEditPanel *panel = ImageEditPanel::sharedImageEditPanel();
    // The panel is shared, so it is released and hidden only while it still works for this
    // controller. Its pointers are cleared first, so that hiding it can't call back into an object
    // being destroyed.
    if (panel->dataSource() == this) {
        panel->setDelegate(nullptr);
        panel->setDataSource(nullptr);
        panel->hide();
    }
    // The proxy was given the view, so it goes before the view does. m_view is a QPointer: if a
    // container has already deleted the view, this deletes null, which is harmless.
    m_editViewShowProxy.reset();
    delete m_view.data();
}

std::unique_ptr<MainModeController> EditViewController::create(NavHost *host)
{
    return std::make_unique<EditViewController>(host);
}

void EditViewController::setSavePanelRunner(SavePanelRunner runner) { savePanelRunner() = std::move(runner); }

void EditViewController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Earlier registrations are dropped in both cases, so calling this again with true doesn't
    // make a handler run twice for one notification.
    center.removeObserver(this);
    if (!regist)
        return;
    center.addObserver(this, QStringLiteral("willChangeMainShowMode"), nullptr,
                       [this](const Notification &n) { willChangeMainShowMode(n); });
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                       [this](const Notification &n) { didChangeMainShowMode(n); });
}

// ---------------------------------------------------------------- image and preview

void EditViewController::setImage(const QImage &image)
{
    // Only the stored picture changes here. The preview receives it in loadImage, so the fit below
    // still measures the image the preview already holds.
    m_currentImage = image;
    fitPreview();
}

void EditViewController::fitPreview()
{
    if (!m_imageView || !m_imageClip || m_imageView->image().isNull())
        return;
    // The zoom must be set before centring, as it decides the document's size. A 4000 x 3000 image
    // in a 1000 x 600 clip has the ratios 0.25 and 0.2, so it is drawn at 0.2 as 800 x 600; a 400
    // x 300 image stays at 1.
    m_imageView->setZoom(EditPreviewGeometry::fitZoom(m_imageView->originalSize(), QSizeF(m_imageClip->size())));
    m_imageClip->centerImage();
}

bool EditViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The view fills its container; a new frame refits and recentres the preview.
    if (m_view && watched == m_view->parentWidget() && event->type() == QEvent::Resize)
        m_view->setGeometry(m_view->parentWidget()->rect());
    // A container resize arrives here in two steps: setGeometry above resizes the view, whose own
    // resize event then comes through this filter. The clip is sized directly because fitPreview
    // reads its size and must not depend on the layout having run.
    if (watched == m_view && event->type() == QEvent::Resize) {
        if (m_imageClip)
            m_imageClip->resize(m_view->size());
        fitPreview();
    }
    return QObject::eventFilter(watched, event);
}

void EditViewController::loadImage()
{
    if (m_currentImage.isNull())
        return;
    // This call clears the view's preview, so the panel's reduced copy has to be set after it.
    m_imageView->setImage(m_currentImage, 0);
    fitPreview();
    ImageEditPanel *panel = ImageEditPanel::sharedImageEditPanel();
    panel->setDataSource(this);
    // The panel's reduced copy is drawn until the first edit: no full-size rescale per paint.
    m_lastPreview = panel->previewBase();
    m_imageView->setPreviewImage(m_lastPreview);
    panel->setHidesOnDeactivate(true);
    // The panel takes its final size before it is placed, because the default position is worked
    // out from its height. On a 1920 x 1080 screen a 300 x 500 panel with no stored frame goes to
    // x = 1920 - 400 = 1520 and y = 1080 - 100 - 500 = 480.
    panel->adjustSize();
    QRectF screenFrame(0, 0, 1920, 1080);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screenFrame = screen->geometry();
    MainConfig *config = mainConfig();
    const QPointF origin = EditPreviewGeometry::panelOrigin(config ? config->editWindowFrame() : std::nullopt,
                                                            screenFrame, QSizeF(panel->frameGeometry().size()));
    panel->move(origin.toPoint());
    // Becoming the delegate only after the move keeps a fresh panel's placement from being stored
    // by imageEditPanelDidMove as if the user had dragged it there.
    panel->setDelegate(this);
    panel->show();
    panel->raise();
    panel->activateWindow();
}

// Takes an edited image from the panel. The zoom and centre are kept, since only fitPreview
// changes them, and the last preview is put back because the view's setImage drops it.
void EditViewController::setImage(const QImage &image, const QVariantMap &imageProperties)
{
    (void)imageProperties;
    m_currentImage = image;
    if (m_imageView) {
        m_imageView->setImage(image, 0);
        // The panel's preview shows the same edit at the screen's size.
        m_imageView->setPreviewImage(m_lastPreview);
    }
}

void EditViewController::setPreviewImage(const QImage &preview)
{
    m_lastPreview = preview;
    if (m_imageView)
        m_imageView->setPreviewImage(preview);
}

// ---------------------------------------------------------------- mode changes

void EditViewController::willChangeMainShowMode(const Notification &notification)
{
    if (notification.userInfo.value(QStringLiteral("new")).toLongLong() != ShowModeEdit || !m_mainWndController)
        return;
    if (QWidget *container = m_mainWndController->containerViewByShowMode(ShowModeEdit)) {
        // The view is moved into the container only once per stay. The filter on the container
        // lets eventFilter keep the view at its size, and is removed again when the fade-out ends.
        if (m_view->parentWidget() != container) {
            m_view->setParent(container);
            container->installEventFilter(this);
        }
        m_view->setGeometry(container->rect());
        m_view->raise();
    }
}

void EditViewController::didChangeMainShowMode(const Notification &notification)
{
    const qint64 newMode = notification.userInfo.value(QStringLiteral("new")).toLongLong();
    const qint64 oldMode = notification.userInfo.value(QStringLiteral("old")).toLongLong();
    if (newMode == ShowModeEdit) {
        m_editViewShowProxy->showWithAnimation(true, false);
        // A monitor left from an earlier entry is removed first, so one Escape can't leave the
        // mode twice.
        removeEscMonitor();
        std::weak_ptr<bool> alive = m_alive;
        m_eventMonitor = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
            Event::KeyDownMask, [this, alive](const Event &event) {
                if (alive.expired() || m_inSaving || event.type() != Event::KeyDown
                    || event.keyCode() != Event::KeyEscape)
                    return false;
                // Escape counts only while the main window is the active one. When the floating
                // panel or a dialog is active, the key is left for that window.
                QWidget *window = m_mainWndController ? m_mainWndController->getCurWindow() : nullptr;
                if (!window || QApplication::activeWindow() != window)
                    return false;
                backToViewMode();
                return true;
            });
        loadImage();
    } else if (oldMode == ShowModeEdit) {
        removeEscMonitor();
        std::weak_ptr<bool> alive = m_alive;
        // Emptying waits for the end of the fade, so the picture doesn't vanish while the view is
        // still visible. If edit mode has been entered again by then, the image and view are in
        // use and are left alone.
        m_editViewShowProxy->hideWithAnimation(true, [this, alive] {
            if (alive.expired() || (m_mainWndController && m_mainWndController->showMode() == ShowModeEdit))
                return;
            m_imageView->setImage(QImage(), 0);
            m_currentImage = QImage();
            m_lastPreview = QImage();
            if (m_view) {
                m_view->hide();
                // The filter has to go before setParent(nullptr), after which the container can no
                // longer be reached from the view. Detached, the view isn't deleted along with the
                // container and can be put into one again.
                if (QWidget *container = m_view->parentWidget())
                    container->removeEventFilter(this);
                m_view->setParent(nullptr);
            }
        });
    }
}

void EditViewController::removeEscMonitor()
{
    if (m_eventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
    m_eventMonitor.reset();
}

// Ends the mode and drops the edits. The panel is released before it is hidden, so hiding can't
// lead back here through imageEditPanelWillClose. The mode is switched last, when the image and
// preview are already empty.
void EditViewController::backToViewMode()
{
    ImageEditPanel *panel = ImageEditPanel::sharedImageEditPanel();
    if (panel->dataSource() == this || panel->delegate() == this) {
        panel->setDelegate(nullptr);
        panel->setDataSource(nullptr);
        panel->hide();
    }
    m_imageView->setImage(QImage(), 0);
    m_currentImage = QImage();
    m_lastPreview = QImage();
    if (m_mainWndController)
        m_mainWndController->setShowMode(ShowModeViewer);
}

void EditViewController::imageEditPanelWillClose(ImageEditPanel *panel)
{
    (void)panel;
    backToViewMode();
}

void EditViewController::imageEditPanelDidMove(ImageEditPanel *panel)
{
    // loadImage reads this frame on the next entry. The outer frame is stored because
    // QWidget::move, used there, also places a window by its outer corner.
    if (MainConfig *config = mainConfig())
        config->setEditWindowFrame(QRectF(panel->frameGeometry()));
}

// ---------------------------------------------------------------- commands

bool EditViewController::canDoAction(MainActionType type) const { return type == MainActionTypeSaveAs; }

void EditViewController::performMainAction(MainActionType type)
{
    if (type == MainActionTypeSaveAs)
        doSaveAs();
}

void EditViewController::doSaveAs()
{
    // A save in progress or an empty picture makes the command do nothing. Without a current file
    // or a configuration, the panel is merely given empty URLs.
    if (m_inSaving || m_currentImage.isNull())
        return;
    NavigateController *nav = m_mainWndController ? m_mainWndController->navigateController() : nullptr;
    const ZBNavFileInfoPtr source = nav ? nav->curFileInfo() : nullptr;
    const QUrl srcUrl = source ? ZBPathString::fileURLWithPath(source->filePath().path()) : QUrl();
    MainConfig *config = mainConfig();
    const QUrl dirUrl = config ? config->lastSaveAsDirUrl() : QUrl();
    SavePanelRunner runner = savePanelRunner() ? savePanelRunner() : SavePanelRunner(&EditSavePanel::run);
    std::weak_ptr<bool> alive = m_alive;
    runner(m_mainWndController ? m_mainWndController->getCurWindow() : nullptr, srcUrl, dirUrl,
           [this, alive](bool ok, const QUrl &fileUrl, const QVariantMap &parameters) {
               if (alive.expired() || !ok)
                   return;
               // The folder is remembered before the write, so it is kept even if the save fails.
               // Choosing /photos/out/a.png stores /photos/out.
               if (MainConfig *c = mainConfig())
                   c->setLastSaveAsDirUrl(ZBPathString::fileURLWithPath(QFileInfo(ZBPathString::pathWithFileURL(fileUrl)).absolutePath()));
               saveEditImageToFile(ZBPathString::pathWithFileURL(fileUrl), parameters);
           });
}

void EditViewController::saveEditImageToFile(const QString &path, const QVariantMap &saveParameters)
{
    std::weak_ptr<bool> alive = m_alive;
    beginSaveEditImageToFile(path, saveParameters, [this, alive, path](int result) {
        if (alive.expired() || result == SaveCancelled)
            return;
        if (result == SaveDone) {
            // The viewer gets the new file first, so it is already current when the mode switches
            // back.
            showSavedFileInViewer(path);
            backToViewMode();
        } else {
            // The edits stay: the user may save elsewhere or leave the mode.
            showSaveFailure();
        }
    });
}

void EditViewController::beginSaveEditImageToFile(const QString &path, const QVariantMap &saveParameters,
                                                  std::function<void(int result)> completeBlock)
{
    NavigateController *nav = m_mainWndController ? m_mainWndController->navigateController() : nullptr;
    const std::shared_ptr<ZBFileInfo> source = nav ? nav->curFileInfo() : nullptr;
    // Until the finishing block runs, this flag holds off another Save As and the Escape handler,
    // while the monitor below takes all events in its mask so that the user can't change anything
    // during the write.
    m_inSaving = true;
    m_savingEventMonitor = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
        Event::AllButEnteredExitedMask, [](const Event &) { return true; });
    // The queue is made at the first save and kept. It has at least two threads: an ideal count of
    // 1 gives 2, and 8 stays 8.
    if (!m_operationQueueForSave)
        m_operationQueueForSave = std::make_unique<OperationQueue>(qMax(2, QThread::idealThreadCount()));
    // The panel's latest edit is made at full size on the worker, never here.
    ImageEditPanel *panel = ImageEditPanel::sharedImageEditPanel();
    // The panel's edit is used only if the panel works for this controller; otherwise, or with no
    // edit pending, the stored image is written. Everything the worker needs is copied here, so it
    // reads no members.
    const std::optional<ImageEditPanel::FullSizeEdit> edit =
        panel->dataSource() == this ? panel->pendingFullSizeEdit() : std::nullopt;
    const QImage image = m_currentImage;
    const int angle = m_imageView ? m_imageView->angle() : 0;
    std::weak_ptr<bool> alive = m_alive;
    m_operationQueueForSave->addOperation(ZBBlockOperation::blockOperationWithBlock(
        [this, alive, source, image, edit, angle, path, saveParameters, completeBlock](ZBBlockOperation *) {
            const std::optional<ZBPathString> target =
                path.isEmpty() ? std::nullopt : std::optional<ZBPathString>(ZBPathString(path));
            bool existed = false;
            QString failure;
            const int result = beginSaveEditImageOnThread(source, edit ? edit->render() : image, angle, target,
                                                          saveParameters, &existed, &failure);
            auto wrapper = std::make_shared<ZBPerformSelectorWrapper>();
            wrapper->performOnMainThreadWithBlock(
                [this, alive, result, existed, target, failure, completeBlock] {
                    // When the controller is gone, its destructor has already removed the saving
                    // monitor, so nothing is left to undo.
                    if (alive.expired())
                        return;
                    m_lastSaveFailure = failure;
                    if (m_savingEventMonitor)
                        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_savingEventMonitor);
                    m_savingEventMonitor.reset();
                    // Saving ends before the completion is called, because the completion may
                    // leave the mode or show an alert, and both need the user's input again.
                    m_inSaving = false;
                    // Only an overwritten file is announced as modified. A new one has no older
                    // content that others could be showing.
                    if (result == SaveDone && existed && target) {
                        NotificationCenter::defaultCenter().postNotification(
                            QStringLiteral("fileModified"), this,
                            QVariantMap{{QStringLiteral("filePath"), QVariant::fromValue(*target)}});
                    }
                    if (completeBlock)
                        completeBlock(result);
                },
                false);
        }));
}

int EditViewController::beginSaveEditImageOnThread(const std::shared_ptr<ZBFileInfo> &source, const QImage &image,
                                                   int angleRotate, const std::optional<ZBPathString> &toFile,
                                                   const QVariantMap &saveParameters, bool *existedBefore,
                                                   QString *failure)
{
    (void)angleRotate;   // the image is saved as it is
    // Set at once, so the caller reads a defined value on the early return too.
    if (existedBefore)
        *existedBefore = false;
    if (!toFile || toFile->path().isEmpty() || image.isNull()) {
        if (failure)
            *failure = image.isNull() ? QStringLiteral("no image") : QStringLiteral("no file to write");
        return SaveFailed;
    }
    const QFileInfo target(toFile->path());
    // This has to be asked before the write creates the file. exists() is false for a link whose
    // target is missing, so links are checked separately.
    if (existedBefore)
        *existedBefore = target.exists() || target.isSymLink();
    std::optional<QVariantMap> properties;
    if (source) {
        PublicObject *shared = PublicObject::getPublicObject();
        ZBPhotoLoader *loader = shared ? shared->photoLoader() : nullptr;
        if (ZBFileImgBaseInfoPtr header = loader ? loader->loadImgBaseInfo(source->filePath(), nullptr) : nullptr)
            properties = header->properties();
    }
    // The source's properties are optional: with no source, loader or readable header this starts
    // from none. Orientation 1 tells other programs to show the pixels as stored. The user's save
    // parameters are applied after it, on top of these.
    properties = ZBImageTools::createPropertiesFrom(properties, 1);
    if (!saveParameters.isEmpty())
        properties = ZBImageTools::createPropertiesFrom(properties, std::optional<QVariantMap>(saveParameters));
    return ZBImageTools::saveImage(image, toFile->path(), properties, failure) ? SaveDone : SaveFailed;
}

void EditViewController::showSavedFileInViewer(const QString &path)
{
    NavigateController *nav = m_mainWndController ? m_mainWndController->navigateController() : nullptr;
    if (!nav)
        return;
    // Listed after the current file and made current.
    nav->endSaveCurFileToPath(ZBPathString::fileURLWithPath(path), SaveDone, true, nullptr);
}

// Relies on the finishing block having stored m_lastSaveFailure before it calls the completion
// that leads here.
void EditViewController::showSaveFailure()
{
    (new ZBAlertSheet())->beginAlertSheet(Resources::string(QStringLiteral("IDS_FailedSaveFile")),
                                          Resources::string(QStringLiteral("IDS_OK")), QString(), QString(),
                                          m_mainWndController ? m_mainWndController->getCurWindow() : nullptr,
                                          nullptr, m_lastSaveFailure);
}
