/*
 * Drives crop mode: a track page where a rectangle is dragged over the current picture, and a
 * cropped page that shows the result and offers it for output. The rectangle is stored in raw
 * pixels; tracker points and visual pixels are derived from it, and edits are converted back
 * before they are stored. Mode notifications attach, show and clear the view. Cutting and writing
 * run on a queue from values copied on the main thread, and results return to the main thread,
 * where the widgets are changed. The callbacks of jobs, panels and animations hold a weak pointer
 * that tells whether the controller still exists.
 */
#include "editing/crop/CropViewController.h"
#include "foundation/ZBPathString.h"

#include "editing/crop/CropGeometry.h"
#include "foundation/MainConfig.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBBlockTimer.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBPathTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBBkgrdImageTextView.h"
#include "kit/ZBButton.h"
#include "kit/ZBFadeShowProxy.h"
#include "kit/ZBImageView.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBNormalCustomButton.h"
#include "kit/ZBPopMenuViewController.h"
#include "kit/ZBSpinningIndicator.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/save/ZBMultiFileTypeSavePanelController.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace {

constexpr int kTrackToolbarButton = 28;
constexpr int kCroppedToolbarHeight = 52;
constexpr int kCroppedButton = 36;

// One holder shared by the controllers, created at the first call. While the function in it is
// empty, doSaveAs opens the real panel.
CropViewController::SaveAsPanel &saveAsPanelOverride()
{
    static CropViewController::SaveAsPanel panel;
    return panel;
}

// A preset is a plain map so that it can travel through the menu as a QVariant and be found again
// by value. updateCrop and the check mark compare whole maps, so both keys count. For the display
// and image-size presets the ratio is a full size in pixels or points, which the title shows as
// well.
QVariantMap entry(const QSizeF &ratio, int type)
{
    return QVariantMap{{QStringLiteral("AspectRatio"), ratio}, {QStringLiteral("Type"), type}};
}

int entryType(const QVariantMap &e) { return e.value(QStringLiteral("Type")).toInt(); }
QSizeF entryRatio(const QVariantMap &e) { return e.value(QStringLiteral("AspectRatio")).toSizeF(); }

// Plain text is forced because a QLabel otherwise guesses from its content whether to render it as
// rich text.
QLabel *whiteLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}

ZBButton *toolButton(QWidget *parent, const char *image, const char *tip, const char *name)
{
    auto *b = new ZBButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setImageName(QString::fromLatin1(image));
    b->setToolTip(Resources::string(QString::fromLatin1(tip)));
    return b;
}

// A widget rectangle (y down) of a parent of the given height as y-up, and back.
QRectF flip(const QRectF &r, double height) { return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height()); }

}  // namespace

std::unique_ptr<MainModeController> CropViewController::create(NavHost *host)
{
    return std::make_unique<CropViewController>(host);
}

void CropViewController::setSaveAsPanelForTesting(SaveAsPanel panel) { saveAsPanelOverride() = std::move(panel); }

// The view comes first: two of the observers are registered for the image views that buildView
// creates.
CropViewController::CropViewController(NavHost *host) : m_main(host)
{
    buildView();
    registNotifications(true);
}

// The order matters. Observers and the flight timer stop first, so that they start nothing new;
// then both queues are cancelled and waited for, because their blocks hold a plain pointer to this
// object. The show proxies go before the widgets they were built on.
CropViewController::~CropViewController()
{
    *m_alive = false;
    registNotifications(false);
    if (m_favorFileAnimationTimer)
        m_favorFileAnimationTimer->stop();
    if (m_operationQueueForSave) {
        m_operationQueueForSave->cancelAllOperations();
        m_operationQueueForSave->waitUntilAllOperationsAreFinished();
    }
    if (m_operationQueueForCroppedImage) {
        m_operationQueueForCroppedImage->cancelAllOperations();
        m_operationQueueForCroppedImage->waitUntilAllOperationsAreFinished();
    }
    for (auto *monitor : {&m_eventMonitor, &m_savingEventMonitor}) {
        if (*monitor)
            ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(*monitor);
    }
    if (m_main)
        m_main->registEquivalentResponder(this, false);
    m_customSizePopMenu.reset();
    m_cropViewShowProxy.reset();
    m_viewCropInfoPromptShowProxy.reset();
    m_viewTrackRectContainerShowProxy.reset();
    m_viewCroppedContainerShowProxy.reset();
    // Outside a drag the size label has no parent, so deleting the view would not reach it. With a
    // parent it is part of the view's tree and goes with it.
    if (m_viewCropRectTextViewContainer && !m_viewCropRectTextViewContainer->parentWidget())
        delete m_viewCropRectTextViewContainer.data();
    // The tracker calls back into this object, so its delegate is cleared before the widget tree
    // is deleted.
    if (m_view) {
        m_viewCropTrack->setDelegate(nullptr);
        delete m_view.data();
    }
}

NavigateController *CropViewController::navigate() const { return m_main ? m_main->navigateController() : nullptr; }

// ---------------------------------------------------------------- the view

void CropViewController::buildView()
{
    // The view starts without a parent and hidden. The first change to crop mode moves it into the
    // host's container.
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("cropView"));
    m_view->hide();
    m_viewCropContainer = new QWidget(m_view);
    m_viewCropContainer->setObjectName(QStringLiteral("viewCropContainer"));

    // The track page: the picture, the tracker over it, the preset button and
    // the position text, the toolbar that follows the rectangle.
    m_viewTrackRectContainer = new QWidget(m_viewCropContainer);
    m_viewTrackRectContainer->setObjectName(QStringLiteral("viewTrackRectContainer"));
    m_openGLViewTrackRect = new ZBOpenGLView(m_viewTrackRectContainer);
    m_openGLViewTrackRect->setObjectName(QStringLiteral("openGLViewTrackRect"));
    m_viewCropTrack = new ZBAreaTrackView(m_viewTrackRectContainer);
    m_viewCropTrack->setObjectName(QStringLiteral("viewCropTrack"));
    m_btnCustomSize = new ZBNormalCustomButton(m_viewTrackRectContainer);
    m_btnCustomSize->setObjectName(QStringLiteral("btnCustomSize"));
    m_txtCropRectInfo = whiteLabel(m_viewTrackRectContainer);
    m_txtCropRectInfo->setObjectName(QStringLiteral("txtCropRectInfo"));
    m_viewTrackToolbar = new ZBNineSliceImageView(m_viewTrackRectContainer);
    m_viewTrackToolbar->setObjectName(QStringLiteral("viewTrackToolbar"));
    m_btnRotate = toolButton(m_viewTrackToolbar, "icon_cprotate", "IDS_Rotate", "btnRotate");
    m_btnCrop = toolButton(m_viewTrackToolbar, "icon_cpcrop", "IDS_Crop", "btnCrop");
    m_btnClose1 = toolButton(m_viewTrackToolbar, "icon_cpclose", "IDS_Cancel", "btnClose1");
    // Three 28-point buttons and a margin of 8 on the left and right give 100 x 36. The buttons
    // start at x 8, 36 and 64, with 4 above and below.
    m_viewTrackToolbar->resize(3 * kTrackToolbarButton + 16, kTrackToolbarButton + 8);
    for (int i = 0; i < 3; ++i) {
        ZBButton *b = i == 0 ? m_btnRotate : i == 1 ? m_btnCrop : m_btnClose1;
        b->setGeometry(8 + i * kTrackToolbarButton, 4, kTrackToolbarButton, kTrackToolbarButton);
    }
    m_viewTrackToolbar->hide();
    // Created without a parent, because the parent doubles as the sign that a drag shows the
    // label: the first resize step attaches it and the end of the drag detaches it. It follows the
    // pointer, so it must not take mouse events.
    m_viewCropRectTextViewContainer = new QWidget;
    m_viewCropRectTextViewContainer->setObjectName(QStringLiteral("viewCropRectTextViewContainer"));
    m_viewCropRectTextViewContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cropRectTextView = new ZBBkgrdImageTextView(m_viewCropRectTextViewContainer);
    m_cropRectTextView->setTextField(whiteLabel(nullptr));
    m_viewCropRectTextViewContainer->resize(120, 34);

    // The cropped page: the result over its toolbar.
    m_viewCroppedContainer = new QWidget(m_viewCropContainer);
    m_viewCroppedContainer->setObjectName(QStringLiteral("viewCroppedContainer"));
    m_openGLViewCropped = new ZBOpenGLView(m_viewCroppedContainer);
    m_openGLViewCropped->setObjectName(QStringLiteral("openGLViewCropped"));
    m_viewCroppedToolbar = new QWidget(m_viewCroppedContainer);
    m_viewCroppedToolbar->setObjectName(QStringLiteral("viewCroppedToolbar"));
    m_btnBackToCrop = toolButton(m_viewCroppedToolbar, "e_ccrop", "IDS_Recrop", "btnBackToCrop");
    m_btnFavorite = toolButton(m_viewCroppedToolbar, "e_clove", "IDS_AddFavorite", "btnFavorite");
    m_btnCopy = toolButton(m_viewCroppedToolbar, "e_ccopy", "IDS_Copy", "btnCopy");
    m_btnSave = toolButton(m_viewCroppedToolbar, "e_save", "IDS_SAVEAS", "btnSave");
    m_btnClose2 = toolButton(m_viewCroppedToolbar, "e_cclose", "IDS_Cancel", "btnClose2");
    m_viewCroppedContainer->hide();

    // A child of the common container and not of a page, so that it stays up while the pages fade
    // in and out.
    m_viewCropInfoPrompt = new ZBBkgrdImageTextView(m_viewCropContainer);
    m_viewCropInfoPrompt->setObjectName(QStringLiteral("viewCropInfoPrompt"));
    m_viewCropInfoPrompt->setTextField(whiteLabel(nullptr));
    auto *indicator = new ZBSpinningIndicator;
    indicator->resize(16, 16);
    m_viewCropInfoPrompt->setWaitingIndicator(indicator);

    // Set-up.
    m_cropViewShowProxy = std::make_unique<ZBFadeShowProxy>(m_view);
    m_viewCropInfoPromptShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewCropInfoPrompt);
    // A starting value; showPrompt sets the interval again before it shows the prompt.
    m_viewCropInfoPromptShowProxy->setAutoHideInterval(0.1);
    m_viewTrackRectContainerShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewTrackRectContainer);
    m_viewCroppedContainerShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewCroppedContainer);
    const auto zoomInfo = ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("BG_ZoomInfo"), {9, 9}, {9, 9});
    m_viewCropInfoPrompt->setBackgroundImageRep(zoomInfo);
    m_cropRectTextView->setBackgroundImageRep(zoomInfo);
    m_cropRectTextView->setAlignLeft(true);

    m_openGLViewTrackRect->setEnable(false);
    m_openGLViewTrackRect->setMouseWheelAction(MouseWheelActionZoomWithCommand);
    m_openGLViewTrackRect->enableShadow(false);
    m_openGLViewTrackRect->setFitinLeftMargin(0, 0, 0, 0);

    // The tracker was created after the image view, so it lies above it and gets the mouse over
    // the picture. What it may do with the rectangle it asks this object, through the delegate
    // calls further down.
    m_viewCropTrack->setDarkOnTrackableRect(true);
    m_viewCropTrack->setTrackImage(
        ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(QStringLiteral("bg_crop"), {21, 21}, {21, 21}),
        {5, 5}, {5, 5});
    m_viewCropTrack->setReferenceHoriLineImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("crop_lineh")),
                                               ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("crop_linev")),
                                               {3, 9});
    m_viewCropTrack->setTrackResizeEnabled(true);
    m_viewCropTrack->setDelegate(this);

    m_btnCustomSize->setCareState(true);
    m_btnCustomSize->setBkgrdImageName(QStringLiteral("bt_dlgcrop"), {4, 4}, {18, 16});
    m_btnCustomSize->setTitleColor(Qt::white);
    // A click passes no delay. The pointer entering the button goes through the same method with
    // the delay flag set.
    m_btnCustomSize->setAction([this](ZBSimButtonBase *) { showHideCustomPopView(true, false); });
    m_btnCustomSize->setButtonDelegate(this);
    m_viewTrackToolbar->setBackgroundImageRep(
        ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(QStringLiteral("bg_cropitem"), {8, 8}, {8, 8}));

    connect(m_btnRotate, &QAbstractButton::clicked, this, [this] { doRotate(); });
    connect(m_btnCrop, &QAbstractButton::clicked, this, [this] { doCrop(); });
    connect(m_btnClose1, &QAbstractButton::clicked, this, [this] {
        backToViewMode();
        m_btnClose1->normalizeRollState();
    });
    // The same call as the crop button: doCrop looks at the current page, and on the cropped page
    // it goes back to the tracker.
    connect(m_btnBackToCrop, &QAbstractButton::clicked, this, [this] { doCrop(); });
    connect(m_btnFavorite, &QAbstractButton::clicked, this, [this] { doFavorite(); });
    connect(m_btnCopy, &QAbstractButton::clicked, this, [this] { doCopy(); });
    connect(m_btnSave, &QAbstractButton::clicked, this, [this] { doSaveAs(); });
    connect(m_btnClose2, &QAbstractButton::clicked, this, [this] {
        backToViewMode();
        m_btnClose2->normalizeRollState();
    });

    m_openGLViewCropped->setEnable(true);
    // The cropped image view covers the whole page and the toolbar lies over its lower 52 points,
    // so fitting leaves that strip free.
    m_openGLViewCropped->setFitinLeftMargin(0, 0, 0, kCroppedToolbarHeight);
    updateCroppedOpenGLViewSettingsByCurConfig();

    // The view watches its own size here. The filter on its container is added when it gets one.
    m_view->installEventFilter(this);
    layoutView();
}

// Two objects are watched. When the container changes size the view is stretched over it, and the
// view's own resize then lays out the children. Events are looked at and passed on, not consumed.
bool CropViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (m_view && watched == m_view->parentWidget() && m_view->parentWidget()) {
            m_view->setGeometry(m_view->parentWidget()->rect());
        } else if (watched == m_view) {
            layoutView();
            // The rectangle is in raw pixels, so a resize changes its place on the screen but not
            // its value. On the cropped page this is skipped; switchCropPage computes it when the
            // tracker comes back.
            if (m_main && m_main->showMode() == ShowModeCrop && !m_isCurCroppedImagePage)
                updateImageCropTrackRect(true);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Places the children by hand from the view's size; no Qt layout is involved. It has to run after
// each size change, and again after the view has moved to another container.
void CropViewController::layoutView()
{
    if (!m_view)
        return;
    const QRect all = m_view->rect();
    m_viewCropContainer->setGeometry(all);
    m_viewTrackRectContainer->setGeometry(all);
    m_viewCroppedContainer->setGeometry(all);
    // The picture leaves a strip at the top for the preset button and the text.
    const int top = 40;
    // The height is held at 0 or more for a view lower than the strip of 40.
    const QRect picture(0, top, all.width(), std::max(0, all.height() - top));
    m_openGLViewTrackRect->setGeometry(picture);
    // The same rectangle as the image view, which wholeViewRectInTracker relies on: points of one
    // are used as points of the other without conversion.
    m_viewCropTrack->setGeometry(picture);
    m_btnCustomSize->setGeometry(12, 8, 150, 24);
    m_txtCropRectInfo->setGeometry(172, 8, 320, 24);
    m_openGLViewCropped->setGeometry(all);
    m_viewCroppedToolbar->setGeometry(0, all.height() - kCroppedToolbarHeight, all.width(), kCroppedToolbarHeight);
    const int n = 5;
    // Five buttons of 36 and four gaps of 12 take 228 points. In a page 1000 wide the row starts
    // at x = 386, and in the 52-point bar each button has 8 above it. Below 228 the start is
    // negative and the row sticks out on both sides.
    const int x0 = (all.width() - n * kCroppedButton - (n - 1) * 12) / 2;
    ZBButton *buttons[] = {m_btnBackToCrop, m_btnFavorite, m_btnCopy, m_btnSave, m_btnClose2};
    for (int i = 0; i < n; ++i)
        buttons[i]->setGeometry(x0 + i * (kCroppedButton + 12), (kCroppedToolbarHeight - kCroppedButton) / 2,
                                kCroppedButton, kCroppedButton);
    m_viewCropInfoPrompt->raise();
}

// ---------------------------------------------------------------- notifications

void CropViewController::registNotifications(bool regist)
{
    // Removing takes away the observers registered for this object in one call, so the destructor
    // needs no list of them. The two visible-rectangle observers are bound to one image view each,
    // so other views in the program do not reach them.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (!regist) {
        center.removeObserver(this);
        return;
    }
    center.addObserver(this, QStringLiteral("willChangeMainShowMode"), nullptr,
                       [this](const Notification &n) { willChangeMainShowMode(n); });
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                       [this](const Notification &n) { didChangeMainShowMode(n); });
    center.addObserver(this, QStringLiteral("didLoadImage"), nullptr, [this](const Notification &n) { didLoadImage(n); });
    center.addObserver(this, QStringLiteral("didChangeOptionSetting"), nullptr,
                       [this](const Notification &) { updateCroppedOpenGLViewSettingsByCurConfig(); });
    center.addObserver(this, QStringLiteral("didChangeImageVisibleRect"), m_openGLViewTrackRect,
                       [this](const Notification &n) { didChangeImageVisibleRect(n); });
    center.addObserver(this, QStringLiteral("didChangeImageVisibleRect"), m_openGLViewCropped,
                       [this](const Notification &n) { didChangeImageVisibleRect(n); });
}

void CropViewController::updateCroppedOpenGLViewSettingsByCurConfig()
{
    MainConfig *config = mainConfig();
    if (!config || !m_view)
        return;
    qint64 action = MouseWheelActionScroll;
    // With the wheel setting off the wheel scrolls. With it on, the second setting decides between
    // zooming directly and zooming with the Command key. Without a configuration the view keeps
    // what it had.
    if (config->mouseWheelEnabled())
        action = config->zoomWhileMouseWheel() ? MouseWheelActionZoom : MouseWheelActionZoomWithCommand;
    m_openGLViewCropped->setMouseWheelAction(action);
    m_openGLViewCropped->setAnimationZoom(config->animationZoom());
}

// Prepares the view before the mode changes, so that the fade in didChangeMainShowMode starts with
// the right picture and rectangle. A change to another mode, or a host without a container for
// crop mode, leaves everything as it was.
void CropViewController::willChangeMainShowMode(const Notification &n)
{
    if (n.userInfo.value(QStringLiteral("new")).toLongLong() != ShowModeCrop || !m_view || !m_main)
        return;
    QWidget *container = m_main->containerViewByShowMode(ShowModeCrop);
    if (!container)
        return;
    // Entering starts on the track page, whichever page was up when crop mode was last left. No
    // animation is wanted here, because the whole view fades in later.
    m_viewTrackRectContainerShowProxy->showWithAnimation(false, false);
    m_viewCroppedContainerShowProxy->hideWithAnimation(false, false);
    // The filter moves along with the view. Left on the old container, it would go on sending its
    // resizes here.
    if (m_view->parentWidget() != container) {
        if (m_view->parentWidget())
            m_view->parentWidget()->removeEventFilter(this);
        m_view->setParent(container);
        container->installEventFilter(this);
    }
    m_view->setGeometry(container->rect());
    m_view->raise();
    layoutView();
    m_isCurCroppedImagePage = false;
    // The image goes first, because the image-size preset is measured through the image view,
    // which must know the picture and its turn by then. The rectangle comes last and may be kept
    // from the previous visit, while the preset goes back to the first one.
    updateCurImage(true);
    rebuildCustomSizes();
    keepOrResetRectForCurFile();
}

// Entering shows the prepared view and starts listening for Escape; leaving undoes both. The
// pictures are dropped at the end of the fade and not at once, so that the view does not go blank
// while it is still visible.
void CropViewController::didChangeMainShowMode(const Notification &n)
{
    const qint64 newMode = n.userInfo.value(QStringLiteral("new")).toLongLong();
    const qint64 oldMode = n.userInfo.value(QStringLiteral("old")).toLongLong();
    if (!m_view)
        return;
    if (newMode == ShowModeCrop) {
        updateImageCropTrackRect(true);
        updateCustomSizeInfo();
        m_btnRotate->normalizeRollState();
        m_btnCrop->normalizeRollState();
        m_btnClose1->normalizeRollState();
        m_cropViewShowProxy->showWithAnimation(true, false);
        // Created at most once per visit and removed on leaving. The handler returns true for the
        // Escape it acts on and false for other events, and it ignores Escape while a job is
        // running.
        if (!m_eventMonitor) {
            std::weak_ptr<bool> alive = m_alive;
            m_eventMonitor = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
                Event::KeyDownMask, [this, alive](const Event &e) {
                    if (alive.expired() || m_inSaving || e.type() != Event::KeyDown || e.keyCode() != Event::KeyEscape)
                        return false;
                    // The monitor is not bound to a window, so an Escape meant for another active
                    // window or for a dialog is left alone.
                    if (!m_view || QApplication::activeWindow() != m_view->window())
                        return false;
                    backToViewMode();
                    return true;
                });
        }
    } else if (oldMode == ShowModeCrop) {
        if (m_customSizePopMenu)
            m_customSizePopMenu->hide(false);
        if (m_eventMonitor) {
            ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
            m_eventMonitor.reset();
        }
        std::weak_ptr<bool> alive = m_alive;
        // Crop mode can be entered again while the view fades out. The clean-up must not run then,
        // or it would throw away the picture just set, so the mode is looked at again at the end.
        // The cropped record and the rectangle it was cut with are cleared as a pair. The crop
        // rectangle itself stays, so that the same file can find it again.
        m_cropViewShowProxy->hideWithAnimation(true, [this, alive] {
            if (alive.expired() || !m_view || (m_main && m_main->showMode() == ShowModeCrop))
                return;
            m_openGLViewTrackRect->didChangeFile();
            m_openGLViewCropped->didChangeFile();
            m_croppedMemoryFileInfo.reset();
            m_originalImageRawCropRectLastCropped = QRectF();
            m_viewTrackToolbar->hide();
        });
    }
    // Runs for each mode change, so key equivalents reach this object in crop mode and are given
    // up in the others.
    if (m_main)
        m_main->registEquivalentResponder(this, newMode == ShowModeCrop);
}

// Images of neighbouring files can be loaded too, so the path in the notification is compared with
// the current one before the view is asked to take a better image.
void CropViewController::didLoadImage(const Notification &n)
{
    NavigateController *nav = navigate();
    if (!m_main || m_main->showMode() != ShowModeCrop || !nav || !nav->curFilePath())
        return;
    if (n.userInfo.value(QStringLiteral("filePath")).value<ZBPathString>() == *nav->curFilePath())
        updateCurImage(false);
}

void CropViewController::didChangeImageVisibleRect(const Notification &n)
{
    if (!m_view)
        return;
    // Another scale can call for another resolution, so the image is chosen first. Then the
    // tracker is told where the picture now lies.
    if (n.object == m_openGLViewTrackRect) {
        updateCurImage(false);
        updateImageCropTrackRect(true);
    } else if (n.object == m_openGLViewCropped) {
        updateOpenGLViewCroppedImage(0);
    }
}

// Shows the best image at hand for the fitted scale and requests the one that would suit it
// better. When that one is loaded, didLoadImage calls this again with first false. Without a
// current file the view keeps its content.
void CropViewController::updateCurImage(bool first)
{
    NavigateController *nav = navigate();
    const ZBNavFileInfoPtr info = nav ? nav->curFileInfo() : nullptr;
    if (!info || !m_view)
        return;
    const ZBImageRotateAngle turn = nav->angleRotate();
    const double s = m_openGLViewTrackRect->calcFitinScaleForImage(info->imgBaseInfo(), turn);
    ImageScaleType worth = ImageScaleTypeNone;
    bool failed = false;
    // The return value is what can be shown now and may be null; worth names the type that is
    // worth loading. A value outside the range tested below asks for no load.
    const ZBImagePtr image = info->matchImageByScale(s, &worth, &failed);
    OperationQueue *queue = AppServices::shared() ? AppServices::shared()->operationQueue() : nullptr;
    if (worth >= ImageScaleTypeFullSize && worth <= ImageScaleTypeSmallestReduced && queue) {
        if (auto op = nav->createOperationForLoadImage(info, worth, true, first))
            queue->addOperation(op);
    }
    // On entry the full-size image is requested as well, unless the request above was already for
    // it. The crop job takes it from the record when it is there and otherwise has to decode the
    // file itself.
    if (first && worth != ImageScaleTypeFullSize && queue) {
        if (auto op = nav->createOperationForLoadImage(info, ImageScaleTypeFullSize, false, false))
            queue->addOperation(op);
    }
    // The first call hands over the turn and sets the image even when it is null, which clears the
    // picture of the previous file. Later calls set it only when it is another object, so that
    // repeated notifications do no work.
    if (first)
        m_openGLViewTrackRect->setImage(image, ZBOpenGLView::ImageModeNormal, turn);
    else if (image != m_openGLViewTrackRect->imageByImageMode(ZBOpenGLView::ImageModeNormal))
        m_openGLViewTrackRect->setImage(image, ZBOpenGLView::ImageModeNormal);
}

// ---------------------------------------------------------------- the rectangle

QRectF CropViewController::rawFrameRectOfCurFile() const
{
    // Without a current file or a header the result is an empty rectangle, which the callers that
    // edit the rectangle test before they go on.
    NavigateController *nav = navigate();
    const ZBNavFileInfoPtr info = nav ? nav->curFileInfo() : nullptr;
    const ZBFileImgBaseInfoPtr header = info ? info->imgBaseInfo() : nullptr;
    return header ? header->rawFrameRect() : QRectF();
}

// The whole picture in visual pixels, the limit that the geometry functions keep the rectangle in.
QRectF CropViewController::visualWholeRect() const
{
    return m_openGLViewTrackRect->rawImageCropRectToVisualCropRect(rawFrameRectOfCurFile());
}

// Computed from the raw rectangle at each call and not stored, so it cannot fall behind a changed
// picture or turn.
QRectF CropViewController::visualCropRect() const
{
    return m_openGLViewTrackRect->rawImageCropRectToVisualCropRect(m_originalImageRawCropRect);
}

// The geometry has y up, while the texts give the distance from the top, as users read it.
QRectF CropViewController::visualActualRectToVisualImageRect(const QRectF &visual) const
{
    return CropGeometry::visualToDisplay(visual, visualWholeRect());
}

// The list is built anew at each entry, because the display and image-size entries depend on the
// screen and on the current picture. The free preset stands first, so index 0 selects it.
void CropViewController::rebuildCustomSizes()
{
    QSizeF screen = m_testScreenSize.value_or(QSizeF());
    if (!m_testScreenSize) {
        if (QScreen *primary = QGuiApplication::primaryScreen())
            screen = primary->geometry().size();
    }
    // The screen size is in points; updateCrop passes the backing scale along with it, so that
    // 1440 x 900 at a scale of 2 stands for 2880 x 1800 pixels. The fixed ratios are stored in
    // landscape form, and the geometry turns them to the rectangle's shape.
    m_arrayCustomSizes = {entry(QSizeF(0, 0), CropAspectRatioCustom), entry(screen, CropAspectRatioDisplay),
                          entry(visualWholeRect().size(), CropAspectRatioImageSize),
                          entry(QSizeF(16, 9), CropAspectRatioFixed), entry(QSizeF(4, 3), CropAspectRatioFixed),
                          entry(QSizeF(3, 2), CropAspectRatioFixed), entry(QSizeF(1, 1), CropAspectRatioFixed)};
    m_curCustomSizeIdx = 0;
    // The menu reads its rows from this list, so one that already exists has to load them again.
    if (m_customSizePopMenu)
        m_customSizePopMenu->popMenuView()->reloadData();
}

// Remembers the last rectangle per visit: going back to crop mode with the same file finds it as
// it was left. Another path, or a file changed since then, starts from the default rectangle, as
// the old one might not fit the new picture.
void CropViewController::keepOrResetRectForCurFile()
{
    NavigateController *nav = navigate();
    const ZBNavFileInfoPtr info = nav ? nav->curFileInfo() : nullptr;
    const std::optional<ZBPathString> path = nav ? nav->curFilePath() : std::nullopt;
    if (m_fileInfoLastCrop && path && m_fileInfoLastCrop->filePath() == *path && !m_fileInfoLastCrop->fileModified())
        return;
    const QRectF R0 = rawFrameRectOfCurFile();
    // Without a frame the rectangle is null, and its size of 0 x 0 makes canDoAction refuse to
    // crop, copy, save or add a favorite.
    m_originalImageRawCropRect = R0.isEmpty() ? QRectF() : CropGeometry::defaultRect(R0.size());
    m_fileInfoLastCrop.reset();
    // A record of its own is made for the comparison at the next visit. Without a path it stays
    // empty, and the next visit starts afresh.
    if (path) {
        m_fileInfoLastCrop = std::make_shared<ZBFileInfo>(*path);
        m_fileInfoLastCrop->setImgBaseInfo(info ? info->imgBaseInfo() : nullptr);
    }
}

// There is an answer even before the list is built: the free preset with ratio 0 x 0. An index
// beyond the list falls back to the first entry.
QVariantMap CropViewController::curCustomSizeInfo() const
{
    if (m_arrayCustomSizes.isEmpty())
        return entry(QSizeF(0, 0), CropAspectRatioCustom);
    return m_curCustomSizeIdx < quint64(m_arrayCustomSizes.size()) ? m_arrayCustomSizes.at(qsizetype(m_curCustomSizeIdx))
                                                                  : m_arrayCustomSizes.first();
}

QSizeF CropViewController::curCropAspectRatio() const { return entryRatio(curCustomSizeInfo()); }

// The display and image-size presets count as well, so after one of them a drag keeps that shape
// until the free preset is chosen.
bool CropViewController::keepCropAspectRatio() const { return entryType(curCustomSizeInfo()) != CropAspectRatioCustom; }

// The largest qint64 stands for not found, and callers must compare with it before they use the
// index. The fixed type occurs four times, and the first of those would be returned.
qint64 CropViewController::customSizeIdxByType(int type) const
{
    for (qsizetype i = 0; i < m_arrayCustomSizes.size(); ++i) {
        if (entryType(m_arrayCustomSizes.at(i)) == type)
            return i;
    }
    return std::numeric_limits<qint64>::max();
}

// Fractions are cut off, not rounded: a width of 1365.9 reads 1365. An unknown type gives an empty
// title.
QString CropViewController::customSizeTitleString(const QVariantMap &e) const
{
    const QSizeF r = entryRatio(e);
    const qint64 w = qint64(std::trunc(r.width())), h = qint64(std::trunc(r.height()));
    switch (entryType(e)) {
    case CropAspectRatioCustom: return Resources::string(QStringLiteral("IDS_Custom"));
    case CropAspectRatioDisplay: return Resources::string(QStringLiteral("IDS_CropSize_Display_Fmt")).arg(w).arg(h);
    case CropAspectRatioImageSize: return Resources::string(QStringLiteral("IDS_CropSize_Original_Fmt")).arg(w).arg(h);
    case CropAspectRatioFixed: return QStringLiteral("%1 x %2").arg(w).arg(h);
    default: return QString();
    }
}

void CropViewController::updateCustomSizeInfo()
{
    m_btnCustomSize->setTitle(customSizeTitleString(curCustomSizeInfo()));
}

// The usual way to change the rectangle from outside a drag. An equal rectangle stops here, so the
// tracker is not moved for nothing. The picture itself has not moved, so the tracker's whole area
// is left as it is.
void CropViewController::setOriginalImageRawCropRect(const QRectF &rawRect)
{
    if (rawRect == m_originalImageRawCropRect)
        return;
    m_originalImageRawCropRect = rawRect;
    updateImageCropTrackRect(false);
}

// Applies a preset chosen in the menu. The entry is searched by value, so one from a list that has
// since been rebuilt with other sizes is not found and is ignored.
void CropViewController::updateCrop(const QVariantMap &e)
{
    const qsizetype index = m_arrayCustomSizes.indexOf(e);
    if (index < 0)
        return;
    const int type = entryType(e);
    // The current preset chosen again has nothing to do when it is free or fixed. The display and
    // image-size presets also give a definite size, which a drag may have changed, so they are
    // applied once more.
    if (quint64(index) == m_curCustomSizeIdx) {
        if (type == CropAspectRatioCustom || type == CropAspectRatioFixed)
            return;
    } else {
        m_curCustomSizeIdx = quint64(index);
        updateCustomSizeInfo();
        // The free preset only releases the ratio; the rectangle stays where it is.
        if (type == CropAspectRatioCustom)
            return;
    }
    const QRectF R0 = rawFrameRectOfCurFile();
    if (R0.isEmpty())
        return;
    QRectF raw = m_originalImageRawCropRect;
    if (type == CropAspectRatioImageSize) {
        raw = R0;
    } else if (type == CropAspectRatioDisplay) {
        // A window that has no native handle yet counts as scale 1. The display size is compared
        // with the picture in visual pixels, as it appears on the screen, and the result is
        // converted to raw pixels before it is stored. The other two cases work in raw pixels
        // directly.
        double scale = m_testBackingScale.value_or(1.0);
        if (!m_testBackingScale && m_view && m_view->window() && m_view->window()->windowHandle())
            scale = m_view->window()->windowHandle()->devicePixelRatio();
        const QRectF v = CropGeometry::displayRect(visualCropRect(), entryRatio(e), scale, visualWholeRect());
        raw = m_openGLViewTrackRect->rawImageCropRectFromVisualCropRect(v);
    } else if (type == CropAspectRatioFixed) {
        raw = CropGeometry::fixedRatioRect(raw, entryRatio(e), R0);
    }
    setOriginalImageRawCropRect(raw);
}

// The preset moves along with the rectangle, so that the menu and the title agree with what is
// selected. If the list has no image-size entry the free preset is taken.
void CropViewController::selectAll()
{
    if (!canDoAction(MainActionTypeSelectAll))
        return;
    const qint64 index = customSizeIdxByType(CropAspectRatioImageSize);
    const qint64 fallback = customSizeIdxByType(CropAspectRatioCustom);
    if (index != std::numeric_limits<qint64>::max())
        m_curCustomSizeIdx = quint64(index);
    else if (fallback != std::numeric_limits<qint64>::max())
        m_curCustomSizeIdx = quint64(fallback);
    // Set directly and not through the setter, so the tracker is refreshed even when the rectangle
    // already covered the picture.
    m_originalImageRawCropRect = rawFrameRectOfCurFile();
    updateImageCropTrackRect(false);
    updateCustomSizeInfo();
}

// Turns the crop rectangle and not the picture. The left and right commands both end here: a
// rectangle turned a quarter about its centre has the same outline in either direction, so one
// test and one method serve both.
void CropViewController::doRotate()
{
    if (!canDoAction(MainActionTypeRotateLeft))
        return;
    const QRectF R0 = rawFrameRectOfCurFile();
    if (R0.isEmpty())
        return;
    setOriginalImageRawCropRect(
        CropGeometry::rotatedRect(m_originalImageRawCropRect, R0, keepCropAspectRatio(), curCropAspectRatio()));
}

QRectF CropViewController::wholeViewRectInTracker() const
{
    // The tracker lies exactly over the track page's image view: the same points.
    return m_openGLViewTrackRect->imageVisibleViewRect();
}

// Brings the tracker, the toolbar and the text in line with the raw rectangle. withArea is needed
// when the picture may have moved or changed its scale, as after a resize or a page change; after
// a mere edit of the rectangle it is false.
void CropViewController::updateImageCropTrackRect(bool withArea)
{
    if (!m_view)
        return;
    if (withArea)
        m_viewCropTrack->setWholeTrackableRect(AreaTrackGeometry::integral(wholeViewRectInTracker()));
    // The tracker and the toolbar take points of the image view. The text below uses visual
    // pixels, converted separately, so it does not depend on how large the picture is shown.
    const QRectF v = m_openGLViewTrackRect->imageVisibleViewRectByOriginalImageRect(m_originalImageRawCropRect);
    m_viewCropTrack->setCropTrackRect(v);
    updateTrackToolbarViewByTrackRect(v, false);
    updateToolbarCropInfo(visualActualRectToVisualImageRect(visualCropRect()));
}

void CropViewController::updateToolbarCropInfo(const QRectF &displayRect)
{
    m_txtCropRectInfo->setText(CropGeometry::positionText(displayRect));
}

QString CropViewController::cropRectText() const { return m_txtCropRectInfo->text(); }

// Hides the toolbar during a drag, where it would be in the way, and places it anew by the
// rectangle when the drag is over.
void CropViewController::updateTrackToolbarViewByTrackRect(const QRectF &r, bool dragging)
{
    if (dragging) {
        m_viewTrackToolbar->hide();
        return;
    }
    // Both conditions are needed to skip: outside crop mode the toolbar is still placed while the
    // view is visible.
    if (m_main && m_main->showMode() != ShowModeCrop && !m_view->isVisible())
        return;
    // r is in the tracker's (= the image view's) y-up points; the toolbar is a
    // child of the track page, above the image view.
    const QRectF G = m_openGLViewTrackRect->bounds();
    const QSizeF t = m_viewTrackToolbar->size();
    const QPointF o = CropGeometry::trackToolbarOrigin(r, G, t);
    // In a view 600 high, a toolbar 36 high at y-up 100 has its top at 600 - 100 - 36 = 464. The
    // image view starts 40 below the top of the track page, so mapTo makes that 504.
    const QRectF inView = flip(QRectF(o, t), G.height());
    m_viewTrackToolbar->move(m_openGLViewTrackRect->mapTo(m_viewTrackRectContainer, inView.topLeft().toPoint()));
    m_viewTrackToolbar->show();
    m_viewTrackToolbar->raise();
}

// ---------------------------------------------------------------- tracker delegate

std::optional<QCursor> CropViewController::areaTrackViewCursorByTrackPosition(ZBAreaTrackView *, qint64 p)
{
    // Cursors are kept by position, so an image is loaded once and not with each move of the
    // pointer.
    if (m_trackCursors.contains(p))
        return m_trackCursors.value(p);
    // An image that cannot be loaded gives the arrow, so there is a usable cursor in any case.
    auto imageCursor = [](const char *name) {
        const QImage image = ZBNineSliceImageRep::loadImageWithoutExtension(QString::fromLatin1(name));
        return image.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(QPixmap::fromImage(image));
    };
    QCursor cursor(Qt::ArrowCursor);
    // Positions on opposite sides share a cursor and add up to a fixed sum: 2 and 6 to 8, 4 and 8
    // to 12, 3 and 7 to 10, 1 and 5 to 6. For position 3 the cursor is therefore stored for 10 - 3
    // = 7 too. 9 is the inside and has no opposite.
    qint64 opposite = 0;
    switch (p) {
    case 2: case 6: cursor = QCursor(Qt::SizeHorCursor); opposite = 8 - p; break;
    case 4: case 8: cursor = QCursor(Qt::SizeVerCursor); opposite = 12 - p; break;
    case 3: case 7: cursor = imageCursor("northWestSouthEastResizeCursor"); opposite = 10 - p; break;
    case 1: case 5: cursor = imageCursor("northEastSouthWestResizeCursor"); opposite = 6 - p; break;
    case 9: cursor = imageCursor("moveCursor"); break;
    default: break;
    }
    m_trackCursors.insert(p, cursor);
    if (opposite)
        m_trackCursors.insert(opposite, cursor);
    return cursor;
}

// Starts a drag with two rectangles: the one in tracker points that the caller has, and the exact
// one in visual pixels, which is handed back through the pointer. The later steps start from the
// latter, so the rounding of screen points does not get into the pixel values.
void CropViewController::areaTrackViewBeginDrag(ZBAreaTrackView *, const QRectF &trackRect, qint64 position,
                                                QRectF *actualTrackRectBeforeDrag)
{
    QRectF actual;
    if (actualTrackRectBeforeDrag) {
        actual = visualCropRect();
        *actualTrackRectBeforeDrag = actual;
    } else {
        // Without a place for the exact rectangle it is derived from the tracker's own, over raw
        // pixels to visual ones, and serves the texts alone.
        actual = m_openGLViewTrackRect->rawImageCropRectToVisualCropRect(
            m_openGLViewTrackRect->convertToOriginalImageRectForRect(trackRect));
    }
    updateCropInfoByTrackPostion(position, visualActualRectToVisualImageRect(actual), true);
    updateTrackToolbarViewByTrackRect(trackRect, true);
}

// Updates the texts and nothing else; the raw rectangle keeps its old value until the drag ends.
void CropViewController::areaTrackViewDoDragging(ZBAreaTrackView *, const QRectF &, qint64 position,
                                                 const QRectF &actualTrackRect)
{
    updateCropInfoByTrackPostion(position, visualActualRectToVisualImageRect(actualTrackRect), false);
}

void CropViewController::areaTrackViewEndDrag(ZBAreaTrackView *view, const QRectF &, qint64,
                                              const QRectF &actualTrackRect)
{
    // Taking the parent away is also what tells the next drag that the label has to be attached
    // again.
    m_viewCropRectTextViewContainer->setParent(nullptr);
    m_viewCropRectTextViewContainer->hide();
    // Here the drag takes effect. The value is set directly, because the tracker already shows the
    // final rectangle and must not be moved once more; the text and the toolbar are then updated
    // by hand.
    m_originalImageRawCropRect = m_openGLViewTrackRect->rawImageCropRectFromVisualCropRect(actualTrackRect);
    updateToolbarCropInfo(visualActualRectToVisualImageRect(actualTrackRect));
    updateTrackToolbarViewByTrackRect(view->cropTrackRect(), false);
}

void CropViewController::updateCropInfoByTrackPostion(qint64 position, const QRectF &D, bool beginDrag)
{
    // Moving the whole rectangle does not change its size, so that drag shows no size label. The
    // later steps of a drag do not look at the position and go by the parent alone.
    if (beginDrag && position != TrackPositionInside && m_viewCropRectTextViewContainer->parentWidget() == nullptr) {
        m_viewCropRectTextViewContainer->setParent(m_viewTrackRectContainer);
        m_viewCropRectTextViewContainer->show();
        m_viewCropRectTextViewContainer->raise();
    }
    if (m_viewCropRectTextViewContainer->parentWidget()) {
        // The text is set before the size is read, because the container takes the size that the
        // text view has with the new text.
        m_cropRectTextView->setText(CropGeometry::sizeText(D));
        const QSize L = m_cropRectTextView->size();
        m_viewCropRectTextViewContainer->resize(L);
        const QRectF V(0, 0, m_viewTrackRectContainer->width(), m_viewTrackRectContainer->height());
        const QPointF pointer = m_viewTrackRectContainer->mapFromGlobal(QCursor::pos());
        // The geometry wants y up. In a page 640 high a pointer 100 below the top is at 540; a
        // label 20 high centred on it has its origin at 530, and the move below turns that into
        // 640 - 530 - 20 = 90, so the label reaches from 90 to 110.
        const QPointF m(pointer.x(), V.height() - pointer.y());
        const QPointF o = CropGeometry::sizeLabelOrigin(m, QRectF(QPointF(0, 0), QSizeF(L)), V);
        m_viewCropRectTextViewContainer->move(QPoint(int(o.x()), int(V.height() - o.y() - L.height())));
    }
    updateToolbarCropInfo(D);
}

// Computes one drag step twice with the same kernel. The first result is in tracker points and
// follows the pointer smoothly; the second is in visual pixels, snapped to whole ones, and is what
// will be stored. Both start from the rectangles of the beginning of the drag, so rounding does
// not add up from step to step.
std::optional<QRectF> CropViewController::calcDraggingTrackRectForAreaTrackView(
    ZBAreaTrackView *, const QRectF &B, qint64 p, const QSizeF &delta, bool endDrag, const QRectF &A,
    QRectF *actualDraggingTrackRect)
{
    const QRectF W = wholeViewRectInTracker();
    const QRectF VW = visualWholeRect();
    const bool keep = keepCropAspectRatio();
    const QSizeF ratio = curCropAspectRatio();
    QRectF view = CropGeometry::dragKernel(B, p, delta, W, false, keep, ratio);
    // The travel is scaled by the two whole rectangles: when 800 points show 4000 pixels, 10
    // points of travel are 50 pixels.
    QRectF actual = CropGeometry::dragKernel(A, p, CropGeometry::scaleTravel(delta, W, VW), VW, true, keep, ratio);
    // A side may shrink to nothing while the button is down, since the pointer can cross to the
    // other side. When the drag ends the rectangle must have at least one pixel each way.
    if (endDrag && (actual.width() < 1 || actual.height() < 1)) {
        const QRectF fixed = CropGeometry::collapsedDragEnd(actual, B.size(), VW, keep, ratio);
        if (fixed != actual) {
            actual = fixed;
            // The corrected rectangle is converted back to tracker points, over raw pixels, so
            // that the tracker shows what is stored and not the collapsed outline.
            view = m_openGLViewTrackRect->imageVisibleViewRectByOriginalImageRect(
                m_openGLViewTrackRect->rawImageCropRectFromVisualCropRect(actual));
        }
    }
    if (actualDraggingTrackRect)
        *actualDraggingTrackRect = actual;
    return view;
}

// Goes from tracker points over raw pixels to visual pixels, the units of the exact rectangle.
std::optional<QPointF> CropViewController::calcActualTrackPointForAreaTrackView(ZBAreaTrackView *,
                                                                                const QPointF &trackPoint)
{
    return m_openGLViewTrackRect->rawImagePointToVisualPoint(
        m_openGLViewTrackRect->convertToOriginalImagePointForPoint(trackPoint));
}

// Shared by the arrow keys and the wheel. The step is in visual pixels with y up, so one key press
// is one pixel of the picture at any scale. When nudge gives no rectangle the old one stays.
void CropViewController::moveOrResizeVisualActualTrackRect(const QSizeF &step, bool moveFlag)
{
    const std::optional<QRectF> r = CropGeometry::nudge(visualCropRect(), step, moveFlag, visualWholeRect(),
                                                        keepCropAspectRatio(), curCropAspectRatio());
    if (r)
        setOriginalImageRawCropRect(m_openGLViewTrackRect->rawImageCropRectFromVisualCropRect(*r));
}

bool CropViewController::areaTrackViewScrollWheel(ZBAreaTrackView *, const Event &event, const QPointF &)
{
    // Momentum events are left to others; otherwise the rectangle would go on gliding after the
    // fingers had left the trackpad.
    if (event.momentumPhase() != Event::PhaseNone)
        return false;
    // Two pixels per unit: a horizontal delta of 3 gives a step of -6, or +6 when the device
    // reports an inverted direction. A zero delta counts as handled and moves nothing.
    QSizeF d(-2 * event.scrollingDeltaX(), 2 * event.scrollingDeltaY());
    if (d.width() == 0 && d.height() == 0)
        return true;
    if (event.isDirectionInvertedFromDevice())
        d = QSizeF(-d.width(), -d.height());
    moveOrResizeVisualActualTrackRect(d, true);
    return true;
}

bool CropViewController::areaTrackViewMagnify(ZBAreaTrackView *, const Event &event)
{
    return magnifyWithMagnification(event.magnification());
}

// The new rectangle goes through the setter, so a pinch that changes nothing causes no redraw. The
// event is reported as handled either way.
bool CropViewController::magnifyWithMagnification(double magnification)
{
    const QRectF r = CropGeometry::pinch(visualCropRect(), magnification, visualWholeRect(), keepCropAspectRatio(),
                                         curCropAspectRatio());
    setOriginalImageRawCropRect(m_openGLViewTrackRect->rawImageCropRectFromVisualCropRect(r));
    return true;
}

// ---------------------------------------------------------------- keys and commands

bool CropViewController::performKeyDownEquivalent(const Event &e)
{
    // Answers which keys belong to crop mode. Shift, Control and Option are refused on both pages,
    // so combinations with them stay free for menus. Text of more or less than one character is
    // refused too.
    const QString chars = e.charactersIgnoringModifiers();
    if (chars.size() != 1 || (e.modifierFlags() & (Event::ShiftFlag | Event::ControlFlag | Event::OptionFlag)))
        return false;
    const char16_t c = chars.at(0).unicode();
    const bool command = e.hasModifier(Event::CommandFlag);
    if (m_isCurCroppedImagePage) {
        // On the cropped page there is no rectangle to move, so the arrows only zoom the result,
        // and only with Command.
        if (command && (c == Event::UpArrowChar || c == Event::DownArrowChar)) {
            beginArrowKeyZoom(c == Event::UpArrowChar, true);
            return true;
        }
        return false;
    }
    // Arrow keys carry the keypad flag on macOS. Other keys with this flag leave the step at zero
    // and still count as handled.
    if (!e.hasModifier(Event::NumericPadFlag))
        return false;
    QSizeF step(0, 0);
    switch (c) {
    case Event::UpArrowChar: step = QSizeF(0, 1); break;
    case Event::DownArrowChar: step = QSizeF(0, -1); break;
    case Event::LeftArrowChar: step = QSizeF(-1, 0); break;
    case Event::RightArrowChar: step = QSizeF(1, 0); break;
    default: break;
    }
    // Plain arrows move the rectangle; with Command they resize it instead, at the right edge for
    // left and right and at the bottom edge for up and down.
    moveOrResizeVisualActualTrackRect(step, !command);
    return true;
}

// One place for what is possible now, used by the command methods before they act. Zooming needs
// the cropped page, selecting and rotating need the tracker, and the outputs work from either
// page.
bool CropViewController::canDoAction(MainActionType type) const
{
    switch (type) {
    case MainActionTypeSaveAs:
    case MainActionTypeCopy:
    case MainActionTypeCrop:
    case MainActionTypeILoveIt:
        // The size of a null rectangle is 0 x 0, which is how a file without a readable header
        // looks here.
        return m_originalImageRawCropRect.size() != QSizeF(0, 0);
    case MainActionTypeSelectAll:
    case MainActionTypeRotateLeft:
    case MainActionTypeRotateRight:
        return !m_isCurCroppedImagePage;
    case MainActionTypeActualSize:
        return m_isCurCroppedImagePage && m_openGLViewCropped->scale() != 1.0;
    case MainActionTypeZoomToFit:
        return m_isCurCroppedImagePage && !m_openGLViewCropped->fitinMode();
    case MainActionTypeZoomIn:
    case MainActionTypeZoomOut:
        return m_isCurCroppedImagePage && m_openGLViewCropped->canZoom(type == MainActionTypeZoomIn);
    default:
        return false;
    }
}

// Passes commands on without testing them; the called methods ask canDoAction themselves.
// switchToOriginal and switchToFitin are the forms without an argument.
void CropViewController::performMainAction(MainActionType type)
{
    switch (type) {
    case MainActionTypeSaveAs: doSaveAs(); break;
    case MainActionTypeCopy: doCopy(); break;
    case MainActionTypeCrop: doCrop(); break;
    case MainActionTypeSelectAll: selectAll(); break;
    case MainActionTypeILoveIt: doFavorite(); break;
    case MainActionTypeRotateLeft:
    case MainActionTypeRotateRight: doRotate(); break;
    case MainActionTypeActualSize: switchToOriginal(); break;
    case MainActionTypeZoomToFit: switchToFitin(); break;
    case MainActionTypeZoomIn:
    case MainActionTypeZoomOut: doZoom(type == MainActionTypeZoomIn); break;
    default: break;
    }
}

void CropViewController::beginArrowKeyZoom(bool zoomIn, bool delayEnd)
{
    if (m_imageZoomTimer)
        m_imageZoomTimer->stop();
    m_openGLViewCropped->beginArrowKeyZoom(zoomIn);
    // With animated zoom the view is disabled until endArrowKeyZoom, so that other input does not
    // mix with the running zoom.
    if (m_openGLViewCropped->animationZoom())
        m_openGLViewCropped->setEnable(false);
    if (delayEnd) {
        if (!m_imageZoomTimer)
            m_imageZoomTimer = std::make_unique<ZBBlockTimer>();
        m_imageZoomTimer->start(0.1, [this] { endArrowKeyZoom(); });
    }
}

// The counterpart of beginArrowKeyZoom; it has to follow each begin, or an animated view would
// stay disabled.
void CropViewController::endArrowKeyZoom()
{
    if (m_openGLViewCropped->animationZoom())
        m_openGLViewCropped->setEnable(true);
    m_openGLViewCropped->endArrowKeyZoom();
}

void CropViewController::doZoom(bool zoomIn)
{
    if (canDoAction(zoomIn ? MainActionTypeZoomIn : MainActionTypeZoomOut))
        beginArrowKeyZoom(zoomIn, true);
}

// 1 fits the picture into the view and 2 shows it at actual size; other values are ignored. A mode
// the view is already in is refused by canDoAction.
void CropViewController::switchToScaleMode(qint64 scaleMode)
{
    if (scaleMode != 1 && scaleMode != 2)
        return;
    if (!canDoAction(scaleMode == 1 ? MainActionTypeZoomToFit : MainActionTypeActualSize))
        return;
    m_openGLViewCropped->switchToScaleMode(scaleMode);
}

// The way out of crop mode for the close buttons, Escape and finished outputs. Both queues are
// stopped and waited for before the mode changes, so no job is still at work on the cropped record
// when it is dropped. Hiding and clearing follow in didChangeMainShowMode.
void CropViewController::backToViewMode()
{
    if (m_operationQueueForSave) {
        m_operationQueueForSave->cancelAllOperations();
        m_operationQueueForSave->waitUntilAllOperationsAreFinished();
    }
    cancelOperationsForCroppedImage();
    if (m_main)
        m_main->setShowMode(ShowModeViewer);
}

// Cancelled jobs mark nothing as failed, so the sizes dropped here can be requested again later.
void CropViewController::cancelOperationsForCroppedImage()
{
    if (m_operationQueueForCroppedImage) {
        m_operationQueueForCroppedImage->cancelAllOperations();
        m_operationQueueForCroppedImage->waitUntilAllOperationsAreFinished();
    }
}

// ---------------------------------------------------------------- pages

void CropViewController::switchCropPage(bool cropped)
{
    // Fades from one page to the other. The flag is set before anything is shown, because
    // canDoAction and the resize handling go by it.
    QWidget *show = cropped ? m_viewCroppedContainer : m_viewTrackRectContainer;
    ZBFadeShowProxy *showProxy = cropped ? m_viewCroppedContainerShowProxy.get() : m_viewTrackRectContainerShowProxy.get();
    ZBFadeShowProxy *hideProxy = cropped ? m_viewTrackRectContainerShowProxy.get() : m_viewCroppedContainerShowProxy.get();
    m_isCurCroppedImagePage = cropped;
    if (cropped)
        m_viewTrackToolbar->hide();
    hideProxy->hideWithAnimation(true, std::function<void()>());
    show->raise();
    // The page was just raised above its siblings, so the prompt has to be raised after it to stay
    // visible.
    m_viewCropInfoPrompt->raise();
    showProxy->showWithAnimation(true, false);
    // While the cropped page was up, resizes did not reach the tracker, so its area and rectangle
    // are computed now.
    if (!cropped)
        updateImageCropTrackRect(true);
}

// The image for the current scale is set before the page fades in, so the page does not appear
// empty.
void CropViewController::showCroppedView()
{
    m_btnCrop->normalizeRollState();
    updateOpenGLViewCroppedImage(0);
    switchCropPage(true);
}

// Switches between the pages. From the tracker it shows the result already at hand or starts a job
// for it; from the cropped page it goes back and keeps the result.
void CropViewController::doCrop()
{
    if (!canDoAction(MainActionTypeCrop))
        return;
    if (m_isCurCroppedImagePage) {
        cancelOperationsForCroppedImage();
        m_btnBackToCrop->normalizeRollState();
        switchCropPage(false);
        return;
    }
    // The record belongs to the rectangle it was cut with. Going back and forth without a change
    // therefore needs no second cut.
    if (m_croppedMemoryFileInfo && m_originalImageRawCropRectLastCropped == m_originalImageRawCropRect) {
        showCroppedView();
        return;
    }
    // Copied for the completion, so that the result is filed under the rectangle the job was given
    // and not under whatever the member holds by then.
    const QRectF rect = m_originalImageRawCropRect;
    std::weak_ptr<bool> alive = m_alive;
    beginSaveCropImageToFile(QString(), std::nullopt, CropSaveActionCrop, nullptr,
                             [this, alive, rect](int result, const ZBImagePtr &c, const ZBImagePtr &) {
                                 if (alive.expired())
                                     return;
                                 if (result != 0 || !c) {
                                     // A cancelled job gives -2 and passes without a message.
                                     if (result == -1)
                                         showPrompt(QStringLiteral("IDS_CropFailed"), false, true);
                                     return;
                                 }
                                 // The picture becomes a record in memory, like a file's, so that
                                 // scaled versions can be stored in it next to the full size. The
                                 // header is set as well, because the size of the fitted version
                                 // is computed from it.
                                 m_originalImageRawCropRectLastCropped = rect;
                                 auto record = std::make_shared<ZBNavFileInfo>(ZBPathString::memoryFilePathString());
                                 record->setImgBaseInfo(c->originalImgBaseInfo());
                                 record->setImage(c, false, ImageScaleTypeFullSize, 0);
                                 m_croppedMemoryFileInfo = record;
                                 // Drops what the view held of the previous result before the new
                                 // picture goes in.
                                 m_openGLViewCropped->didChangeFile();
                                 m_openGLViewCropped->setImage(c, ZBOpenGLView::ImageModeNormal);
                                 // The record must be the current one by now, since the finished
                                 // job compares the two before it touches the view.
                                 submitOperationForLoadCroppedImage(record, ImageScaleTypeFit1024x768);
                                 showCroppedView();
                             });
}

// Gives the cropped view its images. Mode 1 fills in the fitted version; otherwise the version
// that suits the scale is set, and a better one is requested. Without a record the image of that
// mode is cleared.
void CropViewController::updateOpenGLViewCroppedImage(qint64 imageMode)
{
    const ZBNavFileInfoPtr r = m_croppedMemoryFileInfo;
    if (imageMode == 1) {
        // The fitted version is the same at each scale, so once it is there it is not set again.
        if (m_openGLViewCropped->imageFitin())
            return;
        m_openGLViewCropped->setImage(r ? r->imageByType(ImageScaleTypeFit1024x768) : nullptr,
                                      ZBOpenGLView::ImageModeFitin);
    } else if (r) {
        ImageScaleType worth = ImageScaleTypeNone;
        bool failed = false;
        // As on the track page, the best version at hand is shown and worth names a better one.
        // When its job is done this method runs again and picks it up.
        const ZBImagePtr image = r->matchImageByScale(m_openGLViewCropped->scale(), &worth, &failed);
        if (image != m_openGLViewCropped->imageByImageMode(ZBOpenGLView::ImageModeNormal))
            m_openGLViewCropped->setImage(image, ZBOpenGLView::ImageModeNormal);
        if (worth >= ImageScaleTypeFullSize && worth <= ImageScaleTypeSmallestReduced)
            submitOperationForLoadCroppedImage(r, worth);
    } else {
        m_openGLViewCropped->setImage(nullptr, imageMode);
    }
    // Loaded at the first use and then kept. If it could not be loaded, the next call tries again.
    if (!m_shadowImage) {
        if (NavigateController *nav = navigate())
            m_shadowImage = nav->loadOriginalImageByFileName(QStringLiteral("BG_PICShadow.tiff"));
        if (m_shadowImage)
            m_openGLViewCropped->setShadowImage(m_shadowImage, {9, 12}, {12, 21}, {7, 6}, {12, 13});
    }
}

// Makes a scaled version of the cropped picture in the background and stores it in the record. The
// block holds the record by shared pointer, so the record outlives a newer crop that replaces it
// in the member.
void CropViewController::submitOperationForLoadCroppedImage(const ZBNavFileInfoPtr &r, ImageScaleType t)
{
    if (!r)
        return;
    bool failed = false;
    // A version that exists, or that failed before, is not requested again; without the second
    // test a failing size would be tried at each change of scale.
    if (r->imageByType(t, &failed) || failed)
        return;
    if (!m_operationQueueForCroppedImage)
        m_operationQueueForCroppedImage = std::make_unique<OperationQueue>(1);
    std::weak_ptr<bool> alive = m_alive;
    m_operationQueueForCroppedImage->addOperation(ZBBlockOperation::blockOperationWithBlock(
        [this, alive, r, t](ZBBlockOperation *op) {
            ZBImagePtr source;
            QSizeF size;
            ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
            // For a reduced type the closest lower type that exists is the source: for type 4
            // first 3, then 2, then 1. Starting from an already reduced picture means fewer pixels
            // to read than starting from the full size.
            if (t >= 2 && t <= ImageScaleTypeSmallestReduced) {
                for (ImageScaleType k = t - 1; k >= 1 && !source; --k)
                    source = r->imageByType(k);
                if (source)
                    size = ZBPhotoLoader::imageSizeByScaleType(t, source->originalImgBaseInfo());
            } else if (t == ImageScaleTypeFit1024x768 && loader) {
                // The fitted version is made from the full size, with a target size that the
                // loader computes from the header.
                source = r->imageByType(ImageScaleTypeFullSize);
                size = loader->calcPreferredImageSizeForImageScaleType(t, r->imgBaseInfo(), nullptr);
            }
            int result = -1;
            if (source && loader && size != QSizeF(0, 0)) {
                if (ZBImagePtr scaled = loader->resizeImage(source, size, op)) {
                    r->setImage(scaled, false, t, 0);
                    result = 0;
                }
            }
            // A cancelled job leaves the record as it was, so the version can be requested again.
            // A real failure is stored with the flag set, which the test at the top of this method
            // sees.
            if (result != 0) {
                if (op->isCancelled())
                    return;
                r->setImage(nullptr, true, t, 0);
                return;
            }
            // The members are read here and not in the job, because they belong to the main
            // thread. A record that has been replaced or dropped in the meantime is no longer
            // shown, so its result is ignored.
            performOnMainThread([this, alive, r, t] {
                if (alive.expired() || r != m_croppedMemoryFileInfo)
                    return;
                updateOpenGLViewCroppedImage(t == ImageScaleTypeFit1024x768 ? 1 : 0);
            });
        }));
}

// Null before the first crop. The job then cuts the rectangle out of the file itself.
ZBImagePtr CropViewController::lastCroppedImage() const
{
    return m_croppedMemoryFileInfo ? m_croppedMemoryFileInfo->imageByType(ImageScaleTypeFullSize) : nullptr;
}

// ---------------------------------------------------------------- the pipeline

void CropViewController::showPrompt(const QString &key, bool waiting, bool autoHide)
{
    // Passes on whether the spinner is wanted. With autoHide false the prompt stays until the end
    // of the job hides it.
    m_viewCropInfoPrompt->setText(Resources::string(key), waiting);
    m_viewCropInfoPrompt->raise();
    // A failure stays long enough to be read; the job prompts go as soon as the job ends.
    m_viewCropInfoPromptShowProxy->setAutoHideInterval(autoHide ? ZBFadeShowProxy::kDefaultAutoHideInterval : 0.1);
    m_viewCropInfoPromptShowProxy->showWithAnimation(false, autoHide);
}

// The common path of the four actions. What the job needs is copied here on the main thread, the
// job runs in the queue, and its end is handled on the main thread again: input is released, the
// prompt goes, and then the completion runs. The completion is called for failures and
// cancellations too and must look at the result.
void CropViewController::beginSaveCropImageToFile(const QString &path, const std::optional<QVariantMap> &saveParameters,
                                                  int action, const ZBImagePtr &alreadyCropped,
                                                  CompleteBlock completeBlock)
{
    NavigateController *nav = navigate();
    const ZBImageRotateAngle turn = nav ? nav->angleRotate() : ZBImageRotateAngle::zeroAngle();
    const ZBNavFileInfoPtr record = nav ? nav->curFileInfo() : nullptr;
    // The flag and the monitor belong together. The flag keeps Escape from leaving crop mode, and
    // the monitor answers true for the events in its mask, so that the rectangle and the page are
    // not changed by input while the job runs. Both are undone when the job reports back.
    m_inSaving = true;
    m_openGLViewCropped->abortZoom();
    m_savingEventMonitor = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
        Event::AllButEnteredExitedMask, [](const Event &) { return true; });
    // A plain crop shows no prompt; its result appears as the cropped page.
    if (action != CropSaveActionCrop) {
        showPrompt(action == CropSaveActionCopy ? QStringLiteral("IDS_Copying") : QStringLiteral("IDS_Saving"), true,
                   false);
    }
    if (!m_operationQueueForSave)
        m_operationQueueForSave = std::make_unique<OperationQueue>(1);
    // The job gets this copy, so it does not read the member from another thread.
    const QRectF rect = m_originalImageRawCropRect;
    std::weak_ptr<bool> alive = m_alive;
    m_operationQueueForSave->addOperation(ZBBlockOperation::blockOperationWithBlock(
        [this, alive, path, record, turn, saveParameters, action, alreadyCropped, rect,
         completeBlock](ZBBlockOperation *op) {
            // Uses nothing but the captured copies, as this runs outside the main thread.
            const CropJobOutput out =
                CropSaveJob::run(record, turn, path, saveParameters, action, alreadyCropped, rect, op);
            if (out.result == -1 && !out.failure.isEmpty())
                qWarning("crop: %s", qPrintable(out.failure));
            performOnMainThread([this, alive, out, path, action, completeBlock] {
                if (alive.expired())
                    return;
                // Input is released and the flag is cleared before the completion, which may leave
                // crop mode or start an animation.
                if (m_savingEventMonitor) {
                    ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_savingEventMonitor);
                    m_savingEventMonitor.reset();
                }
                m_viewCropInfoPromptShowProxy->hideWithAnimation(false, false);
                m_viewCropInfoPrompt->setText(QString(), false);
                m_inSaving = false;
                // Something was replaced at this path, so images and data held for the old file
                // are out of date. The notification goes out before the completion, which may show
                // that very file.
                if (out.result == 0 && out.existed)
                    NotificationCenter::defaultCenter().postNotification(
                        QStringLiteral("fileModified"), this,
                        {{QStringLiteral("filePath"), QVariant::fromValue(ZBPathString(path, false))}});
                // A write that failed says why; crop mode stays with the result.
                if (out.result == -1 && action != CropSaveActionCrop)
                    showWriteFailure(out.failure);
                // Comes last, since it may call backToViewMode and so end the visit.
                if (completeBlock)
                    completeBlock(out.result, out.image, out.thumb);
            });
        }));
}

void CropViewController::showWriteFailure(const QString &reason)
{
    (new ZBAlertSheet())->beginAlertSheet(Resources::string(QStringLiteral("IDS_FailedSaveFile")),
                                          Resources::string(QStringLiteral("IDS_OK")), QString(), QString(),
                                          m_view ? m_view->window() : nullptr, nullptr, reason);
}

// The file for copies and favorites, in a temporary folder of its own and named after the source:
// trip.day1.png asks for trip.day1.jpg. Without a file, the application services or the folder,
// the result is empty.
QString CropViewController::cropOutputPathForCurFile() const
{
    NavigateController *nav = navigate();
    AppServices *app = AppServices::shared();
    if (!nav || !nav->curFilePath() || !app)
        return QString();
    const QUrl folder = app->temporaryDirectoryUrlWithSubDir(QStringLiteral("$crop$"));
    if (folder.isEmpty())
        return QString();
    const QString name = QFileInfo(nav->curFilePath()->path()).completeBaseName() + QStringLiteral(".jpg");
    return ZBPathTools::claimWritableFilePathInDirectory(folder, name);
}

void CropViewController::doCopy()
{
    if (!canDoAction(MainActionTypeCopy))
        return;
    // An empty path is not tested here. The job refuses it as a failed write, and the user gets
    // the usual message.
    const QString path = cropOutputPathForCurFile();
    std::weak_ptr<bool> alive = m_alive;
    beginSaveCropImageToFile(path, std::nullopt, CropSaveActionCopy, lastCroppedImage(),
                             [this, alive, path](int result, const ZBImagePtr &image, const ZBImagePtr &) {
                                 if (alive.expired() || result != 0)
                                     return;
                                 // The clipboard gets both forms: the file for programs that paste
                                 // files, and the pixels for those that paste pictures. The file
                                 // must therefore stay in place after this. copy() detaches the
                                 // pixels from the cropped image, and the clipboard takes over the
                                 // QMimeData object.
                                 auto *data = new QMimeData;
                                 data->setUrls({ZBPathString::fileURLWithPath(path)});
                                 if (image)
                                     data->setImageData(image->convertToImage().copy());
                                 QGuiApplication::clipboard()->setMimeData(data);
                                 backToViewMode();
                             });
}

void CropViewController::doFavorite()
{
    if (!canDoAction(MainActionTypeILoveIt))
        return;
    const QString path = cropOutputPathForCurFile();
    std::weak_ptr<bool> alive = m_alive;
    beginSaveCropImageToFile(path, std::nullopt, CropSaveActionFavorite, lastCroppedImage(),
                             [this, alive, path](int result, const ZBImagePtr &, const ZBImagePtr &thumb) {
                                 if (alive.expired() || result != 0)
                                     return;
                                 // The flight starts before crop mode is left, because it takes
                                 // its picture and starting place from the page that is still up.
                                 beginAddFileToFavoriteWithAnimation(ZBPathString(path, false), thumb);
                                 backToViewMode();
                             });
}

bool CropViewController::favorFileAnimationRunning() const
{
    return m_favorFileAnimationTimer && m_favorFileAnimationTimer->isTimerRunning();
}

// Lets a small copy of the picture fly to the favorites box and adds the file when it has arrived.
// The whole flight is fixed at the start, as a start rectangle, an end size and an end centre, so
// later layout changes do not bend it. The view for it is created once and used again.
void CropViewController::beginAddFileToFavoriteWithAnimation(const ZBPathString &path, const ZBImagePtr &thumb)
{
    NavigateController *nav = navigate();
    if (!m_favorFileAnimationView) {
        m_favorFileAnimationView = new ZBImageView(m_viewCropContainer);
        m_favorFileAnimationView->setObjectName(QStringLiteral("favorFileAnimationView"));
        m_favorFileAnimationView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_favorFileAnimationView->hide();
    }
    // The source, in the container's widget coordinates (y down).
    ZBOpenGLView *source = m_isCurCroppedImagePage ? m_openGLViewCropped : m_openGLViewTrackRect;
    // On the cropped page the whole view takes off, on the track page only the part inside the
    // rectangle.
    const QRectF sourceRect = m_isCurCroppedImagePage
                                  ? source->bounds()
                                  : source->imageVisibleViewRectByOriginalImageRect(m_originalImageRawCropRect);
    int angle = 0;
    QImage picture = source->cropImageForRect(sourceRect, &angle);
    // A large picture would be scaled anew for each frame. 1600 x 1200 fits into 400 x 400 as 400
    // x 300, a factor of 4, and is reduced once beforehand. 480 x 360 has a factor of 1.2, not
    // above 1.25, and is left as it is.
    if (!picture.isNull()) {
        const QSizeF fit = ZBImageTools::calcScalingSize(QSizeF(picture.size()), QSizeF(400, 400),
                                                         ImageScalingFitInsideNoEnlarge);
        if (fit.width() > 0 && picture.width() / fit.width() > 1.25)
            picture = ZBImageTools::convertImage(picture, 0, fit);
    }
    // The image view measures with y up, widgets with y down, so the rectangle is flipped before
    // it is mapped. What lies outside the container is cut off, because the flying view is a child
    // of it.
    const QRectF inSourceWidget = flip(sourceRect, source->height());
    const QRectF S = QRectF(source->mapTo(m_viewCropContainer, inSourceWidget.topLeft().toPoint()), inSourceWidget.size())
                         .intersected(QRectF(m_viewCropContainer->rect()));
    // Stays empty when there is no window or no favorites box to aim at. The end size is then 0 x
    // 0 and the end centre that of the start, so the picture shrinks on the spot.
    QRectF T;
    if (nav && m_view->window()) {
        const QRectF box = nav->favPhotoBoxFrameRectInWindow();
        if (!box.isEmpty())
            T = QRectF(m_viewCropContainer->mapFrom(m_view->window(), box.topLeft().toPoint()), box.size());
    }
    const QSizeF E = CropGeometry::flightEndSize(T, S);
    const QPointF C1 = T.isEmpty() ? S.center() : T.center();
    const double t0 = Clock::current().now();
    m_favorFileAnimationView->setGeometry(S.toRect());
    m_favorFileAnimationView->setImage(picture, angle);
    m_favorFileAnimationView->show();
    m_favorFileAnimationView->raise();
    if (!m_favorFileAnimationTimer)
        m_favorFileAnimationTimer = std::make_unique<ZBBlockRepeatTimer>();
    std::weak_ptr<bool> alive = m_alive;
    m_favorFileAnimationTimer->start(
        1.0 / 60, nullptr,
        [this, alive, S, E, C1, t0](bool *stop) {
            if (alive.expired())
                return;
            // The frame follows from the time passed and not from a count of ticks, so a slow
            // machine skips frames but still takes 0.3 seconds. The upper limit makes the last
            // frame the exact end position.
            const double e = std::min(Clock::current().now() - t0, 0.3);
            m_favorFileAnimationView->setGeometry(CropGeometry::flightFrame(S, E, C1, e).toRect());
            if (e >= 0.3)
                *stop = true;
        },
        [this, alive, path, thumb](bool) {
            if (alive.expired())
                return;
            // The favorite is added at the end, so it appears in the box when the picture gets
            // there. This part does not look at its argument.
            m_favorFileAnimationView->hide();
            if (NavigateController *n = navigate())
                n->addFavoriteFile(path, thumb);
        });
}

// Asks for a file and saves there. The panel gets the source for its proposed name and the folder
// used last; without a configuration the folder is empty.
void CropViewController::doSaveAs()
{
    if (!canDoAction(MainActionTypeSaveAs))
        return;
    NavigateController *nav = navigate();
    if (!nav || !nav->curFilePath())
        return;
    const QUrl src = ZBPathString::fileURLWithPath(nav->curFilePath()->path());
    MainConfig *config = mainConfig();
    const QUrl dir = config ? config->lastSaveAsDirUrl() : QUrl();
    std::weak_ptr<bool> alive = m_alive;
    // One handler for both panels. It may be called after this method has returned, so it tests
    // whether the controller still exists. A cancelled panel or a URL that is not a local file
    // ends it without a trace.
    auto handler = [this, alive](bool ok, const QUrl &url, const std::optional<QVariantMap> &params) {
        if (alive.expired() || !ok || !url.isLocalFile())
            return;
        // The folder is stored as soon as it is chosen, whether or not the write succeeds.
        if (MainConfig *c = mainConfig())
            c->setLastSaveAsDirUrl(ZBPathString::fileURLWithPath(QFileInfo(ZBPathString::pathWithFileURL(url)).absolutePath()));
        saveCropImageToFile(ZBPathString::pathWithFileURL(url), params);
    };
    QWidget *window = m_view ? m_view->window() : nullptr;
    // An override takes the place of the panel completely, with the same arguments and the same
    // handler.
    if (saveAsPanelOverride()) {
        saveAsPanelOverride()(window, src, dir, handler);
        return;
    }
    std::unique_ptr<ZBMultiFileTypeSavePanelController> panel = ZBMultiFileTypeSavePanelController::multiFileTypeSavePanelController();
    panel->beginSheetModalForWindow(window, src, dir,
                                    [handler](bool ok, const QUrl &url, const SaveParameters &parameters) {
                                        // The parameters have a meaning only for a confirmed
                                        // choice, so a cancelled panel passes none.
                                        handler(ok, url, ok ? std::optional<QVariantMap>(parameters) : std::nullopt);
                                    });
}

// After the write the navigator is told first and crop mode is left second, so that the viewer
// comes back with the new file. On a failure neither happens, and the user stays with the result
// and can try again.
void CropViewController::saveCropImageToFile(const QString &path, const std::optional<QVariantMap> &saveParameters)
{
    std::weak_ptr<bool> alive = m_alive;
    beginSaveCropImageToFile(path, saveParameters, CropSaveActionSaveAs, lastCroppedImage(),
                             [this, alive, path](int result, const ZBImagePtr &, const ZBImagePtr &) {
                                 if (alive.expired() || result != 0)
                                     return;
                                 // The viewer lists the written file after the current one and shows it.
                                 if (NavigateController *nav = navigate())
                                     nav->endSaveCurFileToPath(ZBPathString::fileURLWithPath(path), 0, true, nullptr);
                                 backToViewMode();
                             });
}

// ---------------------------------------------------------------- the preset menu

unsigned CropViewController::numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &)
{
    // The rows of the menu are the entries of the list in the same order, one level deep. The
    // parent object is not looked at.
    return unsigned(m_arrayCustomSizes.size());
}

QVariant CropViewController::popMenuView(ZBPopMenuView *, const QVariant &, unsigned index)
{
    // The map itself is the row's object, so the title, the check mark and the click get it back
    // without an index. An index past the end gives an invalid QVariant.
    return index < unsigned(m_arrayCustomSizes.size()) ? QVariant(m_arrayCustomSizes.at(index)) : QVariant();
}

QString CropViewController::popMenuView(ZBPopMenuView *, const QVariant &object)
{
    return customSizeTitleString(object.toMap());
}

QString CropViewController::popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *, const QVariant &,
                                                                                  bool checkIcon)
{
    // The icon is asked for twice, as check mark and as row icon; the presets have only the
    // former.
    return checkIcon ? QStringLiteral("icon_menuchkw") : QString();
}

void CropViewController::popMenuViewItemClicked(ZBPopMenuView *, const QVariant &object, const QVariant &)
{
    // The menu is hidden first, and the preset is applied from a block of its own with delay 0, so
    // that the menu is done with the click before the rectangle and the title change. The entry is
    // copied, since updateCrop finds it by value.
    if (m_customSizePopMenu)
        m_customSizePopMenu->hide(false);
    const QVariantMap e = object.toMap();
    std::weak_ptr<bool> alive = m_alive;
    std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
        [this, alive, e] {
            if (!alive.expired())
                updateCrop(e);
        },
        0);
}

void CropViewController::popMenuView(ZBPopMenuView *, bool shown)
{
    // The menu reports both its appearance and its end here, so the button looks pressed for as
    // long as the menu is up, however it was opened.
    m_customSizeMenuViewPopup = shown;
    updateCustomSizeButtonState();
}

bool CropViewController::popMenuViewItemChecked(ZBPopMenuView *, const QVariant &object, const QVariant &)
{
    // The ratio is compared as well as the type, because the four fixed presets share one type.
    return object.toMap() == curCustomSizeInfo();
}

void CropViewController::updateCustomSizeButtonState() { m_btnCustomSize->setState(m_customSizeMenuViewPopup ? 1 : 0); }

void CropViewController::simButtonBaseMouseEntered(ZBSimButtonBase *) { showHideCustomPopView(true, true); }

void CropViewController::simButtonBaseMouseExited(ZBSimButtonBase *) { showHideCustomPopView(false, true); }

// Opens or closes the preset menu for clicks and for the pointer entering or leaving the button.
// Closing works in any mode; opening needs crop mode and a content view to put the menu in.
void CropViewController::showHideCustomPopView(bool show, bool delay)
{
    if (!show) {
        if (m_customSizePopMenu)
            m_customSizePopMenu->hide(true);
        return;
    }
    if (!m_main || m_main->showMode() != ShowModeCrop || !m_main->contentView())
        return;
    // Built at the first use and kept until the controller goes. This object is both its data
    // source and its delegate.
    if (!m_customSizePopMenu) {
        m_customSizePopMenu =
            ZBPopMenuViewController::popMenuViewControllerWithDataSource(this, this, m_main->contentView());
        ZBPopMenuView *menu = m_customSizePopMenu->popMenuView();
        menu->setBackgroundImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("bg_crop_size")), {5, 15},
                                 {5, 15});
        menu->setItemContainerMarginLeftTop({5, 8}, {5, 8});
        menu->setItemTitleNormalColor(Qt::white, Qt::black);
        menu->setItemBkgrdRollColor(QColor::fromRgbF(50 / 255.0, 50 / 255.0, 50 / 255.0, 1));
        // The menu is at least as wide as the button it opens from.
        menu->setMinWidth(m_btnCustomSize->width());
        menu->setPopViewAlignLeftFlag(true);
    }
    // The button's top-left corner in the window.
    QWidget *window = m_btnCustomSize->window();
    const QPointF location = m_btnCustomSize->mapTo(window, QPoint(0, 0));
    // The rows are loaded again before each showing, so that the check mark stands at the preset
    // chosen since the last time.
    m_customSizePopMenu->popMenuView()->reloadData();
    m_customSizePopMenu->showAtLocationInWindow(location, delay);
}
