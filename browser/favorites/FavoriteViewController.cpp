/*
 * Runs the favorites mode: a grid of thumbnails over a toolbar, with pop-up menus, a context menu,
 * a remove button that follows the pointer and a one-time tip. The favorites live in m_collection,
 * which receives the file notifications and calls back through hooks when the view must change.
 * Mode changes drive enterView() and leaveView(), which set up and take down the Esc monitor and
 * the pop-ups. Commands from the menus and the toolbar are checked against canDoAction() and then
 * passed to the navigate controller, the print job or the copy controller. Work put off to a later
 * turn of the event loop checks m_alive before it touches the controller.
 */
#include "browser/favorites/FavoriteViewController.h"
#include "foundation/ZBPathString.h"
#include "foundation/ZBPathTools.h"

#include "browser/favorites/FavFileCopyProcessController.h"
#include "output/ShareSelectWebsiteViewController.h"
#include "browser/favorites/FavoritePrintJob.h"
#include "browser/favorites/FavoritesViewRules.h"
#include "browser/thumbnails/BrowserFileActions.h"
#include "browser/favorites/BatchPopViewController.h"
#include "browser/thumbnails/BrowserGridControls.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBOrientationTransform.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBFadeShowProxy.h"
#include "kit/ZBThumbZoomSlider.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "platform/UserDefaults.h"
#include "foundation/AppServices.h"
#include "foundation/SupportedFiles.h"
#include "output/SharingService.h"
#include "kit/ZBOpenPanelWrapper.h"
#include "viewer/navigate/NavigateController.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <unistd.h>
#include <algorithm>
#include <cmath>

namespace {

// The slider holds whole numbers, so a zoom value is multiplied by this on the way in and divided
// by it on the way out.
constexpr int kSliderScale = BrowserGridControls::kSliderScale;
// Room at each end of the bar for the viewer's floating buttons (12 px margins, 52 px box).
constexpr int kToolbarEndMargin = 80;
// Used both for placing the remove button's view and for answering the grid about its extra item
// view, so the two frames agree.
const QPointF kOutsetLeftTop(7, 6);
const QPointF kOutsetRightBottom(12, 12);

// While this is empty, doSaveAs() opens the folder dialog; once set, the function gets the start
// folder and its result is taken as the choice.
std::function<QString(const QString &)> &exportChooser()
{
    static std::function<QString(const QString &)> chooser;
    return chooser;
}

std::function<bool(const QString &)> &writableCheck()
{
    static std::function<bool(const QString &)> check;
    return check;
}

// A check set by a test replaces the whole answer, including whether the folder exists.
bool folderWritable(const QString &folder)
{
    if (writableCheck())
        return writableCheck()(folder);
    // Creating a file in a folder takes both write and search permission, hence the two flags. A
    // path that is not a folder fails before access() is asked.
    return ZBPathTools::isDirectory(folder) && ::access(ZBPathString::fileSystemRepresentation(folder).constData(), W_OK | X_OK) == 0;
}

// One favorite as the grid sees it.
class FavGridItem : public ImageBrowserItem {
public:
    // Shares ownership of the favorite, so a grid item still in use stays valid after the favorite
    // has left the collection.
    explicit FavGridItem(FavImageBrowserItemPtr item) : m_item(std::move(item)) {}
    std::optional<QString> imageUID() const override { return m_item->imageUID(); }
    QString imageRepresentation() const override { return m_item->imageRepresentation(); }
    QString imageTitle() const override { return m_item->imageTitle(); }

private:
    FavImageBrowserItemPtr m_item;
};

// The dark translucent layer under the grid and the toolbar.
class FavoriteView : public QWidget {
public:
    FavoriteView() { setObjectName(QStringLiteral("FavoriteView")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // An alpha of 201 out of 255 is about 79 percent opaque, so what lies behind still shows
        // faintly.
        painter.fillRect(rect(), QColor(0, 0, 0, 201));
    }
};

// An empty tip key leaves the button without a tooltip. The size is the button's own hint but at
// least 20 by 20, so a hint of 16 by 24 gives 20 by 24.
ZBButton *makeButton(QWidget *parent, const QString &image, const QString &tipKey, const char *name)
{
    auto *b = new ZBButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setImageName(image);
    if (!tipKey.isEmpty())
        b->setToolTip(Resources::string(tipKey));
    b->setFixedSize(b->sizeHint().expandedTo(QSize(20, 20)));
    return b;
}

}

void FavoriteViewController::setExportFolderChooserForTesting(std::function<QString(const QString &)> chooser)
{
    exportChooser() = std::move(chooser);
}

void FavoriteViewController::setFolderWritableCheckForTesting(std::function<bool(const QString &)> check)
{
    writableCheck() = std::move(check);
}

// ---------------------------------------------------------------- set-up

FavoriteViewController::FavoriteViewController(NavHost *host)
    : m_mainWndController(host), m_collection(this)
{
    // The collection knows nothing of the views; it asks and tells this controller through these
    // functions. They capture this, which is sound because the collection is a member and goes
    // with the controller.
    FavoritesCollection::Hooks hooks;
    hooks.favoritesViewShown = [this] {
        return m_mainWndController && m_mainWndController->showMode() == ShowModeFavorites;
    };
    // The grid is a child of m_view, so a live m_view stands for a live grid.
    hooks.reloadBrowser = [this] {
        if (m_view)
            m_grid->reloadData();
    };
    hooks.afterRemoveInView = [this] {
        // The indexes have shifted, so the button must find its item again. The update runs later,
        // and if the mode has changed to the viewer by then it does nothing.
        updateItemRollOverViewByLocation(pointerInWindow(), true);
        // Without favorites there is nothing left to show: back to the viewer.
        if (m_mainWndController && m_collection.favoriteFileCount() == 0)
            m_mainWndController->setShowMode(ShowModeViewer);
    };
    hooks.updateFavPhotoBoxUI = [this] { updateFavPhotoBoxUI(); };
    m_collection.setHooks(std::move(hooks));
    registNotifications(true);
    loadView();
}

// Outside parties that hold a pointer to this controller are detached first: notifications, the
// event monitor, the responder list and the slideshow. The helpers go next, and the view is
// deleted last, after the fade proxy that was built on it.
FavoriteViewController::~FavoriteViewController()
{
    *m_alive = false;
    registNotifications(false);
    if (m_eventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
    if (m_mainWndController && m_registeredResponder)
        m_mainWndController->registEquivalentResponder(this, false);
    // The slideshow is shared, so it is stopped only when it takes its pictures from this
    // controller.
    if (Slideshow::sharedSlideshow().dataSource() == this)
        Slideshow::sharedSlideshow().stopSlideshow();
    m_copyController.reset();
    m_introTips.reset();
    m_popMenuViewController[0].reset();
    m_popMenuViewController[1].reset();
    // This waits for a rendering or a print still running on the job's thread.
    delete m_printJob;
    m_favoriteViewShowProxy.reset();
    delete m_view.data();
}

std::unique_ptr<MainModeController> FavoriteViewController::create(NavHost *host)
{
    return std::make_unique<FavoriteViewController>(host);
}

// Old registrations are removed first in either case, so calling this twice with true does not
// deliver a notification twice.
void FavoriteViewController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this);
    if (!regist)
        return;
    // Wraps a member function of the collection as an observer. The controller is the registered
    // observer, so one removeObserver(this) takes all of them away.
    auto add = [&](const char *name, void (FavoritesCollection::*handler)(const Notification &)) {
        center.addObserver(this, QString::fromLatin1(name), nullptr,
                           [this, handler](const Notification &n) { (m_collection.*handler)(n); });
    };
    add("didLoadImage", &FavoritesCollection::didLoadImage);
    add("didUpdateSmallThumb", &FavoritesCollection::didUpdateSmallThumb);
    add("fileModified", &FavoritesCollection::didFileModified);
    add("filesDeleted", &FavoritesCollection::didFilesDeleted);
    add("filesBatchRenamed", &FavoritesCollection::didFilesBatchRenamed);
    // The mode change concerns the views and not the list, so the controller handles it itself.
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                       [this](const Notification &n) { didChangeMainShowMode(n); });
}

// The layout: the grid over the toolbar (batch, share, export, slideshow, zoom).
void FavoriteViewController::loadView()
{
    auto *view = new FavoriteView;
    view->setProperty("fillsContentView", true);
    // Set before the rest is built, since window() and the hooks judge by it whether there is a
    // view.
    m_view = view;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_grid = new FavImageBrowserView(view);
    m_grid->setObjectName(QStringLiteral("viewFavImageBrowser"));
    m_grid->setCellsStyleMask(ImageBrowserView::CellsStyleOutlined | ImageBrowserView::CellsStyleTitled);
    m_grid->setTitleColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    m_grid->setAllowsMultipleSelection(true);
    m_grid->setDataSource(this);
    m_grid->setDelegate(this);
    // With a stretch of 1 the grid takes the height that the fixed 52 px toolbar leaves.
    layout->addWidget(m_grid, 1);

    // The roll-over view takes the pointer only on its button.
    m_viewItemRollOver = new QWidget(m_grid->viewport());
    m_viewItemRollOver->setObjectName(QStringLiteral("viewItemRollOver"));
    m_btnRemoveItem = new FavRemoveItemButton(m_viewItemRollOver);
    m_btnRemoveItem->setObjectName(QStringLiteral("btnRemoveItem"));
    m_btnRemoveItem->setAccessibleName(Resources::string(QStringLiteral("IDS_RemoveFavorite")));
    m_btnRemoveItem->setImageName(QStringLiteral("BT_ItmRmv"));
    m_btnRemoveItem->setFixedSize(m_btnRemoveItem->sizeHint().expandedTo(QSize(20, 20)));
    m_btnRemoveItem->move(0, 0);
    m_viewItemRollOver->hide();

    m_viewFavToolbar = new QWidget(view);
    m_viewFavToolbar->setObjectName(QStringLiteral("viewFavToolbar"));
    m_viewFavToolbar->setFixedHeight(52);
    auto *bar = new QHBoxLayout(m_viewFavToolbar);
    // The viewer's slideshow button and favorites box (the way back) float
    // over the bar's two ends while the favorites show.
    bar->setContentsMargins(kToolbarEndMargin, 2, kToolbarEndMargin, 2);
    m_btnBatch = makeButton(m_viewFavToolbar, QStringLiteral("e_batch"), QStringLiteral("IDS_Batch"), "btnBatch");
    m_btnBatch->setCareState(true);
    m_btnShareMore = makeButton(m_viewFavToolbar, QStringLiteral("E_MORE_SHARE"), QString(), "btnShareMore");
    m_btnShareMore->setCareState(true);
    m_btnShareMore->setAccessibleName(Resources::string(QStringLiteral("IDS_MENU_Share")));
    m_btnSaveAs = makeButton(m_viewFavToolbar, QStringLiteral("e_export"), QStringLiteral("IDS_EXPORT"), "btnSaveAs");
    m_btnPlay = makeButton(m_viewFavToolbar, QStringLiteral("e_play"), QStringLiteral("IDS_Slideshow"), "btnPlay");
    // The delegate is told when the pointer enters or leaves any of the four, but only the batch
    // and share buttons open a pop-up for it.
    for (ZBButton *b : {m_btnBatch, m_btnShareMore, m_btnSaveAs, m_btnPlay})
        b->setButtonDelegate(this);
    m_slider = new ZBThumbZoomSlider(m_viewFavToolbar);
    m_slider->setObjectName(QStringLiteral("slideZoomThumb"));
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setFixedWidth(140);
    m_slider->setRange(int(FavoritesViewRules::kMinZoom * kSliderScale), int(FavoritesViewRules::kMaxZoom * kSliderScale));
    bar->addWidget(m_btnBatch);
    bar->addWidget(m_btnShareMore);
    bar->addWidget(m_btnSaveAs);
    bar->addStretch(1);
    bar->addWidget(m_btnPlay);
    bar->addSpacing(10);
    bar->addWidget(m_slider);
    layout->addWidget(m_viewFavToolbar);

    MainConfig *config = mainConfig();
    // Without a configuration the grid starts at the small zoom.
    const double zoom = config ? config->favoriteThumbZoomValue() : FavoritesViewRules::kSmallZoom;
    {
        // Putting in the stored value is not a change made by the user, so no valueChanged goes
        // out.
        const QSignalBlocker block(m_slider);
        // Rounded, because a float a hair under a whole step would otherwise be cut to the step
        // below.
        m_slider->setValue(int(std::lround(float(zoom) * kSliderScale)));
    }
    m_grid->setZoomValue(float(zoom));

    QObject::connect(m_btnRemoveItem, &QAbstractButton::clicked, this, [this] { removeFavItem(); });
    QObject::connect(m_btnBatch, &QAbstractButton::clicked, this, [this] {
        // Sets the button back to what the pop-up's visibility says, whatever state it had when
        // clicked. The click then opens the pop-up without the delay that hovering has.
        updatePopMenuButtonState(0);
        showPopViewByButton(m_btnBatch, false);
    });
    QObject::connect(m_btnShareMore, &QAbstractButton::clicked, this, [this] {
        updatePopMenuButtonState(1);
        showPopViewByButton(m_btnShareMore, false);
    });
    QObject::connect(m_btnSaveAs, &QAbstractButton::clicked, this, [this] { doSaveAs(); });
    QObject::connect(m_btnPlay, &QAbstractButton::clicked, this, [this] { playSlideshow(); });
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this](int v) { zoomSliderDidChange(v); });
    // The hooks are matched by position, so their order here must be that of the Hooks type. The
    // configuration is looked up anew at each call and not captured.
    m_gridControls = std::make_unique<BrowserGridControls>(BrowserGridControls::Hooks{
        [this](MainActionType t) { return canDoAction(t); },
        [this] { return m_collection.favoriteFileCount(); },
        [this](qsizetype i) { return m_collection.items().at(i)->filePath(); },
        [] {
            MainConfig *config = mainConfig();
            return config ? config->favoriteThumbZoomValue() : FavoritesViewRules::kSmallZoom;
        },
        [](double value) {
            if (MainConfig *config = mainConfig())
                config->setFavoriteThumbZoomValue(value);
        },
        [this] { updateItemRollOverViewByLocation(pointerInWindow(), true); }});
    // Comes after the stored zoom has been put into both the grid and the slider.
    m_gridControls->attach(m_grid, m_slider);

    // Hidden in its container until the mode is entered.
    if (QWidget *container = m_mainWndController ? m_mainWndController->containerViewByShowMode(ShowModeFavorites)
                                                  : nullptr)
        view->setParent(container);
    m_favoriteViewShowProxy = std::make_unique<ZBFadeShowProxy>(view, true);
    view->hide();
}

QWidget *FavoriteViewController::window() const { return m_view ? m_view->window() : nullptr; }

// Gives a point left of and above the window's area when there is no window.
QPointF FavoriteViewController::pointerInWindow() const
{
    QWidget *w = window();
    return w ? QPointF(w->mapFromGlobal(QCursor::pos())) : QPointF(-1, -1);
}

// ---------------------------------------------------------------- modes

void FavoriteViewController::didChangeMainShowMode(const Notification &n)
{
    // A change between two other modes matches neither branch below and leaves the view alone.
    const qint64 mode = n.userInfo.value(QStringLiteral("new")).toLongLong();
    const qint64 old = n.userInfo.value(QStringLiteral("old")).toLongLong();
    if (!m_view)
        return;   // the window and its views are gone
    if (mode == ShowModeFavorites)
        enterView();
    else if (old == ShowModeFavorites)
        leaveView();
    // The controller gets the window's mouse and magnify events as a responder just while the
    // favorites show. The flag tells the destructor whether there is a registration to undo.
    if (m_mainWndController) {
        m_mainWndController->registEquivalentResponder(this, mode == ShowModeFavorites);
        m_registeredResponder = mode == ShowModeFavorites;
    }
}

// The view is fitted to its container before it fades in, and the grid is reloaded on every entry.
// The remove button is then placed afresh for the current pointer position, since no mouse move
// need follow.
void FavoriteViewController::enterView()
{
    QWidget *container = m_mainWndController ? m_mainWndController->containerViewByShowMode(ShowModeFavorites) : nullptr;
    if (container && m_view) {
        if (m_view->parentWidget() != container)
            m_view->setParent(container);
        m_view->setGeometry(container->rect());
        m_view->raise();
    }
    m_favoriteViewShowProxy->showWithAnimation(true, false);
    m_grid->reloadData();
    // An index of -1 means that the button covers no item, so one left from the last visit cannot
    // be removed by mistake.
    m_btnRemoveItem->setItemIndex(-1);
    updateItemRollOverViewByLocation(pointerInWindow(), true);
    m_grid->setFocus(Qt::OtherFocusReason);

    MainConfig *config = mainConfig();
    // The flag is stored before the tip is shown, so the tip comes up on the first entry only.
    // Without a configuration there is no record of it and the tip is left out.
    if (config && !config->exitFavoriteTipsAlreadyShowed()) {
        config->setExitFavoriteTipsAlreadyShowed(true);
        showFavoriteIntroTips();
    }

    ZBEventMonitorCenter &center = ZBEventMonitorCenter::eventMonitorCenter();
    // Entering twice without leaving must not leave two monitors behind.
    if (m_eventMonitor)
        center.removeMonitor(m_eventMonitor);
    std::weak_ptr<bool> alive = m_alive;
    m_eventMonitor = center.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [this, alive](const Event &e) {
        // False lets the event go on to its usual receiver. That is the answer for other keys and
        // also for Esc in another window, such as a dialog.
        if (alive.expired() || e.type() != Event::KeyDown || e.keyCode() != 53)
            return false;
        QWidget *w = window();
        if (!w || !w->isActiveWindow())
            return false;
        // Esc never leaves while the export copy runs.
        if (!(m_copyController && m_copyController->isCopyingFiles()) && m_mainWndController)
            m_mainWndController->setShowMode(ShowModeViewer);
        // Esc is used up even when the running copy keeps the mode from changing.
        return true;
    });
}

// Undoes what enterView() set up. The pop-ups close without delay, because they must not stay over
// the viewer while the favorites fade out.
void FavoriteViewController::leaveView()
{
    for (int type = 0; type < 2; ++type) {
        if (m_popMenuViewController[type])
            m_popMenuViewController[type]->hide(false);
    }
    hideFavoriteIntroTips();
    if (m_eventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
    m_eventMonitor.reset();
    m_viewItemRollOver->hide();
    m_btnRemoveItem->setItemIndex(-1);
    m_favoriteViewShowProxy->hideWithAnimation(true, std::function<void()>([] {}));
}

// ---------------------------------------------------------------- commands

bool FavoriteViewController::canDoAction(MainActionType type) const
{
    // The one place where the state for the rules is gathered; commands, menu rows and pop-up rows
    // all ask here, so that they agree. Once the view is gone the selection counts as empty.
    FavoritesViewRules::ActionState s;
    s.introTipShown = curFavoriteIntroTipsShowStatus();
    s.favoriteCount = m_collection.favoriteFileCount();
    s.selectedCount = m_view ? m_grid->selectionIndexes().size() : 0;
    return FavoritesViewRules::canDoAction(s, type);
}

// Select all and remove are checked here because the functions they call do not check. The other
// commands make the test on their own path, so they can also be called directly from buttons and
// pop-ups.
void FavoriteViewController::performMainAction(MainActionType type)
{
    switch (type) {
    case MainActionTypeSaveAs: doSaveAs(); break;
    case MainActionTypePrint: doPrint(); break;
    case MainActionTypeRevealInFinder: revealFilesInFinder(); break;
    case MainActionTypeCopy: doCopy(); break;
    case MainActionTypeSelectAll:
        if (canDoAction(type))
            m_grid->selectAllItems();
        break;
    case MainActionTypeRemoveFavorite:
        if (canDoAction(type))
            removeFilesFromMyFavorites();
        break;
    case MainActionTypeBatchRename: doBatchRename(); break;
    case MainActionTypeBatchResize: doBatchResizeOrConvert(true); break;
    case MainActionTypeBatchConvert: doBatchResizeOrConvert(false); break;
    case MainActionTypeSlideshow: playSlideshow(); break;
    default:
        // Relies on the share actions forming one unbroken range from the first to the last named
        // here. Types outside it are ignored.
        if (type >= MainActionTypeShareFacebook && type <= MainActionTypeShareAperture)
            doShareForType(MainActionTable::shareTypeForMainActionType(type));
        break;
    }
}

// The commands work on the positions that targetPositions() returns and not on the raw selection.
// The result holds shared pointers, so it stays usable after the collection changes.
QList<FavImageBrowserItemPtr> FavoriteViewController::selectedFavImageBrowserItems() const
{
    const QList<FavImageBrowserItemPtr> &items = m_collection.items();
    QList<FavImageBrowserItemPtr> out;
    const QList<qsizetype> selection = m_view ? m_grid->selectionIndexes() : QList<qsizetype>();
    for (qsizetype i : FavoritesViewRules::targetPositions(items.size(), selection))
        out.append(items[i]);
    return out;
}

static QList<ZBPathString> pathsOf(const QList<FavImageBrowserItemPtr> &items)
{
    QList<ZBPathString> out;
    for (const FavImageBrowserItemPtr &item : items)
        out.append(item->filePath());
    return out;
}

// The pop-up is closed before anything else, as an alert may follow. The share type is stored once
// the action is allowed, so it is remembered even if the limit or the GIF question then stops the
// sharing.
void FavoriteViewController::doShareForType(qint64 shareType)
{
    if (m_popMenuViewController[1])
        m_popMenuViewController[1]->hide(false);
    updatePopMenuButtonState(1);
    if (!canDoAction(MainActionTable::mainActionTypeForShareType(shareType)))
        return;
    if (MainConfig *config = mainConfig())
        config->setCurShareType(int(shareType));
    const QList<FavImageBrowserItemPtr> targets = selectedFavImageBrowserItems();
    // One GIF is enough to decide, so the search stops at the first.
    bool anyGif = false;
    for (const FavImageBrowserItemPtr &item : targets) {
        if (SupportedFiles::isGifFile(*item)) {
            anyGif = true;
            break;
        }
    }
    switch (FavoritesViewRules::sharePrecheck(shareType, targets.size(), anyGif)) {
    case FavoritesViewRules::SharePrecheck::OverLimit: {
        auto *alert = new ZBAlertSheet;
        // The first placeholder takes the number of pictures chosen and the second the limit.
        // Nothing is shared and the selection stays, so the user can reduce it and try again.
        alert->beginAlertSheet(Resources::string(QStringLiteral("IDS_UPLOADWARN_LIMITCOUNT"))
                                   .arg(targets.size())
                                   .arg(FavoritesViewRules::kTwitterLimit),
                               Resources::string(QStringLiteral("IDS_OK")), QString(), QString(), window(),
                               [](int) {}, QString());
        return;
    }
    case FavoritesViewRules::SharePrecheck::AskForGif: {
        // The targets are captured by value, so the answer applies to the pictures that were asked
        // about even if the selection changes while the sheet is open.
        std::weak_ptr<bool> alive = m_alive;
        auto *alert = new ZBAlertSheet;
        alert->beginAlertSheet(Resources::string(QStringLiteral("IDS_UPLOADWARN_HASGIF")),
                               Resources::string(QStringLiteral("IDS_YES")), Resources::string(QStringLiteral("IDS_NO")),
                               QString(), window(),
                               [this, alive, targets, shareType](int code) {
                                   if (code != ZBAlertSheet::DefaultReturn)
                                       return;
                                   // Put off to a later turn, so that the sheet's callback has
                                   // returned before the sharing starts.
                                   performAfterDelay(0, [this, alive, targets, shareType] {
                                       if (!alive.expired())
                                           handOffShare(targets, shareType);
                                   });
                               },
                               QString());
        return;
    }
    case FavoritesViewRules::SharePrecheck::Share:
        handOffShare(targets, shareType);
        return;
    }
}

// Each record takes along the image information and the small thumb that the favorite already
// holds. Without a navigate controller the request is dropped.
void FavoriteViewController::handOffShare(const QList<FavImageBrowserItemPtr> &targets, qint64 shareType)
{
    NavigateController *nav = m_mainWndController ? m_mainWndController->navigateController() : nullptr;
    if (!nav)
        return;
    QList<std::shared_ptr<ShareFileInfo>> records;
    for (const FavImageBrowserItemPtr &item : targets) {
        auto record = std::make_shared<ShareFileInfo>(item->filePath());
        record->setImgBaseInfo(item->imgBaseInfo());
        record->rawThumb = item->smallThumb();
        records.append(record);
    }
    nav->shareFiles(records, shareType);
}

// The controller is the slideshow's data source, but the answers come from m_gridControls, which
// reads the favorites through the hooks given in loadView().
void FavoriteViewController::playSlideshow() { m_gridControls->playSlideshow(); }

qsizetype FavoriteViewController::numberOfSlideshowItems() const { return m_gridControls->numberOfSlideshowItems(); }

QUrl FavoriteViewController::slideshowItemAtIndex(qsizetype index) const
{
    return m_gridControls->slideshowItemAtIndex(index);
}

QString FavoriteViewController::nameOfSlideshowItemAtIndex(qsizetype index) const
{
    return m_gridControls->nameOfSlideshowItemAtIndex(index);
}

void FavoriteViewController::doPrint()
{
    if (!canDoAction(MainActionTypePrint))
        return;
    // Made at the first print and kept after that. It has no parent object, so the destructor
    // deletes it. A print still under way is replaced by the new request.
    if (!m_printJob)
        m_printJob = new FavoritePrintJob;
    m_printJob->begin(pathsOf(selectedFavImageBrowserItems()), window());
}

// The pop-up closes first, since the command may open a window of its own. A type that is not one
// of the three does nothing.
void FavoriteViewController::doBatchForType(qint64 batchItemType)
{
    if (m_popMenuViewController[0])
        m_popMenuViewController[0]->hide(false);
    switch (batchItemType) {
    case BatchItemRename: doBatchRename(); break;
    case BatchItemResize: doBatchResizeOrConvert(true); break;
    case BatchItemConvert: doBatchResizeOrConvert(false); break;
    default: break;
    }
}

void FavoriteViewController::doBatchRename()
{
    NavigateController *nav = m_mainWndController ? m_mainWndController->navigateController() : nullptr;
    if (nav && canDoAction(MainActionTypeBatchRename))
        nav->batchRenameFiles(pathsOf(selectedFavImageBrowserItems()));
}

// The flag picks both the action that is checked and the call that is made, so the two must stay
// paired.
void FavoriteViewController::doBatchResizeOrConvert(bool resize)
{
    NavigateController *nav = m_mainWndController ? m_mainWndController->navigateController() : nullptr;
    if (!nav || !canDoAction(resize ? MainActionTypeBatchResize : MainActionTypeBatchConvert))
        return;
    QList<std::shared_ptr<ZBFileInfo>> files;
    for (const FavImageBrowserItemPtr &item : selectedFavImageBrowserItems()) {
        // Unlike a rename, which needs just the paths, these commands get the image information
        // already read for each favorite.
        auto info = std::make_shared<ZBFileInfo>(item->filePath());
        info->setImgBaseInfo(item->imgBaseInfo());
        files.append(info);
    }
    if (resize)
        nav->batchResizeFiles(files);
    else
        nav->batchConvertFiles(files);
}

void FavoriteViewController::doCopy()
{
    if (canDoAction(MainActionTypeCopy))
        BrowserFileActions::copyFiles(pathsOf(selectedFavImageBrowserItems()));
}

void FavoriteViewController::revealFilesInFinder()
{
    if (canDoAction(MainActionTypeRevealInFinder))
        BrowserFileActions::revealFiles(pathsOf(selectedFavImageBrowserItems()));
}

// Takes the grid's selection as it is, without targetPositions(), and does not test canDoAction();
// the caller has to do that.
void FavoriteViewController::removeFilesFromMyFavorites()
{
    m_collection.removeItemsAtIndexes(m_grid->selectionIndexes());
}

void FavoriteViewController::removeFavItem()
{
    // The index is the one stored when the button was last placed. It is -1 while the button
    // covers nothing, and the click is then ignored.
    const qsizetype index = m_btnRemoveItem->itemIndex();
    if (index >= 0)
        m_collection.removeItemsAtIndexes({index});
}

// ---------------------------------------------------------------- export

void FavoriteViewController::doSaveAs()
{
    if (!canDoAction(MainActionTypeSaveAs))
        return;
    MainConfig *config = mainConfig();
    const QUrl last = config ? config->lastSaveDirUrlForFavFile() : QUrl();
    // A stored address that is empty or not a local file gives no start folder, and the dialog
    // opens where it would by default.
    const QString start = last.isLocalFile() ? ZBPathString::pathWithFileURL(last) : QString();
    QString folder;
    if (exportChooser()) {
        folder = exportChooser()(start);
    } else {
        QFileDialog panel(window(), Resources::string(QStringLiteral("IDS_Save")));
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly, true);
        panel.setOption(QFileDialog::DontUseNativeDialog, true);
        panel.setLabelText(QFileDialog::Accept, Resources::string(QStringLiteral("IDS_Save")));
        if (!start.isEmpty())
            panel.setDirectory(start);
        ZBOpenPanelWrapper wrapper;
        // A result of 1 means that the dialog was accepted. In any other case the folder stays
        // empty, and the export ends without a message.
        if (wrapper.runModalForOpenPanel(panel) == 1 && !panel.selectedFiles().isEmpty())
            folder = ZBPathString::pathWithQtPath(panel.selectedFiles().first());
    }
    if (folder.isEmpty())
        return;
    std::weak_ptr<bool> alive = m_alive;
    if (folderWritable(folder)) {
        // Remembered only after the folder has passed the check, so the next export does not start
        // in one that was refused.
        if (config)
            config->setLastSaveDirUrlForFavFile(ZBPathString::fileURLWithPath(folder));
        // The copy starts once the code around the dialog has returned. The files are picked at
        // that time and not here.
        performAfterDelay(0, [this, alive, folder] {
            if (!alive.expired())
                beginCopyFilesToDirectory(folder);
        });
        return;
    }
    // Chooses between the two wordings: one target gives the message for a file, three give the
    // one for files.
    const bool one = selectedFavImageBrowserItems().size() == 1;
    performAfterDelay(0, [this, alive, one] {
        if (alive.expired())
            return;
        auto *alert = new ZBAlertSheet;
        alert->beginAlertSheet(
            Resources::string(one ? QStringLiteral("IDS_NoPermissionToSaveFile") : QStringLiteral("IDS_NoPermissionToSaveFiles")),
            Resources::string(QStringLiteral("IDS_OK")), QString(), QString(), window(), [](int) {}, QString());
    });
}

void FavoriteViewController::beginCopyFilesToDirectory(const QString &directory)
{
    // The mode may have changed between the choice of the folder and this call, so it is tested
    // again.
    if (!m_mainWndController || m_mainWndController->showMode() != ShowModeFavorites)
        return;
    // Kept for later exports. The Esc monitor asks the same object whether a copy is running.
    if (!m_copyController)
        m_copyController = std::make_unique<FavFileCopyProcessController>();
    m_copyController->beginCopyFiles(pathsOf(selectedFavImageBrowserItems()), directory, window());
}

// ---------------------------------------------------------------- zoom and roll-over

void FavoriteViewController::zoomSliderDidChange(int sliderValue) { m_gridControls->zoomSliderDidChange(sliderValue); }

void FavoriteViewController::updateThumbZoomValue(double value, bool updateZoomSlider)
{
    m_gridControls->updateThumbZoomValue(value, updateZoomSlider);
}

// Reports the event as handled whatever the zoom does with it.
bool FavoriteViewController::performMagnifyEquivalent(const Event &event)
{
    m_gridControls->magnify(event);
    return true;
}

bool FavoriteViewController::performMouseMovedEquivalent(const Event &event)
{
    // A plain mouse move passes false, so no full refresh is asked for as it is after a reload or
    // a removal.
    updateItemRollOverViewByLocation(event.windowPos(), false);
    return true;
}

// Puts the update off to a later turn, so that it sees the grid after the change that led to it.
// The point is fixed at the time of the call, while the mode, the item frames and the button's
// place are read when the update runs.
void FavoriteViewController::updateItemRollOverViewByLocation(const QPointF &windowPoint, bool checkRollOverView)
{
    std::weak_ptr<bool> alive = m_alive;
    performAfterDelay(0, [this, alive, windowPoint, checkRollOverView] {
        if (!alive.expired())
            updateItemRollOverViewNow(windowPoint, checkRollOverView);
    });
}

// Works out where the pointer is, lets FavoritesViewRules::rollOverFor() decide what the button
// should do, and then applies that answer. The rule itself touches no widget.
void FavoriteViewController::updateItemRollOverViewNow(const QPointF &windowPoint, bool fullRefresh)
{
    if (!m_mainWndController || m_mainWndController->showMode() != ShowModeFavorites || !m_view)
        return;
    QWidget *w = window();
    // The roll-over view is a child of the viewport and the grid is asked in the same coordinates,
    // so the window point is converted once here.
    const QPoint inGrid = m_grid->viewport()->mapFrom(w, windowPoint.toPoint());
    const bool inside = m_grid->viewport()->rect().contains(inGrid);
    const std::optional<qsizetype> under = inside ? m_grid->indexOfItemAtPoint(inGrid) : std::nullopt;
    // The button's geometry is relative to the roll-over view and is moved by that view's
    // position. A 20 by 20 button at (0, 0) in a view at (100, 50) covers x from 100 to 119 and y
    // from 50 to 69.
    const bool onButton = m_viewItemRollOver->isVisible()
                          && m_btnRemoveItem->geometry().translated(m_viewItemRollOver->pos()).contains(inGrid);
    const qsizetype covered = m_btnRemoveItem->itemIndex();
    // The widget's -1 is turned into an empty optional, so the rule cannot take it for a position.
    const FavoritesViewRules::RollOver r = FavoritesViewRules::rollOverFor(
        inside, under, onButton, covered >= 0 ? std::optional<qsizetype>(covered) : std::nullopt,
        m_viewItemRollOver->isVisible(), fullRefresh);
    // Hiding the view and clearing the index go together, or a hidden button would still name an
    // item.
    if (!r.show || !r.item) {
        m_viewItemRollOver->hide();
        m_btnRemoveItem->setItemIndex(-1);
        return;
    }
    if (r.relayout) {
        // The frame has fractions, and toAlignedRect() widens it to whole pixels: a span from 10.4
        // to 20.2 becomes 10 to 21, so nothing is cut off.
        const QRectF frame =
            ZBImageBrowserView::extraItemViewFrame(m_grid->imageFrameAtIndex(*r.item), kOutsetLeftTop, kOutsetRightBottom);
        m_viewItemRollOver->setGeometry(frame.toAlignedRect());
        // Outside the mask, clicks go to the cell below, so the item can still be selected and
        // dragged. The mask uses the view's own coordinates, in which the button's geometry is
        // already given.
        m_viewItemRollOver->setMask(QRegion(m_btnRemoveItem->geometry()));
    }
    m_btnRemoveItem->setItemIndex(*r.item);
    m_viewItemRollOver->show();
    m_viewItemRollOver->raise();
}

// ---------------------------------------------------------------- pop-up menus

ZBPopMenuViewController *FavoriteViewController::popMenuViewController(int type) const
{
    // Null for a type out of range and also for a pop-up that has not been opened yet.
    return type >= 0 && type < 2 ? m_popMenuViewController[type].get() : nullptr;
}

void FavoriteViewController::showPopViewByButton(ZBButton *button, bool delay)
{
    if (!button)
        return;
    QWidget *w = window();
    // The pop-up is anchored at the middle of the button's top edge, in window coordinates; for a
    // button 40 px wide that is the point (20, 0) of the button.
    const QPointF anchor = w ? QPointF(button->mapTo(w, QPoint(button->width() / 2, 0))) : QPointF();
    // Type 0 is the batch pop-up and 1 the share pop-up. 2 stands for neither and is turned away
    // by the next call.
    const int type = button == m_btnShareMore ? 1 : (button == m_btnBatch ? 0 : 2);
    showHidePopMenuViewForType(type, true, anchor, delay);
}

// Hiding works in every mode, but showing is refused outside the favorites and while the intro tip
// is up. The range test comes first because the type is used as an array index below.
void FavoriteViewController::showHidePopMenuViewForType(int type, bool show, const QPointF &locationInWindow,
                                                        bool delay)
{
    if (type < 0 || type > 1)
        return;
    if (!show) {
        if (m_popMenuViewController[type])
            m_popMenuViewController[type]->hide(delay);
        return;
    }
    if (!m_mainWndController || m_mainWndController->showMode() != ShowModeFavorites
        || curFavoriteIntroTipsShowStatus())
        return;
    // Built when first shown and kept, so a hide request before that finds nothing to do.
    if (!m_popMenuViewController[type]) {
        if (type == 0)
            m_popMenuViewController[type] = BatchPopViewController::batchPopViewControllerWithDelegate(this);
        else
            // A row for each share target offered on this desktop.
            m_popMenuViewController[type] = std::make_unique<ShareSelectWebsiteViewController>(
                this, m_mainWndController->contentView(),
                [](qint64 action) { return SharingService::offersActionItem(MainActionType(action)); });
    }
    // The cast holds because slot 1 is filled only with this class, a few lines above.
    if (type == 1)
        static_cast<ShareSelectWebsiteViewController *>(m_popMenuViewController[1].get())
            ->showAtLocationInWindow(locationInWindow, delay);
    else
        m_popMenuViewController[0]->showAtLocationInWindow(locationInWindow, delay);
}

void FavoriteViewController::updatePopMenuButtonState(int type)
{
    ZBButton *button = type == 0 ? m_btnBatch : (type == 1 ? m_btnShareMore : nullptr);
    // The null test also guards the array: a type other than 0 or 1 gives no button, so
    // m_popMenuViewPopup is not read.
    if (button)
        button->setState(m_popMenuViewPopup[type] ? 1 : 0);
}

// Finds the type by comparing views. 2 means no match, which is also the answer for a null view,
// and the callers must not use it as an index.
int FavoriteViewController::popMenuTypeByPopMenuView(ZBPopMenuView *view) const
{
    for (int type = 0; type < 2; ++type) {
        if (view && m_popMenuViewController[type] && m_popMenuViewController[type]->popMenuView() == view)
            return type;
    }
    return 2;
}

// Hovering opens the pop-up with the delay, so that passing over the button need not bring it up;
// a click opens it without one.
void FavoriteViewController::buttonMouseEntered(ZBButton *button)
{
    if (button == m_btnBatch || button == m_btnShareMore)
        showPopViewByButton(button, true);
}

void FavoriteViewController::buttonMouseExited(ZBButton *button)
{
    const int type = button == m_btnShareMore ? 1 : (button == m_btnBatch ? 0 : 2);
    // The delay on hiding gives the pointer time to move from the button to the pop-up.
    showHidePopMenuViewForType(type, false, QPointF(), true);
}

// The same callback serves both pop-ups, so the view tells which one it is, and that pop-up's
// controller turns the row's object into a type. A view that matches neither is ignored.
void FavoriteViewController::popMenuViewItemClicked(ZBPopMenuView *view, const QVariant &object, const QVariant &)
{
    const int type = popMenuTypeByPopMenuView(view);
    if (type == 0)
        doBatchForType(static_cast<BatchPopViewController *>(m_popMenuViewController[0].get())
                           ->batchItemTypeByRepresentedObject(object));
    else if (type == 1)
        doShareForType(static_cast<ShareSelectWebsiteViewController *>(m_popMenuViewController[1].get())
                           ->shareTypeByRepresentedObject(object));
}

void FavoriteViewController::popMenuView(ZBPopMenuView *view, bool viewShowed)
{
    const int type = popMenuTypeByPopMenuView(view);
    if (type > 1)
        return;
    // This record follows what the pop-up itself reports and not what was requested, so the button
    // stays lit for as long as the pop-up is really up.
    m_popMenuViewPopup[type] = viewShowed;
    updatePopMenuButtonState(type);
}

bool FavoriteViewController::popMenuViewItemEnabled(ZBPopMenuView *view, const QVariant &object, const QVariant &)
{
    const int type = popMenuTypeByPopMenuView(view);
    // A row from an unknown view keeps this value, and canDoAction() then decides on it like on
    // any other.
    MainActionType action = MainActionTypeNone;
    if (type == 0)
        action = BatchPopViewController::mainActionTypeForBatchItemType(object.toLongLong());
    else if (type == 1)
        action = MainActionTable::mainActionTypeForShareType(object.toLongLong());
    return canDoAction(action);
}

// ---------------------------------------------------------------- intro tip

void FavoriteViewController::showFavoriteIntroTips()
{
    if (!m_introTips) {
        m_introTips = std::make_unique<FavoriteIntroTipsViewController>();
        // The tip covers the window's whole content and not just the favorites view. It is set
        // before showTips(), which shows nothing without a parent.
        m_introTips->setParentView(m_mainWndController ? m_mainWndController->contentView() : nullptr);
        m_introTips->setDelegate(this);
    }
    m_introTips->showTips();
}

void FavoriteViewController::hideFavoriteIntroTips()
{
    if (m_introTips)
        m_introTips->hideTips();
}

void FavoriteViewController::closeClickedOnFavoriteIntroTipsViewController(FavoriteIntroTipsViewController *)
{
    // The call comes from a click inside the tip, so the tip is hidden here and not destroyed.
    hideFavoriteIntroTips();
}

// ---------------------------------------------------------------- grid

qsizetype FavoriteViewController::numberOfItemsInImageBrowser(ImageBrowserView *)
{
    return m_collection.favoriteFileCount();
}

ImageBrowserItemPtr FavoriteViewController::imageBrowserItemAtIndex(ImageBrowserView *, qsizetype index)
{
    const QList<FavImageBrowserItemPtr> &items = m_collection.items();
    // An index past the end gives null instead of reading outside the list. With three favorites,
    // 0 to 2 are valid.
    if (index < 0 || index >= items.size())
        return nullptr;
    return std::make_shared<FavGridItem>(items[index]);
}

bool FavoriteViewController::imageBrowserMoveItems(ImageBrowserView *, const QList<qsizetype> &moved,
                                                   qsizetype destination)
{
    // The collection does the reordering and may refuse. After a move another item can lie under
    // the pointer, so the button is placed again.
    if (!m_collection.moveItems(moved, destination))
        return false;
    updateItemRollOverViewByLocation(pointerInWindow(), true);
    return true;
}

void FavoriteViewController::imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView *, qsizetype)
{
    const QWidget *superview = m_grid->parentWidget();
    const double scroller = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The largest useful cell is as wide as the grid's parent less a scroll bar, but not above the
    // maximum zoom. A width of 800 with a 16 px scroll bar gives 784, or kMaxZoom if that is
    // smaller.
    const double target = std::min(FavoritesViewRules::kMaxZoom, (superview ? superview->width() : 0) - scroller);
    // zoomToggle() is given this width and the current zoom. The slider is updated along with the
    // grid, so the next double click starts from the new value.
    updateThumbZoomValue(FavoritesViewRules::zoomToggle(target, double(m_slider->value()) / kSliderScale), true);
}

std::shared_ptr<ZBImageBrowserExtraItemViewController>
FavoriteViewController::extraItemViewControllerForImageBrowserView(ZBImageBrowserView *)
{
    return std::make_shared<FavBrowserExtraItemViewController>();
}

bool FavoriteViewController::imageBrowserViewExtraItemViewOutsets(ZBImageBrowserView *, QPointF *leftTop,
                                                                   QPointF *rightBottom)
{
    // Either output may be null when the caller wants just the other.
    if (leftTop)
        *leftTop = kOutsetLeftTop;
    if (rightBottom)
        *rightBottom = kOutsetRightBottom;
    return true;
}

bool FavoriteViewController::imageBrowserViewCopy(FavImageBrowserView *)
{
    // The command counts as handled even if doCopy() finds that copying is not allowed.
    doCopy();
    return true;
}

bool FavoriteViewController::imageBrowserViewValidateMenuItem(FavImageBrowserView *, const QString &command,
                                                              QString *title, bool *handled)
{
    return m_gridControls->validateMenuItem(command, title, handled);
}

void FavoriteViewController::imageBrowserCellWasRightClickedAtIndex(ImageBrowserView *, qsizetype index,
                                                                   const QPoint &global)
{
    // A right click on an item outside the selection selects that item alone, so the menu acts on
    // what was clicked. With items 2 and 5 selected, a click on 5 keeps both, while a click on 3
    // leaves only 3.
    if (!m_grid->selectionIndexes().contains(index))
        m_grid->setSelectionIndexes({index});
    popUpContextMenuAt(global);
}

void FavoriteViewController::imageBrowserBackgroundWasRightClicked(ImageBrowserView *, const QPoint &global)
{
    popUpContextMenuAt(global);
}

// With exec false the menu is prepared and returned without being opened. It returns null outside
// the favorites or when the window cannot be worked in.
QMenu *FavoriteViewController::popUpContextMenuAt(const QPoint &globalPos, bool exec)
{
    if (!m_mainWndController || m_mainWndController->showMode() != ShowModeFavorites
        || !m_mainWndController->isWorkableWindow())
        return nullptr;
    // The rows are built once and belong to the view. Their titles stay as first made; only the
    // enabled state is renewed.
    if (!m_rightPopMenu) {
        m_rightPopMenu = new QMenu(m_view);
        m_rightPopMenu->setObjectName(QStringLiteral("rightPopMenu"));
        for (MainActionType t : {MainActionTypeCopy, MainActionTypeRevealInFinder, MainActionTypeRemoveFavorite,
                                 MainActionTypeSaveAs, MainActionTypePrint, MainActionTypeSlideshow}) {
            const MainActionItem *row = MainActionTable::itemForType(t);
            QAction *a = m_rightPopMenu->addAction(row && row->titleKey ? Resources::string(QString::fromLatin1(row->titleKey))
                                                                        : QString());
            // The type is kept in the action, so the loop below can check each row without a
            // second table.
            a->setData(t);
            QObject::connect(a, &QAction::triggered, this, [this, t] { performMainAction(t); });
        }
    }
    // Done at every call, since the selection, the number of favorites and the tip may have
    // changed since the last one.
    for (QAction *a : m_rightPopMenu->actions())
        a->setEnabled(canDoAction(a->data().toLongLong()));
    if (exec)
        m_rightPopMenu->exec(globalPos);
    return m_rightPopMenu;
}

// ---------------------------------------------------------------- NavFavoriteFiles

bool FavoriteViewController::favoriteThumb(const ZBPathString &path, QImage *thumb, qint64 *orientationAngle) const
{
    // When the path is not a favorite, both outputs are left as they were and the result is false.
    const FavImageBrowserItemPtr item = m_collection.favImageBrowserItemByFilePath(path);
    if (!item)
        return false;
    const ZBOrientationTransform orientation = ZBOrientationTransform::ofHeader(item->imgBaseInfo());
    if (thumb)
        *thumb = orientation.mirroredForTurn(item->smallThumb());
    // The turn is given apart from the thumb, so a caller that wants the picture upright has to
    // apply this angle itself.
    if (orientationAngle)
        *orientationAngle = qint64(orientation.angle());
    return true;
}

void FavoriteViewController::updateFavPhotoBoxUI()
{
    // The box belongs to the viewer, so the request goes on to its navigate controller and is
    // dropped if there is none.
    if (m_mainWndController) {
        if (NavigateController *nav = m_mainWndController->navigateController())
            nav->updateFavPhotoBoxUI();
    }
}
