/*
 * Joins a folder tree and a picture grid into one browser view and drives both from notifications.
 * A tree selection leads to setContainer and reload, which starts a background scan; its answer
 * goes to updatePhotos, which sorts the files, builds an item for each and reloads the grid. The
 * sorted path list gives the grid its indexes and the item table is keyed by path, so a change to
 * the files has to reach both. Mode changes place and fade the view and add or withdraw the key
 * monitor and the command responder.
 */
#include "browser/thumbnails/ThumbnailViewController.h"
#include "foundation/ZBPathString.h"

#include "browser/thumbnails/BrowserFileActions.h"
#include "browser/thumbnails/BrowserGridControls.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "kit/ZBButton.h"
#include "kit/ZBFadeShowProxy.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBSpinningIndicator.h"
#include "kit/ZBThumbZoomSlider.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/save/SaveTypes.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {


// Notification values hold either a ready path object or its text; a missing value turns into a
// path made from an empty string.
ZBPathString pathFromVariant(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<ZBPathString>())
        return v.value<ZBPathString>();
    return ZBPathString(v.toString(), false);
}

// The list may come as typed paths, as strings or as a mixed list; the mixed one is converted
// entry by entry through pathFromVariant. A missing value gives an empty list, which
// didFilesDeleted takes as nothing to do.
QList<ZBPathString> pathListFromVariant(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<QList<ZBPathString>>())
        return v.value<QList<ZBPathString>>();
    QList<ZBPathString> out;
    if (v.userType() == QMetaType::QStringList) {
        for (const QString &path : v.toStringList())
            out.append(ZBPathString(path, false));
        return out;
    }
    for (const QVariant &e : v.toList())
        out.append(pathFromVariant(e));
    return out;
}

ZBButton *makeButton(QWidget *parent, const QString &image, const QString &tipKey, const char *name)
{
    auto *b = new ZBButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setImageName(image);
    b->setToolTip(Resources::string(tipKey));
    // The size is the hint, but at least 20 in each direction: a hint of 16 by 24 gives 20 by 24.
    b->setFixedSize(b->sizeHint().expandedTo(QSize(20, 20)));
    return b;
}

}

// ---------------------------------------------------------------- small views

ThumbnailViewSplitView::ThumbnailViewSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("splitView"));
    setHandleWidth(1);
    setChildrenCollapsible(false);
    setStyleSheet(QStringLiteral("QSplitter::handle { background: rgb(51, 51, 51); }"));
    // QSplitter numbers the handle between the first two panes 1, so index - 1 is the divider
    // number. A drag to 500 is moved back to 440; moveSplitter signals again, and a position that
    // maps to itself starts no further move.
    connect(this, &QSplitter::splitterMoved, this, [this](int pos, int index) {
        const int to = int(constrainedPosition(pos, index - 1));
        if (to != pos)
            moveSplitter(to, index);
    });
}

// Divider 0 is held between 220 and 440, so 150 gives 220 and 500 gives 440. Another divider has
// only the lower bound: 700 stays 700. The minimum is applied last and so wins over the maximum.
double ThumbnailViewSplitView::constrainedPosition(double proposed, int divider)
{
    const double minimum = 220;
    const double maximum = divider == 0 ? 440 : proposed;
    return std::max(minimum, std::min(proposed, maximum));
}

GrayView::GrayView(QWidget *parent) : QWidget(parent)
{
    // Without auto fill a child widget does not paint the Window colour of its own palette.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    setPalette(p);
}

// ---------------------------------------------------------------- set-up

std::unique_ptr<MainModeController> ThumbnailViewController::create(NavHost *host)
{
    return std::make_unique<ThumbnailViewController>(host);
}

ThumbnailViewController::ThumbnailViewController(NavHost *host) : m_main(host)
{
    registNotifications(true);
    loadView();
}

ThumbnailViewController::~ThumbnailViewController()
{
    *m_alive = false;
    // Callbacks that hold a bare this are withdrawn first, before the view and the members they
    // use go away. Deferred calls and the scan's answer hold a weak pointer to m_alive instead and
    // do nothing once it has expired.
    registNotifications(false);
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_eventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
    // The flag follows the calls of registEquivalentResponder, so a controller destroyed while its
    // mode is shown withdraws itself, and one that was never shown does not.
    if (m_main && m_registeredResponder)
        m_main->registEquivalentResponder(this, false);
    if (Slideshow::sharedSlideshow().dataSource() == this)
        Slideshow::sharedSlideshow().stopSlideshow();
    // The fade proxy was made on the view, so it goes before the view does.
    m_showProxy.reset();
    // The view is created without a parent and only lent to a container, so the controller deletes
    // it itself.
    delete m_view.data();
}

void ThumbnailViewController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (!regist) {
        center.removeObserver(this);
        return;
    }
    // Wraps a member handler in a callback filed under this as the observer. One
    // removeObserver(this) therefore drops them together, the tree selection observer added in
    // loadView included.
    auto add = [&](const char *name, void (ThumbnailViewController::*handler)(const Notification &)) {
        center.addObserver(this, QString::fromLatin1(name), nullptr,
                           [this, handler](const Notification &n) { (this->*handler)(n); });
    };
    add("willChangeMainShowMode", &ThumbnailViewController::willChangeMainShowMode);
    add("didChangeMainShowMode", &ThumbnailViewController::didChangeMainShowMode);
    add("fileModified", &ThumbnailViewController::didFileModified);
    add("didSortFileList", &ThumbnailViewController::didSortFileList);
    // The grid follows files trashed or renamed anywhere in the program.
    add("filesDeleted", &ThumbnailViewController::didFilesDeleted);
    add("filesBatchRenamed", &ThumbnailViewController::didFilesBatchRenamed);
}

// The layout of the browser: the tree pane (heading, tree, pin buttons) and
// the grid pane (grid with its wait spinner, exit and slideshow buttons, zoom).
void ThumbnailViewController::loadView()
{
    auto *view = new ZBNineSliceImageNoLayerView;
    view->setObjectName(QStringLiteral("ThumbnailView"));
    view->setBackgroundImageRep(ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("bg_maintile"), QPointF(5, 5), QPointF(5, 5)));
    // There is no parent yet; willChangeMainShowMode puts the view into its container.
    m_view = view;
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    m_splitView = new ThumbnailViewSplitView(view);
    outer->addWidget(m_splitView);

    // Tree pane.
    auto *treePane = new QWidget(m_splitView);
    treePane->setAutoFillBackground(true);
    QPalette dark = treePane->palette();
    dark.setColor(QPalette::Window, QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1.0f));
    treePane->setPalette(dark);
    auto *treeLayout = new QVBoxLayout(treePane);
    treeLayout->setContentsMargins(0, 8, 0, 0);
    treeLayout->setSpacing(4);
    m_txtLibrary = new QLabel(Resources::string(QStringLiteral("IDS_Library")), treePane);
    m_txtLibrary->setObjectName(QStringLiteral("txtLibrary"));
    m_txtLibrary->setTextFormat(Qt::PlainText);
    m_txtLibrary->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200); font-weight: bold; padding-left: 8px;"));
    treeLayout->addWidget(m_txtLibrary);
    m_treeModel = new FolderTreeModel(view);
    m_tree = new RQMediaOutlineView(treePane);
    treeLayout->addWidget(m_tree, 1);
    auto *pinBar = new GrayView(treePane);
    pinBar->setFixedHeight(30);
    auto *pinLayout = new QHBoxLayout(pinBar);
    pinLayout->setContentsMargins(6, 4, 6, 4);
    m_btnAdd = makeButton(pinBar, QStringLiteral("icon_add"), QStringLiteral("IDS_AddMyFavorites"), "btnAddFolder");
    m_btnRemove =
        makeButton(pinBar, QStringLiteral("icon_remove"), QStringLiteral("IDS_RemoveMyFavorites"), "btnRemoveFolder");
    // Stays off until setContainer is given a pinned folder.
    m_btnRemove->setEnabled(false);
    pinLayout->addWidget(m_btnAdd);
    pinLayout->addWidget(m_btnRemove);
    pinLayout->addStretch();
    treeLayout->addWidget(pinBar);

    // Grid pane.
    auto *gridPane = new QWidget(m_splitView);
    auto *gridLayout = new QVBoxLayout(gridPane);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    m_grid = new FavImageBrowserView(gridPane);
    m_grid->setObjectName(QStringLiteral("viewThumbImageBrowser"));
    m_grid->setCellsStyleMask(ImageBrowserView::CellsStyleOutlined | ImageBrowserView::CellsStyleTitled);
    m_grid->setAllowsMultipleSelection(true);
    m_grid->setTitleColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    m_grid->setDelegate(this);
    m_grid->setDataSource(this);
    // The effect is attached once and kept disabled, since an enabled effect draws the whole grid
    // through an off-screen picture. showWaiting turns it on only while a scan is awaited.
    m_grid->setGraphicsEffect(new QGraphicsOpacityEffect(m_grid));
    m_grid->graphicsEffect()->setEnabled(false);
    // From here on eventFilter gets the grid's events although the spinner is made further down,
    // which is why it tests m_spinner first.
    m_grid->installEventFilter(this);
    gridLayout->addWidget(m_grid, 1);
    auto *bar = new QWidget(gridPane);
    bar->setFixedHeight(52);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 2, 14, 2);
    m_btnExit = makeButton(bar, QStringLiteral("e_thumbbin"), QStringLiteral("IDS_ExitThumbView"), "btnExitThumbView");
    m_btnPlay = makeButton(bar, QStringLiteral("e_play"), QStringLiteral("IDS_Slideshow"), "btnPlay");
    m_slider = new ZBThumbZoomSlider(bar);
    m_slider->setObjectName(QStringLiteral("slideZoomThumb"));
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setFixedWidth(140);
    barLayout->addWidget(m_btnExit);
    barLayout->addStretch();
    barLayout->addWidget(m_btnPlay);
    barLayout->addSpacing(10);
    barLayout->addWidget(m_slider);
    gridLayout->addWidget(bar);

    m_spinner = new ZBSpinningIndicator(m_grid);
    m_spinner->setObjectName(QStringLiteral("waitingIndicator"));
    m_spinner->resize(32, 32);
    m_spinner->hide();

    // Both panes are already children of the splitter. Adding them again in this order fixes the
    // tree as pane 0 and the grid as pane 1, which the stretch factor, the sizes and the 220 to
    // 440 limit of divider 0 rely on.
    m_splitView->addWidget(treePane);
    m_splitView->addWidget(gridPane);
    // Only the grid pane has a stretch factor, so a wider window widens the grid and leaves the
    // tree's width alone.
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setSizes({220, 800});

    QObject::connect(m_btnExit, &QAbstractButton::clicked, this, [this] { backToViewMode(); });
    QObject::connect(m_btnPlay, &QAbstractButton::clicked, this, [this] { playSlideshow(); });
    QObject::connect(m_btnAdd, &QAbstractButton::clicked, this, [this] { addButtonClicked(); });
    QObject::connect(m_btnRemove, &QAbstractButton::clicked, this, [this] { removeButtonClicked(); });
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this](int v) { zoomSliderDidChange(v); });
    // The hooks let the grid controls reach this controller's commands, list and stored zoom
    // without knowing its type. Count and path both go through contents(), so under a group
    // heading the count is 0, and an index must be below the count because at() does not accept
    // another. Without a configuration the zoom reads as 0.45 and a new value is not stored.
    m_gridControls = std::make_unique<BrowserGridControls>(BrowserGridControls::Hooks{
        [this](MainActionType t) { return canDoAction(t); },
        [this] { return contents().size(); },
        [this](qsizetype i) { return contents().at(i); },
        [] {
            MainConfig *config = mainConfig();
            return config ? config->browserThumbZoomValue() : 0.45;
        },
        [](double value) {
            if (MainConfig *config = mainConfig())
                config->setBrowserThumbZoomValue(value);
        },
        nullptr});
    m_gridControls->attach(m_grid, m_slider);

    m_showProxy = std::make_unique<ZBFadeShowProxy>(view);
    // The observer is in place before the tree gets its model below, so a selection announced
    // while the tree is being set up is heard. The grid, the spinner and the remove button, which
    // the handler uses, exist by now.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("OSOutlineViewSelectionChanged"), nullptr,
                                                    [this](const Notification &n) { sourceSelectionChanged(n); });
    m_tree->initWithNSTreeController(m_treeModel);
    std::weak_ptr<bool> alive = m_alive;
    // The stored zoom is applied at once at the end of loadView and again from this deferred call.
    // The controller can be destroyed in between, so the call holds the weak pointer and tests it
    // before it touches this.
    performAfterDelay(0, [this, alive] {
        if (!alive.expired())
            updateBrowser();
    });
    updateBrowser();
}

void ThumbnailViewController::updateBrowser() { m_gridControls->showStoredZoom(); }

// Follows two widgets that no layout connects: a resized grid centres the spinner, so 800 by 600
// puts the 32 by 32 spinner at (384, 284), and a resized container makes the view fill it again.
// The event is then passed to QObject, whose filter answers false, so the watched widget still
// handles it.
bool ThumbnailViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize && m_spinner) {
        m_spinner->move((m_grid->width() - m_spinner->width()) / 2, (m_grid->height() - m_spinner->height()) / 2);
    } else if (m_view && watched == m_view->parentWidget() && event->type() == QEvent::Resize) {
        fillContainer();
    }
    return QObject::eventFilter(watched, event);
}

void ThumbnailViewController::fillContainer()
{
    if (m_view && m_view->parentWidget())
        m_view->setGeometry(m_view->parentWidget()->rect());
}

// ---------------------------------------------------------------- modes

void ThumbnailViewController::willChangeMainShowMode(const Notification &n)
{
    const qint64 mode = n.userInfo.value(QStringLiteral("new")).toLongLong();
    if (mode != ShowModeThumbnailBrowser && mode != ShowModeStartBrowser)
        return;
    // Both browser modes use the container of the thumbnail browser, so changing between them does
    // not move the view.
    QWidget *container = m_main ? m_main->containerViewByShowMode(ShowModeThumbnailBrowser) : nullptr;
    if (container && m_view) {
        // The event filter moves along with the view. Left on the old container it would go on
        // reporting resizes that no longer concern the view, and without it on the new one the
        // view would keep its old size.
        if (m_view->parentWidget() != container) {
            if (m_view->parentWidget())
                m_view->parentWidget()->removeEventFilter(this);
            m_view->setParent(container);
            container->installEventFilter(this);
        }
        // A widget keeps its geometry when it gets a new parent, so it is fitted here without
        // waiting for the container's next resize.
        fillContainer();
        m_view->raise();
    }
    // The exit button belongs to the browser entered from the viewer; in the start mode it is
    // hidden.
    m_btnExit->setVisible(mode == ShowModeThumbnailBrowser);
}

void ThumbnailViewController::didChangeMainShowMode(const Notification &n)
{
    const qint64 mode = n.userInfo.value(QStringLiteral("new")).toLongLong();
    const qint64 old = n.userInfo.value(QStringLiteral("old")).toLongLong();
    const bool ours = mode == ShowModeThumbnailBrowser || mode == ShowModeStartBrowser;
    if (ours) {
        m_showProxy->showWithAnimation(true, false);
        // From the viewer: the browser opens on the viewer's file.
        if (mode == ShowModeThumbnailBrowser && m_main && m_main->navigateController()) {
            if (const std::optional<ZBPathString> &file = m_main->navigateController()->curFilePath())
                showFolderOfFile(*file);
        }
        m_grid->setFocus(Qt::OtherFocusReason);
        if (m_main) {
            m_main->registEquivalentResponder(this, true);
            m_registeredResponder = true;
        }
        ZBEventMonitorCenter &center = ZBEventMonitorCenter::eventMonitorCenter();
        // Going from one browser mode to the other comes through here again without passing the
        // leaving branch below. The earlier monitor is removed first, or two of them would answer
        // the same key.
        if (m_eventMonitor)
            center.removeMonitor(m_eventMonitor);
        std::weak_ptr<bool> alive = m_alive;
        // Answers true only for a key down with code 53 while the view's window is the active one,
        // and then returns to the viewer. Other events get false, among them that key pressed in
        // another window such as a dialog.
        m_eventMonitor = center.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [this, alive](const Event &e) {
            if (alive.expired() || e.type() != Event::KeyDown || e.keyCode() != 53)
                return false;
            if (!m_view || !m_view->window() || !m_view->window()->isActiveWindow())
                return false;
            backToViewMode();
            return true;
        });
        return;
    }
    // Only a change out of one of the two browser modes has something to undo. A change between
    // two other modes leaves the responder, the monitor and the fade alone.
    if (old == ShowModeThumbnailBrowser || old == ShowModeStartBrowser) {
        if (m_eventMonitor)
            ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
        m_eventMonitor.reset();
        if (m_main) {
            m_main->registEquivalentResponder(this, false);
            m_registeredResponder = false;
        }
        m_showProxy->hideWithAnimation(true, std::function<void()>([] {}));
    }
}

void ThumbnailViewController::backToViewMode()
{
    if (m_main)
        m_main->setShowMode(ShowModeViewer);
}

// ---------------------------------------------------------------- choosing a folder

void ThumbnailViewController::sourceSelectionChanged(const Notification &n)
{
    const QVariantMap info = n.objectValue.toMap();
    if (!info.isEmpty()) {
        setContainer(info.value(QStringLiteral("container")).toString(),
                     info.value(QStringLiteral("containerType")).toLongLong());
        return;
    }
    // Nothing chosen: an empty grid, and no scan keeps running for it.
    m_scan.cancel();
    showWaiting(false);
    m_container.clear();
    m_folderFilePaths.clear();
    updateThumbBrowserFolderItems();
    m_grid->reloadData();
}

// Each call scans anew, even for the folder already shown. The container and its type are stored
// before reload, which reads both, and only a pinned folder can be removed, so the button follows
// the type.
void ThumbnailViewController::setContainer(const QString &container, FolderNodeType type)
{
    m_container = container;
    m_containerType = type;
    m_btnRemove->setEnabled(type == FolderNodeTypePinned);
    reload();
}

void ThumbnailViewController::showWaiting(bool waiting)
{
    m_waiting = waiting;
    // The grid is made transparent and not hidden, so it keeps its place in the layout and the
    // keyboard focus it was given.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_grid->graphicsEffect())) {
        effect->setOpacity(waiting ? 0.0 : 1.0);
        effect->setEnabled(waiting);
    }
    m_spinner->setVisible(waiting);
    if (waiting) {
        m_spinner->raise();
        m_spinner->startAnimation();
    } else {
        m_spinner->stopAnimation();
    }
}

void ThumbnailViewController::reload()
{
    // An answer for the folder chosen before must not arrive after this point, including in the
    // branches below that start no new scan.
    m_scan.cancel();
    showWaiting(true);
    if (m_containerType != FolderNodeTypePlace && m_containerType != FolderNodeTypePinned)
        return;   // a group heading is never scanned
    const QFileInfo info(m_container);
    if (m_container.isEmpty() || !info.isDir()) {
        // A folder that is gone shows an empty grid rather than a spinner that never stops.
        showWaiting(false);
        m_folderFilePaths.clear();
        // The info list is emptied along with the paths; otherwise the next didSortFileList would
        // fill the path list from the old folder again.
        m_folderSortFileInfoList = NavSortFileInfoList();
        updateThumbBrowserFolderItems();
        m_grid->reloadData();
        return;
    }
    ZBBookmarkCache::defaultCache().startAccessingSecurityScopedResourceForPath(m_container);
    ThumbnailScanSettings settings;
    // Without a configuration the scan stays in the folder itself and sorts by name. The settings
    // are handed over as a copy, so a change made during the scan does not affect it.
    MainConfig *config = mainConfig();
    settings.includeSubfolders = config && config->viewPhotosInSubfolder();
    settings.sortType = config ? SortType(config->sortByType()) : SortType(SortTypeByName);
    if (AppServices *app = AppServices::shared()) {
        settings.extensions = app->allowedFileExtensions();
        settings.types = app->allowedFileTypes();
    }
    std::weak_ptr<bool> alive = m_alive;
    // Two guards work together here: the scan drops an answer that is no longer current, and the
    // weak pointer covers a controller that has been destroyed.
    m_scan.start(m_container, settings, [this, alive](const ThumbnailFolderScan::Result &list) {
        if (!alive.expired())
            updatePhotos(list);
    });
}

void ThumbnailViewController::updatePhotos(const ThumbnailFolderScan::Result &list)
{
    showWaiting(false);
    if ((m_containerType == FolderNodeTypePlace || m_containerType == FolderNodeTypePinned) && list) {
        m_folderSortFileInfoList = *list;
        MainConfig *config = mainConfig();
        // The scan has sorted the list by the setting it was started with. Sorting again with the
        // present one covers a change made in the meantime, and it also fills m_folderFilePaths.
        sortByType(config ? SortType(config->sortByType()) : SortType(SortTypeByName));
        updateThumbBrowserFolderItems();
    }
    // The selected indexes and the scroll position belong to the folder shown before and would
    // point at unrelated pictures in the new list.
    m_grid->setSelectionIndexes({});
    m_grid->verticalScrollBar()->setValue(0);
    m_grid->reloadData();
    // Comes last because it needs the new list for the index and the reloaded grid for the
    // selection.
    selectPendingFile();
}

void ThumbnailViewController::showFolderOfFile(const ZBPathString &file)
{
    const QString folder = file.parentDirectory().path();
    // Set before the tree is touched: choosing a node leads through sourceSelectionChanged and
    // setContainer to a scan, and updatePhotos then looks for this file.
    m_pendingSelection = file;
    // The tree is filled on first need, so that selectFolderNode has nodes to search.
    if (m_tree && !m_tree->isBuilt())
        m_tree->populateSourceViewContents();
    // A folder already on show is neither chosen nor scanned again; only the selection moves to
    // the file.
    const bool shown = m_container == folder
                       && (m_containerType == FolderNodeTypePlace || m_containerType == FolderNodeTypePinned);
    if (!shown && m_tree && !m_tree->selectFolderNode(folder))
        m_tree->addChild_EX(folder, FolderNodeTypePlace);   // for this run only, never pinned
    // The selection has to reach setContainer during the tree calls above. If the container is
    // still another folder, the wish is dropped, or a later scan of some other folder would try to
    // serve it.
    if (m_container != folder) {
        m_pendingSelection.reset();   // the tree did not take the folder
        return;
    }
    if (isScanning())
        return;   // selected when the list is in
    // Once the grid has its size in the shown view.
    std::weak_ptr<bool> alive = m_alive;
    performAfterDelay(0, [this, alive] {
        if (!alive.expired())
            selectPendingFile();
    });
}

void ThumbnailViewController::selectPendingFile()
{
    if (!m_pendingSelection)
        return;
    // The wish is good for one attempt. It is cleared before the index is tested, so a file that
    // is not in the list, for instance one of an unsupported type, is not selected by surprise
    // after a later scan.
    const qsizetype index = contents().indexOf(*m_pendingSelection);
    m_pendingSelection.reset();
    if (index < 0)
        return;
    m_grid->setSelectionIndexes({index});
    m_grid->scrollIndexToVisible(index);
}

void ThumbnailViewController::updateThumbBrowserFolderItems()
{
    // The new table is built aside and swapped in whole, with a fresh item for each path. The date
    // comes from the scanned list where it has the path and is read from the disk otherwise.
    // Listing the same path twice leaves one item, since the path is the key.
    QHash<ZBPathString, ThumbImageBrowserItemPtr> items;
    items.reserve(m_folderFilePaths.size());
    for (const ZBPathString &path : std::as_const(m_folderFilePaths)) {
        if (NavSortFileInfoPtr info = m_folderSortFileInfoList.sortFileInfoByFilePath(path))
            items.insert(path, std::make_shared<ThumbImageBrowserItem>(*info));
        else
            items.insert(path, std::make_shared<ThumbImageBrowserItem>(path, path.dateModified().value_or(ZBFileDate{})));
    }
    m_items.swap(items);
}

// The one place that ties the list to the kind of container: for anything but a place or a pinned
// folder it is empty, whatever m_folderFilePaths still holds. Counting, opening, the slideshow and
// the selected paths go through it.
QList<ZBPathString> ThumbnailViewController::contents() const
{
    if (m_containerType == FolderNodeTypePlace || m_containerType == FolderNodeTypePinned)
        return m_folderFilePaths;
    return {};
}

// The info list owns the files and m_folderFilePaths is its current order. Grid indexes count
// along that order, so after a change to the info list the order has to be copied back before the
// grid is reloaded.
void ThumbnailViewController::sortByType(SortType type)
{
    m_folderFilePaths = m_folderSortFileInfoList.sortFilesByType(type);
}

void ThumbnailViewController::didSortFileList(const Notification &)
{
    MainConfig *config = mainConfig();
    // The selection is carried over by path because sorting moves the indexes. With a, b, c shown
    // and index 0 selected, reversing the order gives c, b, a and the selection becomes index 2.
    const QList<qsizetype> before = m_grid->selectionIndexes();
    QList<ZBPathString> selected;
    for (qsizetype i : before) {
        // An index past the end of the list is left out rather than read.
        if (i < m_folderFilePaths.size())
            selected.append(m_folderFilePaths[i]);
    }
    sortByType(config ? SortType(config->sortByType()) : SortType(SortTypeByName));
    updateThumbBrowserFolderItems();
    m_grid->reloadData();
    QList<qsizetype> after;
    for (const ZBPathString &p : selected)
        after.append(m_folderFilePaths.indexOf(p));
    // The selection is set after the reload, when the grid already counts along the new order.
    m_grid->setSelectionIndexes(after);
}

void ThumbnailViewController::didFileModified(const Notification &n)
{
    const ZBPathString path = pathFromVariant(n.userInfo.value(QStringLiteral("filePath")));
    // A file that is not in the grid has no item and is ignored. For the others a repaint is
    // enough, since the item's new identifier leads the grid to a new picture. The file keeps its
    // place until the next sort, even when the order is by date.
    if (ThumbImageBrowserItemPtr item = m_items.value(path)) {
        item->updateForFileModified();
        m_grid->viewport()->update();
    }
}

void ThumbnailViewController::didFilesDeleted(const Notification &n)
{
    const QList<ZBPathString> paths = pathListFromVariant(n.userInfo.value(QStringLiteral("filePathList")));
    // When the list says that none of the files was in it, the grid and its selection stay as they
    // are.
    if (paths.isEmpty() || !m_folderSortFileInfoList.removeFromFiles(paths))
        return;
    m_folderFilePaths = m_folderSortFileInfoList.sortedFilePaths();
    for (const ZBPathString &p : paths)
        m_items.remove(p);
    // Indexes behind a removed file move up: with index 1 of four gone, the former index 3 is now
    // 2, so the old selection would mark other files.
    m_grid->setSelectionIndexes({});
    m_grid->reloadData();
}

void ThumbnailViewController::didFilesBatchRenamed(const Notification &n)
{
    ZBPathRenameMap renames;
    // In this notification the key is the old path and the value the new one; a pair with an empty
    // side is left out. The pairs are collected into one map and applied in a single call, because
    // renaming a to b and b to a one after the other would mix up the two files.
    for (auto it = n.userInfo.constBegin(); it != n.userInfo.constEnd(); ++it) {
        const ZBPathString to = pathFromVariant(it.value());
        if (!it.key().isEmpty() && !to.isEmpty())
            renames.insert(ZBPathString(it.key(), false), to);
    }
    if (renames.isEmpty() || !m_folderSortFileInfoList.renameForFiles(renames))
        return;
    // Renamed entries keep their places (swaps included) and get fresh items,
    // so their identifiers and cell images follow the new names.
    m_folderFilePaths = m_folderSortFileInfoList.sortedFilePaths();
    updateThumbBrowserFolderItems();
    m_grid->reloadData();
}

// ---------------------------------------------------------------- zoom

bool ThumbnailViewController::performMagnifyEquivalent(const Event &event)
{
    m_gridControls->magnify(event);
    return true;
}

void ThumbnailViewController::zoomSliderDidChange(int sliderValue) { m_gridControls->zoomSliderDidChange(sliderValue); }

void ThumbnailViewController::updateThumbZoomValue(double value, bool updateZoomSlider)
{
    m_gridControls->updateThumbZoomValue(value, updateZoomSlider);
}

// ---------------------------------------------------------------- slideshow

void ThumbnailViewController::playSlideshow() { m_gridControls->playSlideshow(); }

// The slideshow asks this controller as its data source. The questions go on to the grid controls,
// which reach the list through the hooks given in loadView.
qsizetype ThumbnailViewController::numberOfSlideshowItems() const { return m_gridControls->numberOfSlideshowItems(); }

QUrl ThumbnailViewController::slideshowItemAtIndex(qsizetype index) const
{
    return m_gridControls->slideshowItemAtIndex(index);
}

QString ThumbnailViewController::nameOfSlideshowItemAtIndex(qsizetype index) const
{
    return m_gridControls->nameOfSlideshowItemAtIndex(index);
}

// ---------------------------------------------------------------- pinning

void ThumbnailViewController::addButtonClicked()
{
    QFileDialog dialog(m_view ? m_view->window() : nullptr);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::WindowModal);
    // The count is raised and lowered as a pair around exec, which returns only when the dialog
    // closes. A return placed between the two would leave it raised after the dialog has gone.
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    const int result = dialog.exec();
    ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
    if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        addFolder(ZBPathString::pathWithQtPath(dialog.selectedFiles().first()));
}

void ThumbnailViewController::addFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    ZBBookmarkCache::defaultCache().cacheSecurityScopedURL(ZBPathString::fileURLWithPath(path));
    // Without a configuration the pin could not be kept, so the tree gets no node either. A folder
    // that is already pinned stops below before it gets a second one.
    MainConfig *config = mainConfig();
    if (!config)
        return;
    // Paths are compared exactly: two folders differing in case are two folders.
    if (config->favoriteFolders().contains(path))
        return;
    config->addFavoriteFolders(path);
    m_tree->addChild_EX(path, FolderNodeTypePinned);
}

void ThumbnailViewController::removeButtonClicked()
{
    // The button follows the last container set, so the node selected now is checked again for
    // being a pinned one.
    BaseNode *node = m_tree->selectedNode();
    if (!node || node->nodeType() != FolderNodeTypePinned)
        return;
    // The path is read before removeNode, after which the node may no longer be used.
    const QString path = node->urlString();
    m_treeModel->removeNode(m_treeModel->indexForNode(node));
    if (MainConfig *config = mainConfig())
        config->removeFavoriteFolders(path);
    // The selection moves to the first entry of the tree's group, so that the grid does not stay
    // on the folder just removed. Without such an entry the selection is left to the tree.
    const QModelIndex first = m_treeModel->index(0, 0, m_tree->groupIndex());
    if (first.isValid())
        m_tree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

// ---------------------------------------------------------------- commands

bool ThumbnailViewController::canDoAction(MainActionType type) const
{
    switch (type) {
    case MainActionTypeRevealInFinder:
    case MainActionTypeCopy:
    case MainActionTypeMoveToTrash:
        // These three work on the selected files, so they are refused while nothing is selected.
        // The file methods below ask again before they act.
        return !m_grid->selectionIndexes().isEmpty();
    case MainActionTypeSelectAll:
    case MainActionTypeSortByName:
    case MainActionTypeSortByDateModified:
    case MainActionTypeSortAscending:
    case MainActionTypeSortDescending:
        return true;
    case MainActionTypeSlideshow:
        // The slideshow needs a picture in the list but no selection.
        return !contents().isEmpty();
    default:
        return false;
    }
}

void ThumbnailViewController::performMainAction(MainActionType type)
{
    switch (type) {
    case MainActionTypeRevealInFinder: revealFilesInFinder(); break;
    case MainActionTypeCopy: doCopy(); break;
    case MainActionTypeMoveToTrash: deleteSelFiles(); break;
    case MainActionTypeSelectAll: m_grid->selectAllItems(); break;
    case MainActionTypeSlideshow: playSlideshow(); break;
    // Commands without a case here, the four sort commands among them, change nothing in this
    // method; a new order reaches the grid through didSortFileList.
    default: break;
    }
}

QList<ZBPathString> ThumbnailViewController::selectedThumbFilePaths() const
{
    // The list is fetched once, so that the indexes are all applied to the same order. With three
    // files, a leftover index 3 is skipped.
    const QList<ZBPathString> c = contents();
    QList<ZBPathString> out;
    for (qsizetype i : m_grid->selectionIndexes()) {
        if (i < c.size())
            out.append(c[i]);
    }
    return out;
}

void ThumbnailViewController::doCopy()
{
    // The check is made here as well because the grid's own copy command calls doCopy directly,
    // without going through performMainAction.
    if (canDoAction(MainActionTypeCopy))
        BrowserFileActions::copyFiles(selectedThumbFilePaths());
}

void ThumbnailViewController::revealFilesInFinder()
{
    if (canDoAction(MainActionTypeRevealInFinder))
        BrowserFileActions::revealFiles(selectedThumbFilePaths());
}

void ThumbnailViewController::deleteSelFiles()
{
    // The list and the grid are not changed here. Files leave them in didFilesDeleted, when the
    // filesDeleted notification arrives, so a file that was not trashed stays visible.
    if (canDoAction(MainActionTypeMoveToTrash))
        BrowserFileActions::trashFiles(selectedThumbFilePaths(), m_view ? m_view->window() : nullptr);
}

// ---------------------------------------------------------------- grid

qsizetype ThumbnailViewController::numberOfItemsInImageBrowser(ImageBrowserView *) { return contents().size(); }

// Gives null for an index outside the list and for a path without an item. The item table has to
// match the path list before the grid is reloaded, or cells would come up without an item.
ImageBrowserItemPtr ThumbnailViewController::imageBrowserItemAtIndex(ImageBrowserView *, qsizetype index)
{
    if (index < 0 || index >= m_folderFilePaths.size())
        return nullptr;
    return m_items.value(m_folderFilePaths[index]);
}

void ThumbnailViewController::imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView *, qsizetype index)
{
    openItemInViewer(index);
}

void ThumbnailViewController::openItemInViewer(qsizetype index)
{
    const QList<ZBPathString> c = contents();
    // An index that no longer fits the list, or a controller without a main window, opens nothing.
    if (!m_main || index < 0 || index >= c.size())
        return;
    NavigateController *nav = m_main->navigateController();
    // A turn the viewer's file cannot take in place stays with it: back to
    // the viewer, which offers Save As when the file is left.
    if (nav && nav->isCurFileModifiedAndCannotOverwriteable()) {
        backToViewMode();
        return;
    }
    MainConfig *config = mainConfig();
    const bool subfolders = config && config->viewPhotosInSubfolder();
    const QString path = subfolders ? m_container : c[index].path();
    std::weak_ptr<bool> alive = m_alive;
    // The path and the subfolder setting are held by value, since the save check may answer later,
    // when the grid shows another folder or the controller is gone. The files are opened before
    // the mode changes, so the viewer comes up with them already requested.
    auto open = [this, alive, path, subfolders] {
        if (alive.expired())
            return;
        m_main->openFiles_2({path}, subfolders);
        backToViewMode();
    };
    // Without a navigation controller there is no current file to save, so opening needs no check.
    if (!nav) {
        open();
        return;
    }
    // A turn the file can take is saved over it first, as when the viewer
    // moves to another file.
    nav->checkAndSaveCurFile(false, false, [open](int result) {
        // The results from CheckAndSaveNothingPending to CheckAndSaveSavedAs let the file be
        // opened; another result leaves the browser as it is. The test relies on the order of the
        // enum, so a value added between the two would open as well.
        if (result >= CheckAndSaveNothingPending && result <= CheckAndSaveSavedAs)
            open();
    });
}

std::shared_ptr<ZBImageBrowserExtraItemViewController>
ThumbnailViewController::extraItemViewControllerForImageBrowserView(ZBImageBrowserView *)
{
    // Each call makes a new overlay controller, as an overlay follows the frame and selection of
    // its own cell; the frame pictures themselves are shared between them.
    return std::make_shared<FavBrowserExtraItemViewController>();
}

bool ThumbnailViewController::imageBrowserViewExtraItemViewOutsets(ZBImageBrowserView *, QPointF *leftTop,
                                                                    QPointF *rightBottom)
{
    *leftTop = QPointF(7, 6);
    *rightBottom = QPointF(12, 12);
    return true;
}

// Answers true even when nothing is selected and doCopy does nothing, because false would tell the
// grid that its owner does not take the call.
bool ThumbnailViewController::imageBrowserViewCopy(FavImageBrowserView *)
{
    doCopy();
    return true;
}

bool ThumbnailViewController::imageBrowserViewValidateMenuItem(FavImageBrowserView *, const QString &command,
                                                               QString *title, bool *handled)
{
    // The grid controls can ask canDoAction through their first hook, so the menu follows the same
    // rules as the commands themselves.
    return m_gridControls->validateMenuItem(command, title, handled);
}
