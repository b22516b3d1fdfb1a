/*
 * Builds the viewer's bottom toolbar and decides when it shows, what is enabled and which command
 * a click sends. The constructor creates and lays out the views, and awakeFromNib must follow: it
 * adds the notification observers and the fade proxies, without which the show and hide methods
 * return early. Notifications enter through updateUI, which gathers the current state, lets
 * NavToolbarUpdate::plan decide and applies the answer to the buttons. Pointer moves, mode
 * changes, tips and the share menu meet in the location test and in updateToolbarShowStatus. Mode,
 * permission, pointer position and share types can come from injected sources; the first three
 * fall back to the host or the cursor.
 */
#include "viewer/toolbar/NavToolbarController.h"

#include "viewer/toolbar/FavBinButton.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBPopMenuViewController.h"
#include "kit/ZBThumbZoomSlider.h"
#include "kit/ZBTiledImageView.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "kit/MainActionType.h"
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/toolbar/NavFileInfoView.h"
#include "viewer/toolbar/NavZoomSliderMapping.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QApplication>
#include <QHBoxLayout>
#include <QQueue>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kBarHeight = 44;
constexpr int kInfoLineHeight = 26;
// The band adds to the bar's own height, so the area that brings the toolbar back is 44 + 16 = 60
// pixels high.
constexpr int kHitTestBand = 16;
constexpr int kFloatingMargin = 12;

// Hidden itself or below a hidden view (up to the window).
bool hiddenOrUnderHidden(const QWidget *w)
{
    // A null widget counts as not hidden. The window itself is still tested before the walk stops,
    // but a window that owns this one has no influence.
    for (; w; w = w->parentWidget()) {
        if (w->isHidden())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}
}

// The views are built before the event filter goes in, so a resize of the content view finds
// everything that layoutViews touches. The proxies do not exist yet; awakeFromNib makes them.
NavToolbarController::NavToolbarController(NavigateController *navigate, QWidget *contentView, QWidget *openGLView,
                                           NavFileInfoView *fileInfoView)
    : m_navigate(navigate), m_contentView(contentView), m_openGLView(openGLView), m_fileInfoView(fileInfoView)
{
    buildViews();
    if (m_contentView)
        m_contentView->installEventFilter(this);
}

// Callbacks are cut first: notifications, then key and mouse events from the host, then the
// content view's filter. Next go the controllers and fade proxies that work on the views, and last
// the views themselves, so nothing is left animating a deleted widget.
NavToolbarController::~NavToolbarController()
{
    registNotifications(false);
    // The flag mirrors the last registration made in didChangeMainShowMode, so the host is asked
    // to drop this responder only if it was really added.
    if (m_responderRegistered) {
        if (NavHost *main = navHost())
            main->registEquivalentResponder(this, false);
    }
    if (m_contentView)
        m_contentView->removeEventFilter(this);
    // The tips' and the menu's views may lie in views this controller owns: let them go first.
    m_shareMenuController.reset();
    m_sandboxTips.reset();
    m_loveTips.reset();
    m_navToolbarContainerFadeShowProxy.reset();
    m_navToolbarFadeShowProxy.reset();
    m_playFadeShowProxy.reset();
    m_favoriteBinFadeShowProxy.reset();
    m_sandboxAccessTipsContainerFadeShowProxy.reset();
    m_fileInfoShowProxy.reset();
    delete m_viewSandboxAccessTipsContainer;
    // A view handed in through setHitTestView belongs to its giver and must survive this
    // controller.
    if (m_ownsHitTestView)
        delete m_viewHitTestNavToolbar;
    delete m_viewNavToolbarContainer;
    delete m_viewFavoriteBin;
    delete m_viewPlay;
}

QWidget *NavToolbarController::viewNavToolbarContainer() const
{
    return m_viewNavToolbarContainer;
}

// Makes one bar button as a child of m_viewNavToolbar, which must therefore exist already. A
// second tip turns the button into a two-state one with a tip for each state; a null first tip
// leaves it without any. The texts are resource keys, looked up here.
ZBButton *NavToolbarController::makeButton(const char *objectName, const char *image, const char *toolTip,
                                           const char *toolTipOn)
{
    auto *b = new ZBButton(m_viewNavToolbar);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setImageName(QString::fromLatin1(image));
    if (toolTipOn) {
        b->setCareState(true);
        b->setToolTipForStateOff(Resources::string(QString::fromLatin1(toolTip)),
                                 Resources::string(QString::fromLatin1(toolTipOn)));
    } else if (toolTip) {
        b->setToolTip(Resources::string(QString::fromLatin1(toolTip)));
    }
    // Through the delegate this controller hears of press, release, enter and exit, which drive
    // held navigation and the share menu opened by hovering.
    b->setButtonDelegate(this);
    // The size hint may enlarge a button but not shrink it below 28 by 28.
    b->setFixedSize(b->sizeHint().expandedTo(QSize(28, 28)));
    return b;
}

// Creates the whole widget tree once, connects the buttons and ends with a first layout. The order
// matters in places: the bar comes before its buttons, and the slideshow button and favorites box
// get their sizes before the file info line takes its margins from them.
void NavToolbarController::buildViews()
{
    QWidget *parent = m_contentView;
    m_viewNavToolbarContainer = new ZBTiledImageView(parent);
    m_viewNavToolbarContainer->setObjectName(QStringLiteral("viewNavToolbarContainer"));
    m_viewNavToolbarContainer->setTileImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("BG_PhotoBin")));

    m_viewHitTestNavToolbar = new QWidget(parent);
    m_viewHitTestNavToolbar->setObjectName(QStringLiteral("viewHitTestNavToolbar"));
    // The band lies over the image. Clicks and drags must go through it, since only its rectangle
    // is used, by hitTestOnToolbar.
    m_viewHitTestNavToolbar->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_viewNavToolbar = new QWidget(m_viewNavToolbarContainer);
    m_viewNavToolbar->setObjectName(QStringLiteral("viewNavToolbar"));
    auto *row = new QHBoxLayout(m_viewNavToolbar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(2);
    m_btnThumbView = makeButton("btnThumbView", "e_thumbnail", "IDS_ThumbView");
    m_btnPhotoBin = makeButton("btnPhotoBin", "E_THUMBBIN", "IDS_HidePhotoBin", "IDS_ShowPhotoBin");
    m_btnInfo = makeButton("btnInfo", "e_info", "IDS_ShowProperties");
    m_btnZoomToMinScale = makeButton("btnZoomToMinScale", "E_ZOOM_OUT", "IDS_ZoomToMin");
    m_thumbZoomSlider = new ZBThumbZoomSlider(m_viewNavToolbar);
    m_thumbZoomSlider->setObjectName(QStringLiteral("thumbZoomSlider"));
    m_thumbZoomSlider->setRange(0, 100);
    m_thumbZoomSlider->setFixedWidth(120);
    m_btnZoomToMaxScale = makeButton("btnZoomToMaxScale", "E_ZOOM_IN", "IDS_ZoomToMax");
    m_btnFitIn = makeButton("btnFitIn", "E_ACTUALSIZE", "IDS_ActualSize", "IDS_FitIn");
    m_btnPrev = makeButton("btnPrev", "E_PREV", "IDS_Previous");
    m_btnNext = makeButton("btnNext", "E_NEXT", "IDS_Next");
    m_btnCrop = makeButton("btnCrop", "e_crop", "IDS_Crop");
    m_btnDelete = makeButton("btnDelete", "E_DELETE", "IDS_MovetoTrash");
    m_btnShareMore = makeButton("btnShareMore", "E_MORE_SHARE", nullptr);
    m_btnShareMore->setCareState(true);
    m_btnEditMore = makeButton("btnEditMore", "E_MORE", "IDS_Edit");
    m_btnEditMore->setCareState(true);
    m_btnFavorite = makeButton("btnFavorite", "E_LOVE", "IDS_AddFavorite", "IDS_RemoveFavorite");
    // Previous and next have no clicked connection below; they work through buttonMouseDown and
    // buttonMouseUp.
    m_btnPrev->setContinuous(true);
    m_btnNext->setContinuous(true);
    auto gap = [row] { row->addSpacing(14); };
    row->addWidget(m_btnThumbView);
    row->addWidget(m_btnPhotoBin);
    row->addWidget(m_btnInfo);
    gap();
    row->addWidget(m_btnZoomToMinScale);
    row->addWidget(m_thumbZoomSlider);
    row->addWidget(m_btnZoomToMaxScale);
    row->addWidget(m_btnFitIn);
    gap();
    row->addWidget(m_btnPrev);
    row->addWidget(m_btnNext);
    gap();
    row->addWidget(m_btnCrop);
    row->addWidget(m_btnDelete);
    row->addWidget(m_btnShareMore);
    row->addWidget(m_btnEditMore);
    row->addWidget(m_btnFavorite);

    m_viewPlay = new QWidget(parent);
    m_viewPlay->setObjectName(QStringLiteral("viewPlay"));
    m_btnPlay = new ZBButton(m_viewPlay);
    m_btnPlay->setObjectName(QStringLiteral("btnPlay"));
    m_btnPlay->setImageName(QStringLiteral("E_PLAY"));
    m_btnPlay->setToolTip(Resources::string(QStringLiteral("IDS_Slideshow")));
    m_btnPlay->setButtonDelegate(this);
    m_btnPlay->resize(m_btnPlay->sizeHint().expandedTo(QSize(32, 32)));
    m_viewPlay->resize(m_btnPlay->size());

    m_viewFavoriteBin = new QWidget(parent);
    m_viewFavoriteBin->setObjectName(QStringLiteral("viewFavoriteBin"));
    m_btnFavoriteBin = new FavBinButton(m_viewFavoriteBin);
    m_btnFavoriteBin->setToolTip(Resources::string(QStringLiteral("IDS_MyFavorites")));
    m_btnFavoriteBin->resize(m_btnFavoriteBin->sizeHint());
    m_viewFavoriteBin->resize(m_btnFavoriteBin->size());
    // The share button opens its menu on hover, where a tip would cover it:
    // it has its name for screen readers only.
    m_btnShareMore->setAccessibleName(Resources::string(QStringLiteral("IDS_MENU_Share")));
    m_thumbZoomSlider->setAccessibleName(Resources::string(QStringLiteral("IDS_MENU_Zoom")));
    // Tab focus alone means that a mouse click on a control does not take the keyboard away from
    // the image.
    for (QWidget *control : keyboardControls())
        control->setFocusPolicy(Qt::TabFocus);

    m_viewSandboxAccessTipsContainer = new QWidget(parent);
    m_viewSandboxAccessTipsContainer->setObjectName(QStringLiteral("viewSandboxAccessTipsContainer"));
    m_viewSandboxAccessTipsContainer->resize(320, 120);

    // A scroll session still running is ended before the mode changes, so that it does not go on
    // behind the thumbnail browser.
    connect(m_btnThumbView, &QAbstractButton::clicked, this, [this] {
        NavHost *main = navHost();
        if (!main || !canDoAction(MainActionTypeThumbView))
            return;
        if (m_navigate)
            m_navigate->abortScrollSession();
        main->setShowMode(ShowModeThumbnailBrowser);
    });
    connect(m_btnPhotoBin, &QAbstractButton::clicked, this, [this] { switchPhotoBin(); });
    connect(m_btnInfo, &QAbstractButton::clicked, this, [this] { sendCommand(MainActionTypeProperties); });
    connect(m_btnZoomToMinScale, &QAbstractButton::clicked, this, [this] {
        if (m_navigate)
            m_navigate->switchToFitin();
    });
    connect(m_btnZoomToMaxScale, &QAbstractButton::clicked, this, [this] {
        if (m_navigate)
            m_navigate->switchToMaxScale();
    });
    // The direction is taken from the navigator's real mode, not from the button's state, which
    // the click may already have toggled.
    connect(m_btnFitIn, &QAbstractButton::clicked, this, [this] {
        if (!m_navigate)
            return;
        if (m_navigate->fitinMode())
            m_navigate->switchToOriginal();
        else
            m_navigate->switchToFitin();
    });
    connect(m_thumbZoomSlider, &QSlider::valueChanged, this, [this] { zoomSliderDidChange(); });
    // The slideshow button also floats over the favorites view, so both modes are accepted; a
    // click in another mode does nothing.
    connect(m_btnPlay, &QAbstractButton::clicked, this, [this] {
        const qint64 mode = showMode();
        if (mode == ShowModeViewer || mode == ShowModeFavorites)
            sendCommand(MainActionTypeSlideshow);
    });
    connect(m_btnCrop, &QAbstractButton::clicked, this, [this] { sendCommand(MainActionTypeCrop); });
    connect(m_btnDelete, &QAbstractButton::clicked, this, [this] { sendCommand(MainActionTypeMoveToTrash); });
    connect(m_btnEditMore, &QAbstractButton::clicked, this, [this] {
        // The button cares for its state, but editing is a one-time command: put it back to off so
        // it does not stay pressed.
        m_btnEditMore->setState(0);
        sendCommand(MainActionTypeEditCurFile);
    });
    connect(m_btnShareMore, &QAbstractButton::clicked, this, [this] {
        updatePopMenuButtonState(1);   // the click's own toggle is undone: the state is the menu's
        showPopViewByButton(m_btnShareMore, false);
    });
    // The refresh runs even if the command was refused. The heart then takes its state from the
    // favorites list rather than from the click.
    connect(m_btnFavorite, &QAbstractButton::clicked, this, [this] {
        sendCommand(MainActionTypeILoveIt);
        updateUI(ToolbarUpdateCurFile);
    });
    // The box works as a two-way switch: from the viewer it opens the favorites, from any other
    // mode it leads back to the viewer.
    connect(m_btnFavoriteBin, &QAbstractButton::clicked, this, [this] {
        if (showMode() == ShowModeViewer) {
            sendCommand(MainActionTypeMyFavorites);
        } else if (NavHost *main = navHost()) {
            main->setShowMode(ShowModeViewer);
        }
    });

    if (m_fileInfoView) {
        m_fileInfoView->setParent(parent);
        // Each side margin is the gap, the floating button and another gap, so the text stays
        // clear of it. A button 32 wide gives 12 + 32 + 12 = 56.
        m_fileInfoView->setMargins(kFloatingMargin * 2 + m_viewPlay->width(),
                                   kFloatingMargin * 2 + m_viewFavoriteBin->width());
    }
    layoutViews();
}

// Places everything from the content view's size and the bin's visibility. It is safe to repeat
// and runs after each change that moves something. With a view 600 high and a bin of minimum
// height 80, the container is 124 high and starts at 476; inside it the bin takes 0 to 80 and the
// bar the 44 pixels below.
void NavToolbarController::layoutViews()
{
    if (!m_contentView || !m_viewNavToolbarContainer)
        return;
    const QRect bounds = m_contentView->rect();
    // The setting is read here instead of the bin widget's own visibility, so callers must store a
    // new setting before they ask for a layout.
    const bool binShown = m_photoBin && m_photoBin->view() && photoBinVisibleSetting();
    const int binHeight = binShown ? m_photoBin->view()->minimumHeight() : 0;
    const int stripHeight = kBarHeight + binHeight;
    m_viewNavToolbarContainer->setGeometry(0, bounds.height() - stripHeight, bounds.width(), stripHeight);
    if (m_photoBin && m_photoBin->view()) {
        QWidget *bin = m_photoBin->view();
        // The bin's view is adopted on the first layout and from then on is a Qt child of the
        // container. Changing the parent hides a widget in Qt, so its visibility has to be set
        // again right after.
        if (bin->parentWidget() != m_viewNavToolbarContainer) {
            bin->setParent(m_viewNavToolbarContainer);
            bin->setVisible(binShown);
        }
        bin->setGeometry(0, 0, bounds.width(), binHeight);
    }
    // The bar keeps its natural width and is centred: 600 wide in a view of 1000 starts at 200.
    // The y is the bin's height because the bar's parent is the container, not the content view.
    const QSize bar = m_viewNavToolbar->sizeHint();
    m_viewNavToolbar->setGeometry((bounds.width() - bar.width()) / 2, binHeight, bar.width(), kBarHeight);
    // The bar's place and a band above it: the pointer there brings the toolbar back while it is hidden.
    if (m_ownsHitTestView)
            m_viewHitTestNavToolbar->setGeometry(m_viewNavToolbar->x(), bounds.height() - kBarHeight - kHitTestBand,
                                             bar.width(), kBarHeight + kHitTestBand);
    // The floating slideshow button and favorites box sit on the bar's line, inside the window.
    auto onBarLine = [&](QWidget *w) {
        // A low widget is centred on the bar: with height 32 its top is 38 above the bottom,
        // leaving 6 below. One 60 high would reach 8 pixels past the bottom when centred, so the
        // minimum puts its lower edge on the window's edge.
        return std::min(bounds.height() - w->height(), bounds.height() - kBarHeight + (kBarHeight - w->height()) / 2);
    };
    m_viewPlay->move(kFloatingMargin, onBarLine(m_viewPlay));
    m_viewFavoriteBin->move(bounds.width() - kFloatingMargin - m_viewFavoriteBin->width(), onBarLine(m_viewFavoriteBin));
    // The mapping needs the bar's new geometry, so this has to follow the placing of the bar. The
    // tips start 40 pixels left of the button's middle, but not left of the view: a middle at 130
    // gives 90, one at 25 gives 0. Their lower edge rests on the top of the strip.
    const QPoint binButton = m_btnPhotoBin->mapTo(m_contentView, QPoint(m_btnPhotoBin->width() / 2, 0));
    m_viewSandboxAccessTipsContainer->move(qMax(0, binButton.x() - 40),
                                           bounds.height() - stripHeight - m_viewSandboxAccessTipsContainer->height());
    if (m_fileInfoView)
        m_fileInfoView->setGeometry(0, bounds.height() - kInfoLineHeight - 6, bounds.width(), kInfoLineHeight);
    // The introduction covers its whole parent and points at two buttons, so both rectangles are
    // computed again after every move. It is raised to stay above the views placed before it.
    if (m_loveTips && m_loveTips->view() && m_loveTips->view()->parentWidget()) {
        m_loveTips->view()->setGeometry(m_loveTips->view()->parentWidget()->rect());
        m_loveTips->setTargets(QRect(m_btnFavorite->mapTo(m_contentView, QPoint(0, 0)), m_btnFavorite->size()),
                               QRect(m_btnFavoriteBin->mapTo(m_contentView, QPoint(0, 0)), m_btnFavoriteBin->size()));
        m_loveTips->view()->raise();
    }
}

// Swaps the built-in band for a view from outside. That view is neither placed by layoutViews nor
// deleted here; its owner keeps both duties. Null and the view already in use are ignored.
void NavToolbarController::setHitTestView(QWidget *view)
{
    if (!view || view == m_viewHitTestNavToolbar)
        return;
    if (m_ownsHitTestView)
        delete m_viewHitTestNavToolbar;
    m_viewHitTestNavToolbar = view;
    m_ownsHitTestView = false;
    layoutViews();
}

// Watches the content view for new sizes and layout requests and passes the event on, so the view
// still handles it itself.
bool NavToolbarController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_contentView && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        layoutViews();
    return QObject::eventFilter(watched, event);
}

// Second half of the setup, to be called once after construction. Until then the mode change
// handler and the show and hide methods find no container proxy and return.
void NavToolbarController::awakeFromNib()
{
    registNotifications(true);
    m_navToolbarContainerFadeShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewNavToolbarContainer);
    // Of the proxies made here, the container's is the one with this object as delegate: its begin
    // callbacks swap the file info line in and out.
    m_navToolbarContainerFadeShowProxy->setDelegate(this);
    m_navToolbarFadeShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewNavToolbar);
    m_playFadeShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewPlay);
    m_favoriteBinFadeShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewFavoriteBin);
    m_sandboxAccessTipsContainerFadeShowProxy = std::make_unique<ZBFadeShowProxy>(m_viewSandboxAccessTipsContainer);
    if (m_fileInfoView)
        m_fileInfoShowProxy = std::make_unique<ZBFadeShowProxy>(m_fileInfoView);
    m_btnFavoriteBin->setEnabled(false);
    // Until the viewer reports a file, nothing that acts on one offers itself.
    for (QWidget *w : {static_cast<QWidget *>(m_btnCrop), static_cast<QWidget *>(m_btnShareMore),
                       static_cast<QWidget *>(m_btnEditMore), static_cast<QWidget *>(m_btnFavorite),
                       static_cast<QWidget *>(m_btnZoomToMaxScale), static_cast<QWidget *>(m_btnZoomToMinScale),
                       static_cast<QWidget *>(m_btnFitIn), static_cast<QWidget *>(m_thumbZoomSlider),
                       static_cast<QWidget *>(m_btnDelete), static_cast<QWidget *>(m_btnPrev),
                       static_cast<QWidget *>(m_btnNext)})
        w->setEnabled(false);
    updatePhotoBinUIState();
    // Once laid out, each button takes a fresh look at where the pointer is.
    std::weak_ptr<bool> alive = m_alive;
    // The block runs later and may outlive this object. The weak pointer is checked first, so a
    // controller destroyed in the meantime is not touched.
    std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
        [this, alive] {
            if (!alive.expired())
                refreshButtonsTracking();
        },
        0);
}

// Walks the widget tree level by level, from the container and the favorites box down, and makes
// each button that is not hidden pass through hide and show, so it gets fresh events. The inside
// of a button is not searched.
void NavToolbarController::refreshButtonsTracking()
{
    QQueue<QWidget *> queue;
    queue.enqueue(m_viewNavToolbarContainer);
    queue.enqueue(m_viewFavoriteBin);
    while (!queue.isEmpty()) {
        QWidget *w = queue.dequeue();
        if (!w)
            continue;
        for (QObject *child : w->children()) {
            auto *cw = qobject_cast<QWidget *>(child);
            if (!cw)
                continue;
            if (qobject_cast<QAbstractButton *>(cw)) {
                // A button hidden on purpose must be skipped, or the second call below would bring
                // it up.
                if (!cw->isHidden()) {
                    cw->setVisible(false);
                    cw->setVisible(true);
                }
                continue;
            }
            queue.enqueue(cw);
        }
    }
}

// Turns the observers on or off as a set. The handlers capture this object, so the destructor has
// to call this with false before anything else goes. Most handlers only pick the part of updateUI
// to refresh.
void NavToolbarController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (!center.setObserving(this, m_registered, regist))
        return;
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr, [this](const Notification &n) {
        didChangeMainShowMode(n.userInfo.value(QStringLiteral("old")).toLongLong(),
                              n.userInfo.value(QStringLiteral("new")).toLongLong());
    });
    center.addObserver(this, QStringLiteral("didChangeFileList"), nullptr,
                       [this](const Notification &) { updateUI(ToolbarUpdateFileList); });
    center.addObserver(this, QStringLiteral("didChangeCurFile"), nullptr,
                       [this](const Notification &) { updateUI(ToolbarUpdateCurFile); });
    // Both scale notifications are bound to the image view given to the constructor; the others
    // name no object.
    center.addObserver(this, QStringLiteral("doChangeScale"), m_openGLView.data(),
                       [this](const Notification &) { updateUI(ToolbarUpdateScale); });
    center.addObserver(this, QStringLiteral("didChangeCurFitinScale"), m_openGLView.data(),
                       [this](const Notification &) { updateUI(ToolbarUpdateFitinScale); });
    center.addObserver(this, QStringLiteral("didCurFileImageUpdated"), nullptr, [this](const Notification &n) {
        if (n.userInfo.value(QStringLiteral("ImageScaleType")).toLongLong() == 8)
            updateUI(ToolbarUpdateSmallThumb);
    });
    center.addObserver(this, QStringLiteral("didAutoHideCursor"), nullptr,
                       [this](const Notification &) { didAutoHideCursor(); });
    // The box follows the collection.
    for (const char *name : {"DidAddFilesToFavorite", "DidRemoveFilesFromFavorite"})
        center.addObserver(this, QString::fromLatin1(name), nullptr,
                           [this](const Notification &) { updateUI(ToolbarUpdateFavoritesBox | ToolbarUpdateCurFile); });
}

// ---------------------------------------------------------------- commands

NavHost *NavToolbarController::navHost() const { return NavHost::installed(); }

// An injected source wins over the host. With neither, the mode is 0, which equals no viewer mode
// checked here and which didChangeMainShowMode treats as a first entry.
qint64 NavToolbarController::showMode() const
{
    if (m_showModeSource)
        return m_showModeSource();
    NavHost *main = navHost();
    return main ? qint64(main->showMode()) : 0;
}

// Same order as showMode: the injected check first, then the host. With neither, nothing is
// permitted and the command buttons stay off.
bool NavToolbarController::canDoAction(qint64 mainActionType) const
{
    if (m_canDoAction)
        return m_canDoAction(mainActionType);
    NavHost *main = navHost();
    return main && main->canDoAction(mainActionType);
}

// The common way out for menu commands. Permission is asked again at the moment of the click,
// since the button's enabled state may be older than the last change. The type is translated to
// the action name of its table row; a type without a row is dropped silently.
void NavToolbarController::sendCommand(qint64 mainActionType)
{
    if (!canDoAction(mainActionType))
        return;
    NavHost *main = navHost();
    const MainActionItem *row = MainActionTable::itemForType(mainActionType);
    if (main && row)
        main->performMenuAction(QString::fromLatin1(row->action));
}

// Holding a button runs the navigation: the press starts it, forward for next and backward for
// previous, and buttonMouseUp ends it. Other buttons use the same delegate and are ignored.
void NavToolbarController::buttonMouseDown(ZBButton *button)
{
    if (m_navigate && (button == m_btnPrev || button == m_btnNext))
        m_navigate->beginAutoNav(button == m_btnNext);
}

void NavToolbarController::buttonMouseUp(ZBButton *button)
{
    if (m_navigate && (button == m_btnPrev || button == m_btnNext))
        m_navigate->endAutoNav();
}

// Refreshes the controls named by the mask in three steps: collect the state, let the plan decide,
// apply the result. The deciding is kept apart from the widgets. Results are optional, and an
// empty one means that the widget keeps what it has.
void NavToolbarController::updateUI(qint64 mask)
{
    NavToolbarUpdate::Input in;
    in.mask = mask;
    in.curFileState = m_navigate ? m_navigate->curFileState() : 0;
    in.canDoAction = [this](qint64 t) { return canDoAction(t); };
    in.loveTipShowing = curLoveIntroTipsShowStatus();
    MainConfig *config = mainConfig();
    in.curShareType = config ? config->curShareType() : 0;
    in.anyShareTarget = m_availableShareTypes && !m_availableShareTypes().isEmpty();
    // Without a navigator the inputs describe an idle viewer: file state 0, fit-in mode and no
    // current file.
    in.fitinMode = m_navigate ? m_navigate->fitinMode() : true;
    in.favoriteCount = m_favorites.favoriteFileCount();
    // The conditional may produce a temporary; binding it to a const reference keeps it alive to
    // the end of the method, so cur can be used below.
    const std::optional<ZBPathString> &cur = m_navigate ? m_navigate->curFilePath() : std::nullopt;
    in.curFileIsFavorite = cur && m_favorites.isFavoriteFile(*cur);
    const NavToolbarUpdate::Result r = NavToolbarUpdate::plan(in);

    auto enable = [](QWidget *w, const std::optional<bool> &v) {
        if (w && v)
            w->setEnabled(*v);
    };
    enable(m_btnCrop, r.cropEnabled);
    enable(m_btnShareMore, r.shareEnabled);
    enable(m_btnEditMore, r.editEnabled);
    enable(m_btnFavorite, r.favoriteEnabled);
    enable(m_btnZoomToMaxScale, r.zoomInEnabled);
    enable(m_btnZoomToMinScale, r.zoomOutEnabled);
    enable(m_btnFitIn, r.fitInEnabled);
    if (r.fitInOn)
        m_btnFitIn->setState(*r.fitInOn ? 1 : 0);
    enable(m_thumbZoomSlider, r.sliderEnabled);
    if (r.updateSlider)
        updateZoomSlider();
    enable(m_btnDelete, r.deleteEnabled);
    enable(m_btnPrev, r.prevEnabled);
    // From here to the info button the mask plays no part; these three are set on each call.
    enable(m_btnNext, r.nextEnabled);
    // Stand-alone features of this toolbar: the bin switch needs a bin, the thumbnails and the properties their command.
    m_btnPhotoBin->setEnabled(m_photoBin != nullptr);
    m_btnThumbView->setEnabled(canDoAction(MainActionTypeThumbView));
    m_btnInfo->setEnabled(canDoAction(MainActionTypeProperties));
    if (r.updateFavoritesBox) {
        const qsizetype n = in.favoriteCount;
        // An empty collection clears the picture. With favorites but no thumbnail for the last
        // one, the default image stands in, if the services exist. The count is set in either
        // case.
        if (n < 1) {
            m_btnFavoriteBin->setThumb(QImage(), 0);
        } else {
            QImage thumb;
            qint64 angle = 0;
            m_favorites.lastFavoriteThumb(&thumb, &angle);
            if (thumb.isNull()) {
                AppServices *d = AppServices::shared();
                if (d)
                    thumb = d->defaultImage(1);
            }
            m_btnFavoriteBin->setThumb(thumb, angle);
        }
        m_btnFavoriteBin->setPhotoCount(n);
    }
    enable(m_btnFavoriteBin, r.favoritesBoxEnabled);
    if (r.favoriteOn)
        m_btnFavorite->setState(*r.favoriteOn ? 1 : 0);
}

// Moves the slider to the navigator's scale. When the mapping has no value for the current scale
// and limits, the slider stays where it is.
void NavToolbarController::updateZoomSlider()
{
    if (!m_navigate)
        return;
    const std::optional<double> v = NavZoomSliderMapping::sliderValueForScale(
        m_navigate->curScale(), m_navigate->curMinScale(), m_navigate->curMaxScale(), m_thumbZoomSlider->minimum(),
        m_thumbZoomSlider->maximum());
    if (!v)
        return;
    // setValue emits valueChanged before it returns. Without this flag zoomSliderDidChange would
    // send the rounded position back as a new scale: 42.6 becomes 43 on the slider, and the image
    // would jump to the scale of 43.
    m_updatingSlider = true;
    m_thumbZoomSlider->setValue(int(std::lround(*v)));
    m_updatingSlider = false;
}

// The other direction: a slider moved by the user sets the navigator's scale. Changes made by
// updateZoomSlider are recognised by the flag and ignored.
void NavToolbarController::zoomSliderDidChange()
{
    if (m_updatingSlider || !m_navigate)
        return;
    const std::optional<double> scale = NavZoomSliderMapping::scaleForSliderValue(
        m_thumbZoomSlider->value(), m_navigate->curMinScale(), m_navigate->curMaxScale(), m_thumbZoomSlider->minimum(),
        m_thumbZoomSlider->maximum());
    if (scale)
        m_navigate->setScale(*scale);
}

// ---------------------------------------------------------------- photo bin

void NavToolbarController::setPhotoBin(NavToolbarPhotoBin *photoBin)
{
    // Null is allowed and takes the bin away: the strip shrinks to the bar and the switch button
    // is disabled. The first layout adopts the bin's view, and the state update then shows or
    // hides it and lays out again.
    m_photoBin = photoBin;
    layoutViews();
    updatePhotoBinUIState();
}

bool NavToolbarController::photoBinVisibleSetting() const
{
    MainConfig *config = mainConfig();
    // Without a configuration the bin counts as visible.
    return config ? config->photoBinVisible() : true;
}

// While the sandbox tip is up, the button always asks for the bin to show, because the tip belongs
// to it; otherwise it flips the stored setting.
void NavToolbarController::switchPhotoBin()
{
    const bool tipShows = m_sandboxTips && m_sandboxTips->showStatus();
    showPhotoBin(tipShows || !photoBinVisibleSetting());
}

void NavToolbarController::showPhotoBin(bool show)
{
    showToolbarByCurMouseLocation();
    // Store first, update after: updatePhotoBinUIState and the layout read the setting back.
    // Without a configuration the wish has nowhere to go and the bin stays visible.
    if (MainConfig *config = mainConfig())
        config->setPhotoBinVisible(show);
    updatePhotoBinUIState();
}

void NavToolbarController::updatePhotoBinUIState()
{
    const bool visible = photoBinVisibleSetting();
    if (m_photoBin) {
        m_photoBin->show(visible);
        if (m_photoBin->view())
            m_photoBin->view()->setVisible(visible);
    }
    // State 0 goes with a visible bin because the button's first tip offers to hide it; state 1
    // offers to show it.
    m_btnPhotoBin->setState(visible ? 0 : 1);
    m_btnPhotoBin->setEnabled(m_photoBin != nullptr);
    layoutViews();
}

// Upper limit of items the bin can show across the primary screen, plus two for items cut off at
// the edges. With 1440 pixels and items 70 wide: 1440 / 70 = 20.57, floored to 20, gives 22. The
// result is kept after the first success and is not computed again for another screen or item
// width.
qsizetype NavToolbarController::photoBinMaxVisibleItemCount()
{
    if (m_photoBinMaxVisibleItemCount != 0)
        return m_photoBinMaxVisibleItemCount;
    const double w = m_photoBin ? m_photoBin->photoBinItemWidth() : 0;
    // Without a bin or a usable width the answer is 40. It is not stored, so a later call can
    // still compute the real number; the test written this way also catches NaN.
    if (!(w > 0))
        return 40;
    QScreen *screen = QGuiApplication::primaryScreen();
    const double screenWidth = screen ? screen->geometry().width() : 1440;
    m_photoBinMaxVisibleItemCount = qsizetype(std::floor(screenWidth / w)) + 2;
    return m_photoBinMaxVisibleItemCount;
}

qsizetype NavToolbarController::photoBinWholeVisibleItemCountOfCurPage() const
{
    return m_photoBin ? m_photoBin->wholeVisibleItemCountOfCurPage() : 0;
}

void NavToolbarController::resetPhotoBinFiles()
{
    if (m_photoBin)
        m_photoBin->resetAllFiles();
}

// ---------------------------------------------------------------- showing and hiding

bool NavToolbarController::hitTestOnToolbar(const QPointF &windowPoint, bool ignoreToolbarHidden,
                                            bool *needAutoHide) const
{
    // Tries the bar, then the band, then the full strip. The order does not change the answer, but
    // the last index has a condition of its own.
    QWidget *candidates[] = {m_viewNavToolbar, m_viewHitTestNavToolbar, m_viewNavToolbarContainer};
    for (int i = 0; i < 3; ++i) {
        QWidget *w = candidates[i];
        if (!w)
            continue;
        // Without the bin the strip is an empty line as wide as the window. The free space beside
        // the bar must not count as toolbar then, so only the bar and the band remain.
        if (i == 2 && !photoBinVisibleSetting())
            continue;
        // A hidden bar cannot be hit by itself; the band stays visible in the viewer and catches
        // the pointer for it. Callers that pass true ask about the place alone, whatever is
        // hidden.
        if (!ignoreToolbarHidden && hiddenOrUnderHidden(w))
            continue;
        const QPointF local = w->mapFrom(w->window(), windowPoint);
        if (QRectF(w->rect()).contains(local)) {
            // A pointer resting on the toolbar stops the countdown; a miss, further down, asks for
            // one.
            if (needAutoHide)
                *needAutoHide = false;
            return true;
        }
    }
    if (needAutoHide)
        *needAutoHide = true;
    return false;
}

// An open share menu or a visible tip keeps the toolbar up wherever the pointer is, and without a
// countdown. Otherwise the hit test decides and fills in needAutoHide; the pointer may be null.
bool NavToolbarController::shouldShowToolbarByLocationInWindow(const QPointF &windowPoint, bool ignoreToolbarHidden,
                                                               bool *needAutoHide) const
{
    if (needAutoHide)
        *needAutoHide = false;
    if (m_shareMenuShowing || (m_sandboxTips && m_sandboxTips->showStatus()) || curLoveIntroTipsShowStatus())
        return true;
    return hitTestOnToolbar(windowPoint, ignoreToolbarHidden, needAutoHide);
}

// Shows the bar, the slideshow button and the favorites box together, or starts their delayed
// hiding. The autoHide value matters for showing only.
void NavToolbarController::updateToolbarShowStatus(bool show, bool autoHide)
{
    if (!m_navToolbarContainerFadeShowProxy)
        return;
    if (!show) {
        hideToolbarWithDelay(true);
        return;
    }
    m_navToolbarContainerFadeShowProxy->showWithAnimation(true, autoHide);
    m_playFadeShowProxy->showWithAnimation(true, autoHide);
    // With favorites in it the box is driven by its alpha instead of show and hide, here and in
    // hideToolbarWithDelay. The two branches must stay paired, or an alpha set here would not be
    // restored there.
    if (hasFavorites())
        m_favoriteBinFadeShowProxy->setAlpha(1.0, true, autoHide, 0.5);
    else
        m_favoriteBinFadeShowProxy->showWithAnimation(true, autoHide);
}

void NavToolbarController::hideToolbarWithDelay(bool delay)
{
    if (!m_navToolbarContainerFadeShowProxy)
        return;
    m_navToolbarContainerFadeShowProxy->hideWithAnimation(true, delay);
    m_playFadeShowProxy->hideWithAnimation(true, delay);
    if (hasFavorites())
        m_favoriteBinFadeShowProxy->restoreAlpha(1.0, true, delay);
    else
        m_favoriteBinFadeShowProxy->hideWithAnimation(true, delay);
}

void NavToolbarController::updateToolbarShowStatusByLocationInWindow(const QPointF &windowPoint)
{
    bool needAutoHide = false;
    const bool show = shouldShowToolbarByLocationInWindow(windowPoint, &needAutoHide);
    updateToolbarShowStatus(show, needAutoHide);
}

// The order is that of the controls on screen and also decides which one F6 tries first. Removing
// nulls lets callers use the entries unchecked.
QList<QWidget *> NavToolbarController::keyboardControls() const
{
    QList<QWidget *> controls = {m_btnThumbView, m_btnPhotoBin, m_btnInfo, m_btnZoomToMinScale, m_thumbZoomSlider,
                                 m_btnZoomToMaxScale, m_btnFitIn, m_btnPrev, m_btnNext, m_btnCrop, m_btnDelete,
                                 m_btnShareMore, m_btnEditMore, m_btnFavorite, m_btnPlay, m_btnFavoriteBin};
    controls.removeAll(nullptr);
    return controls;
}

// F6 without modifiers moves the keyboard between the image and the toolbar. If a toolbar control
// has the focus, it goes back to the image, or is cleared when the image takes none. Other keys
// and modified F6 are left for others.
bool NavToolbarController::performKeyDownEquivalent(const Event &event)
{
    const quint64 modifiers = Event::ShiftFlag | Event::ControlFlag | Event::OptionFlag | Event::CommandFlag;
    if (event.keyCode() != Event::KeyF6 || (event.modifierFlags() & modifiers))
        return false;
    const QList<QWidget *> controls = keyboardControls();
    QWidget *focused = QApplication::focusWidget();
    if (focused && controls.contains(focused)) {
        QWidget *image = m_navigate && m_navigate->openGLView() ? m_navigate->openGLView()->widget() : nullptr;
        if (image && image->focusPolicy() != Qt::NoFocus)
            image->setFocus(Qt::OtherFocusReason);
        else
            focused->clearFocus();
        return true;
    }
    // The toolbar has to come up before the search, which accepts only visible controls. It shows
    // without a countdown, so that it does not vanish under the keyboard user.
    updateToolbarShowStatus(true, false);
    for (QWidget *control : controls) {
        if (control->isEnabled() && control->isVisible()) {
            control->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // The key counts as handled even if no control could take the focus.
    return true;
}

bool NavToolbarController::performMouseMovedEquivalent(const Event &event)
{
    updateToolbarShowStatusByLocationInWindow(event.windowPos());
    // The move is only observed; false leaves it to other responders.
    return false;
}

// When the cursor goes away in the viewer, the toolbar goes at once instead of counting down.
// Other modes keep their views.
void NavToolbarController::didAutoHideCursor()
{
    if (showMode() == ShowModeViewer)
        hideToolbarWithDelay(false);
}

// Brings the favorites box up with no automatic hiding while a file is animated. endAniFavorFile
// must follow to let it go down again.
void NavToolbarController::beginAniFavorFile(bool)
{
    if (m_favoriteBinFadeShowProxy)
        m_favoriteBinFadeShowProxy->setAlpha(1.0, true, false, 0.5);
}

void NavToolbarController::endAniFavorFile(bool)
{
    if (!m_favoriteBinFadeShowProxy)
        return;
    bool needAutoHide = false;
    if (hitTestOnToolbar(currentPointerLocation(), &needAutoHide))
        return;
    // Afterwards a filled box has its alpha restored after a delay, while an empty one is shown
    // once more and then hides by itself.
    if (hasFavorites())
        m_favoriteBinFadeShowProxy->restoreAlpha(1.0, true, true);
    else
        m_favoriteBinFadeShowProxy->showWithAnimation(true, true);
}

// Window coordinates, as the hit test expects. Without a content view the point (-1, -1) lies
// outside the window and so hits nothing.
QPointF NavToolbarController::currentPointerLocation() const
{
    if (m_pointerSource)
        return m_pointerSource();
    QWidget *w = m_contentView ? m_contentView->window() : nullptr;
    return w ? QPointF(w->mapFromGlobal(QCursor::pos())) : QPointF(-1, -1);
}

// Brings the toolbar up in any case; the answer to the location question is dropped.
void NavToolbarController::showToolbarByCurMouseLocation()
{
    bool needAutoHide = false;
    shouldShowToolbarByLocationInWindow(currentPointerLocation(), &needAutoHide);
    updateToolbarShowStatus(true, needAutoHide);
}

// The file info line occupies the place of the bar at the bottom, so the two take turns: it leaves
// when the container begins to show and returns, in the viewer, when the container begins to hide.
void NavToolbarController::beginShowFadeShowProxy(ZBFadeShowProxy *proxy, bool animation)
{
    if (proxy == m_navToolbarContainerFadeShowProxy.get() && m_fileInfoShowProxy)
        m_fileInfoShowProxy->hideWithAnimation(animation, false);
}

void NavToolbarController::beginHideFadeShowProxy(ZBFadeShowProxy *proxy, bool animation)
{
    // The line belongs to the viewer: other modes lay their views over it.
    if (proxy == m_navToolbarContainerFadeShowProxy.get() && m_fileInfoShowProxy && showMode() == ShowModeViewer)
        m_fileInfoShowProxy->showWithAnimation(animation, false);
}

// Brings views, menu, tips and key handling in line with a new mode. Entering the viewer has three
// cases: a first entry, a return from the favorites and a return from another mode. Leaving it
// hides the toolbar, but the favorites view keeps the slideshow button and the box.
void NavToolbarController::didChangeMainShowMode(qint64 oldMode, qint64 newMode)
{
    if (!m_navToolbarContainerFadeShowProxy)
        return;
    m_viewHitTestNavToolbar->setVisible(newMode == ShowModeViewer);
    if (newMode == ShowModeViewer) {
        updateUI(ToolbarUpdateShareTarget);
        // Old mode 0 or one sharing a bit with 0x183 counts as a fresh entry: the bar appears
        // without animation and the toolbar is shown wherever the pointer is. An old mode of 0x80,
        // for example, matches.
        if (oldMode == 0 || (oldMode & 0x183)) {
            m_navToolbarFadeShowProxy->showWithAnimation(false, false);
            MainConfig *config = mainConfig();
            if (config && !config->loveTipsAlreadyShowed()) {
                // Stored before the tips open, so the introduction is given once per
                // configuration.
                config->setLoveTipsAlreadyShowed(true);
                showLoveIntroTips();
            }
            showToolbarByCurMouseLocation();
        } else {
            const bool fromFavorites = oldMode == ShowModeFavorites;
            // Undoes what entering the favorites did below: the heart and the bar had been hidden,
            // and the slideshow button left standing.
            if (fromFavorites) {
                m_btnFavorite->setVisible(true);
                m_navToolbarFadeShowProxy->showWithAnimation(true, false);
                m_playFadeShowProxy->hideWithAnimation(true, false);
            }
            bool needAutoHide = false;
            // The toolbar is still hidden from the other mode, so hidden views are ignored here
            // and the pointer's place alone counts.
            if (shouldShowToolbarByLocationInWindow(currentPointerLocation(), true, &needAutoHide)) {
                updateToolbarShowStatus(true, needAutoHide);
            } else {
                // The pointer is elsewhere: a show and a hide in a row, both without animation or
                // delay, put the bar away immediately instead of letting it fade or count down.
                m_navToolbarContainerFadeShowProxy->showWithAnimation(false, false);
                m_navToolbarContainerFadeShowProxy->hideWithAnimation(false, false);
                // Coming from the favorites, the slideshow button is already fading out from the
                // call above; a jump here would cut that short.
                if (!fromFavorites) {
                    m_playFadeShowProxy->showWithAnimation(false, false);
                    m_playFadeShowProxy->hideWithAnimation(false, false);
                }
                if (hasFavorites() && fromFavorites) {
                    m_favoriteBinFadeShowProxy->setAlpha(1.0, true, false, 0.5);
                    m_favoriteBinFadeShowProxy->restoreAlpha(1.0, true, true);
                } else if (hasFavorites()) {
                    m_favoriteBinFadeShowProxy->setAlpha(1.0, true, false, 0.5);
                } else {
                    m_favoriteBinFadeShowProxy->showWithAnimation(false, false);
                    m_favoriteBinFadeShowProxy->hideWithAnimation(false, false);
                }
            }
        }
        // Everything is refreshed now, since the file and the permissions may have changed while
        // another mode was in front.
        updateUI(ToolbarUpdateAll);
        m_sandboxAccessTipsContainerFadeShowProxy->showWithAnimation(true, false);
    } else {
        // The menu is closed without delay, as its anchor button is about to disappear.
        showHidePopMenuViewForType(1, false, QPointF(), false);
        // Only the change to the favorites is animated; for other modes the strip vanishes at
        // once.
        m_navToolbarContainerFadeShowProxy->hideWithAnimation(newMode == ShowModeFavorites, false);
        if (m_fileInfoShowProxy)
            m_fileInfoShowProxy->hideWithAnimation(false, false);
        if (newMode == ShowModeFavorites) {
            // Over the favorites view the slideshow button and the favorites
            // box (the way back) stay, the box at full opacity.
            m_btnFavorite->setVisible(false);
            m_navToolbarFadeShowProxy->hideWithAnimation(true, false);
            m_playFadeShowProxy->showWithAnimation(true, false);
            m_favoriteBinFadeShowProxy->setAlpha(1.0, true, false, 0.5);
            // Above the favorites view, whose bar leaves their corners free.
            m_viewPlay->raise();
            m_viewFavoriteBin->raise();
        } else {
            m_playFadeShowProxy->hideWithAnimation(false, false);
            m_favoriteBinFadeShowProxy->hideWithAnimation(false, false);
        }
        m_sandboxAccessTipsContainerFadeShowProxy->hideWithAnimation(true, false);
    }
    // Keys and mouse moves are taken from the host only while the viewer is in front. The flag
    // remembers this for the destructor and changes only when there is a host to register with.
    const bool regist = newMode == ShowModeViewer;
    if (NavHost *main = navHost()) {
        main->registEquivalentResponder(this, regist);
        m_responderRegistered = regist;
    }
    // Back in the viewer the image has the keys, not whatever the hidden view
    // passed its focus on to (a toolbar button would take Space).
    if (regist && m_navigate && m_navigate->openGLView()) {
        // The focus moves only if the image accepts it and its window is the active one.
        QWidget *image = m_navigate->openGLView()->widget();
        if (image && image->focusPolicy() != Qt::NoFocus && image->window() && image->window()->isActiveWindow())
            image->setFocus(Qt::OtherFocusReason);
    }
}

// ---------------------------------------------------------------- tips

bool NavToolbarController::sandboxed()
{
    return ZBBookmarkCache::defaultCache().isSandBoxed();
}

// Outside a sandbox this does nothing. The tips controller is made on first use; its view sets the
// container's size, and the layout must follow because the container's position depends on its
// height.
void NavToolbarController::showSandboxAccessTips()
{
    if (!sandboxed())
        return;
    if (!m_sandboxTips) {
        m_sandboxTips = std::make_unique<SandboxAccessTipsViewController>();
        m_sandboxTips->setDelegate(this);
        m_sandboxTips->setParentView(m_viewSandboxAccessTipsContainer);
        if (QWidget *v = m_sandboxTips->view())
            m_viewSandboxAccessTipsContainer->resize(v->size());
        layoutViews();
    }
    m_sandboxTips->showTips();
    // The tip explains the bin, so the bin is switched on with it, and this is stored in the
    // configuration.
    showPhotoBin(true);
}

void NavToolbarController::hideSandboxAccessTips(bool showToolbar)
{
    if (!m_sandboxTips)
        return;
    m_sandboxTips->hideTips();
    if (showToolbar)
        showToolbarByCurMouseLocation();
}

// Asks the host to open the folder that holds the current file and hands back its answer. Without
// a current file or a host the answer is false.
bool NavToolbarController::okWasClickedForSandboxAccessTipsViewController(SandboxAccessTipsViewController *)
{
    if (!m_navigate || !m_navigate->curFilePath())
        return false;
    NavHost *main = navHost();
    if (!main)
        return false;
    const QUrl folder = m_navigate->curFilePath()->parentDirectory().filePathURL();
    return main->doOpenFile(folder, true);
}

void NavToolbarController::showLoveIntroTips()
{
    if (!m_loveTips) {
        m_loveTips = std::make_unique<LoveIntroTipsViewController>();
        NavHost *main = navHost();
        // The host's content view is preferred, so the introduction can cover more than this
        // controller's own view, which serves as the fallback.
        m_loveTips->setParentView(main && main->contentView() ? main->contentView() : m_contentView.data());
        m_loveTips->setDelegate(this);
    }
    m_loveTips->showTips();
    // Only now does the introduction get its size and its two targets; layoutViews skips it until
    // its view has a parent.
    layoutViews();
    showToolbarByCurMouseLocation();
}

void NavToolbarController::hideLoveIntroTips(bool showToolbar)
{
    if (!m_loveTips)
        return;
    m_loveTips->hideTips();
    if (showToolbar)
        showToolbarByCurMouseLocation();
}

void NavToolbarController::closeClickedOnLoveIntroTipsViewController(LoveIntroTipsViewController *)
{
    hideLoveIntroTips(true);
    // A showing introduction is an input to the plan in updateUI, so the buttons have to be worked
    // out again once it is closed.
    updateUI(ToolbarUpdateAll);
}

// ---------------------------------------------------------------- share menu

void NavToolbarController::buttonMouseEntered(ZBButton *button)
{
    // Hovering opens the menu with a delay, so passing over the button does not trigger it, and
    // not at all while the sandbox tip is up. A click opens it directly.
    if (button == m_btnShareMore && !(m_sandboxTips && m_sandboxTips->showStatus()))
        showPopViewByButton(button, true);
}

void NavToolbarController::buttonMouseExited(ZBButton *button)
{
    // Leaving any other button asks for no menu (type 2).
    showHidePopMenuViewForType(button == m_btnShareMore ? 1 : 2, false, QPointF(), true);
}

// The anchor is given in window coordinates, so a button without a window has no place for a menu
// and is ignored.
void NavToolbarController::showPopViewByButton(ZBButton *button, bool delay)
{
    if (button != m_btnShareMore || !button->window())
        return;
    // Anchored at the middle of the button's top edge; the menu opens upward.
    const QPointF anchor = button->mapTo(button->window(), QPointF(button->width() / 2.0, 0));
    showHidePopMenuViewForType(1, true, anchor, delay);
}

// Type 1, the share menu, is the only one that leads to anything. Hiding is possible at all times;
// showing needs the viewer mode, no introduction on screen and an enabled share button.
void NavToolbarController::showHidePopMenuViewForType(qint64 type, bool show, const QPointF &locationInWindow,
                                                      bool delay)
{
    if (type != 1)
        return;
    if (!show) {
        if (m_shareMenuController)
            m_shareMenuController->hide(delay);
        return;
    }
    if (showMode() != ShowModeViewer || curLoveIntroTipsShowStatus() || !m_btnShareMore->isEnabled())
        return;
    // Made at the first showing and kept for later ones. The filter turns a command into its share
    // type and looks it up among the available ones; without a source of share types no row
    // passes.
    if (!m_shareMenuController) {
        NavHost *main = navHost();
        QWidget *host = main && main->contentView() ? main->contentView() : m_contentView.data();
        // A row for each share type offered here whose command exists.
        m_shareMenuController = std::make_unique<ShareSelectWebsiteViewController>(this, host, [this](qint64 action) {
            return m_availableShareTypes
                && m_availableShareTypes().contains(MainActionTable::shareTypeForMainActionType(action));
        });
    }
    m_shareMenuController->showAtLocationInWindow(locationInWindow, delay);
}

// The button looks pressed exactly while the menu is known to be open, whatever a click did to its
// state.
void NavToolbarController::updatePopMenuButtonState(qint64 type)
{
    if (type == 1)
        m_btnShareMore->setState(m_shareMenuShowing ? 1 : 0);
}

// The menu is closed without delay before the share starts, so it does not stay in front. A
// missing navigator is treated like a refusal and also leads to the refresh.
void NavToolbarController::doShareForType(qint64 shareType)
{
    showHidePopMenuViewForType(1, false, QPointF(), false);
    updatePopMenuButtonState(1);
    // The viewer refusing (the target went away, the file cannot be shared) refreshes the button.
    if (!m_navigate || !m_navigate->doShareForType(shareType))
        updateUI(ToolbarUpdateShareTarget);
}

void NavToolbarController::popMenuViewItemClicked(ZBPopMenuView *menu, const QVariant &representedObject,
                                                  const QVariant &)
{
    // The delegate may be called for other menus; only the share menu's own view is answered. The
    // same check guards popMenuView.
    if (m_shareMenuController && menu == m_shareMenuController->popMenuView())
        doShareForType(m_shareMenuController->shareTypeByRepresentedObject(representedObject));
}

void NavToolbarController::popMenuView(ZBPopMenuView *menu, bool viewShowed)
{
    if (!m_shareMenuController || menu != m_shareMenuController->popMenuView())
        return;
    // This has to be set before the location test below, which keeps the toolbar up as long as the
    // flag is true.
    m_shareMenuShowing = viewShowed;
    updatePopMenuButtonState(1);
    // The toolbar stays up while the menu shows and counts down after it closed.
    if (!viewShowed)
        updateToolbarShowStatusByLocationInWindow(currentPointerLocation());
}

// A row is enabled if its object is a number and the command belonging to that share type is
// permitted now. Anything that does not convert leaves ok false and the row disabled.
bool NavToolbarController::popMenuViewItemEnabled(ZBPopMenuView *, const QVariant &representedObject, const QVariant &)
{
    bool ok = false;
    const qint64 shareType = representedObject.toLongLong(&ok);
    return ok && canDoAction(MainActionTable::mainActionTypeForShareType(shareType));
}
