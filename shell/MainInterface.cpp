/*
 * Builds the main window, connects its controllers, views, menus and toolbar, and starts the
 * program. The constructor creates the parts, gives the controllers their views and a container
 * for each show mode, and calls each awakeFromNib once the setters before it have run. The
 * destructor takes the parts down in an order that follows the pointers between them. launch and
 * launchWithPicture both hand over the files before the launch is finished, but the second holds
 * back the window's first showing until LaunchPictureWait releases it.
 */
#include "shell/MainInterface.h"

#include "browser/favorites/FavoriteViewController.h"
#include "browser/thumbnails/ThumbnailViewController.h"
#include "editing/crop/CropViewController.h"
#include "editing/edit/EditViewController.h"
#include "kit/ZBNineSliceImageView.h"
#include "foundation/MainConfig.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchPictureWait.h"
#include "shell/MainBatchSheets.h"
#include "shell/MainMenu.h"
#include "shell/MainWndController.h"
#include "output/SharingService.h"
#include "shell/PropertiesWindowController.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"
#include "viewer/navigate/NavViewerOverlays.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/navigate/NavigateView.h"
#include "viewer/navigate/ZBOpenGLViewNavAdapter.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/toolbar/NavViewerToolbar.h"

#include <QApplication>
#include <QMenuBar>

MainInterface::MainInterface()
{
    // A delegate that already exists is used and not owned; otherwise this object makes and owns
    // one. The pointer is used below without a null test, so constructing an AppDelegate has to
    // make it the shared one.
    if (!AppDelegate::sharedDelegate())
        m_ownDelegate = std::make_unique<AppDelegate>();
    m_delegate = AppDelegate::sharedDelegate();

    m_controller = std::make_unique<MainWndController>();
    m_navigate = std::make_unique<NavigateController>();
    m_batchSheets = std::make_unique<MainBatchSheets>();
    m_navigate->setBatchSheets(m_batchSheets.get());
    m_window = std::make_unique<ZBMainWindow>();
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setMainWndController(m_controller.get());
    m_window->awakeFromNib();
    m_window->setWindowTitle(m_delegate->appName());
    // Dialogs (the Open panel, alerts, About) take the main window's dark look.
    QApplication::setPalette(m_window->palette());

    m_contentView = new ZBMainWndContentView(m_window.get());
    m_contentView->setMainWndController(m_controller.get());
    m_window->setCentralWidget(m_contentView);

    // The image view reads the keep-zoom setting each time another file is shown.
    ZBOpenGLView::setKeepZoomScaleProvider([] {
        // The provider is set for the class, not for one view, so it looks the delegate up at each
        // call instead of capturing this object. Without a delegate or a configuration the answer
        // is no.
        AppDelegate *app = AppDelegate::sharedDelegate();
        return app && app->mainConfig() && app->mainConfig()->keepZoomScale();
    });
    m_glView = new ZBOpenGLView(m_contentView);
    m_glView->setProperty("fillsContentView", true);
    // The image holds the keyboard focus, first in the window's Tab order,
    // so that the window's activation never hands it to a toolbar button.
    m_glView->setFocusPolicy(Qt::StrongFocus);
    m_glView->setOpaqueFrame(true);
    m_adapter = std::make_unique<ZBOpenGLViewNavAdapter>(m_glView);
    // Over the image view: the container of a swipe's two images, and the navigator.
    m_swipeContainer = new QWidget(m_contentView);
    m_swipeContainer->setObjectName(QStringLiteral("viewNavFavContainer"));
    m_swipeContainer->setProperty("fillsContentView", true);
    // The container lies over the image view and would otherwise take the mouse events meant for
    // it while shown.
    m_swipeContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_swipeContainer->hide();
    m_navigateView = new NavigateView(m_contentView);

    ZBNineSliceImageView *background = m_contentView->nineSliceImageViewBkgrd();
    // The thumbnail browser is the view of modes 2 (start screen) and 64.
    MainWndController::setModeControllerFactory(ShowModeThumbnailBrowser, &ThumbnailViewController::create);

    m_controller->setWindow(m_window.get());
    m_controller->setContentView(m_contentView);
    m_controller->setNavigateController(m_navigate.get());
    // These four modes share the background view as their container, while slideshow and favorites
    // get the content view itself.
    for (ShowMode mode : {ShowModeStartBrowser, ShowModeCrop, ShowModeThumbnailBrowser, ShowModeEdit})
        m_controller->setContainerViewForShowMode(background, mode);
    m_controller->setContainerViewForShowMode(m_contentView, ShowModeSlideshow);
    m_controller->setContainerViewForShowMode(m_contentView, ShowModeFavorites);
    m_delegate->setMainWndController(m_controller.get());

    m_window->setMenuBar(MainMenu::buildMenuBar(m_controller.get(), m_window.get()));
    MainMenu::buildViewerContextMenu(m_controller.get(), m_window.get());
    m_contentView->awakeFromNib();
    // Order matters from here on: the navigate view gets its controller and image view before its
    // awakeFromNib, and the navigator gets the adapter, the swipe container and the navigate view
    // before its own.
    m_navigate->setOpenGLView(m_adapter.get());
    m_navigate->setViewNavFavContainer(m_swipeContainer);
    m_navigateView->setNavigateController(m_navigate.get());
    m_navigateView->bindOpenGLView(m_glView);
    m_navigateView->awakeFromNib();
    m_navigate->setNavigateView(m_navigateView);
    m_navigate->awakeFromNib();
    NavigateController *navigate = m_navigate.get();
    // The window is made when the hook is called, not now. The hook captures the navigator as a
    // raw pointer, which must still be valid at that time.
    m_navigate->panelHooks().makePropertiesWindow = [navigate] {
        return std::make_unique<PropertiesWindowController>(navigate);
    };
    m_overlays = new NavViewerOverlays(m_contentView);
    m_overlays->install(m_navigate.get());
    m_controller->awakeFromNib();

    // The favorites follow file changes from the start; the toolbar hosts the photo bin.
    MainWndController::setModeControllerFactory(ShowModeFavorites, &FavoriteViewController::create);
    MainWndController::setModeControllerFactory(ShowModeCrop, &CropViewController::create);
    MainWndController::setModeControllerFactory(ShowModeEdit, &EditViewController::create);
    // The result is dropped: the call is there to bring the favorites controller into being at
    // start-up, so its factory has to be registered first.
    m_controller->favoriteViewController();
    m_toolbar = std::make_unique<NavViewerToolbar>(m_navigate.get(), m_contentView, m_glView);
}

MainInterface::~MainInterface()
{
    m_controller->showCursorAgain();
    // The toolbar goes first because it was given the navigator and two of the window's views.
    // Deleting the window deletes its child views, and the navigator goes before the adapter it
    // was given as its image view.
    m_toolbar.reset();
    m_window.reset();
    m_navigate.reset();
    m_adapter.reset();
    // The delegate may outlive this object, so its pointer is cleared before the controller is
    // destroyed. If another controller has been set since, that one is left in place.
    if (m_delegate && m_delegate->mainWndController() == m_controller.get())
        m_delegate->setMainWndController(nullptr);
    m_controller.reset();
}

void MainInterface::launch(const QStringList &files)
{
    // Files are handed over before the launch is reported as finished; with none, the delegate
    // gets only the second call.
    if (!files.isEmpty())
        m_delegate->applicationOpenFiles(files);
    m_delegate->applicationDidFinishLaunching();
}

void MainInterface::launchWithPicture(const QStringList &files)
{
    if (!files.isEmpty())
        m_delegate->applicationOpenFiles(files);
    SharingService::removeStaleCopies();
    NavigateController *navigate = m_navigate.get();
    ZBOpenGLView *view = m_glView;
    // This calls the main controller directly, not the delegate as launch does, since the
    // controller hands out the showing of the window as a callback. LaunchPictureWait runs that
    // callback at once if there is nothing to wait for, else when the picture is in or
    // kLaunchPictureBound has passed.
    m_controller->applicationDidFinishLaunchingHoldingShow([navigate, view](std::function<void()> show) {
        LaunchPictureWait::run(navigate, view, kLaunchPictureBound, std::move(show));
    });
}
