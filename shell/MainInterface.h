#pragma once
// The main interface: the application delegate, the main window with its
// content view, the viewer's OpenGL view and controller, the main window
// controller and the menu bar, connected as the application runs them.
#include <QStringList>
#include <memory>

class AppDelegate;
class MainBatchSheets;
class MainWndController;
class NavigateController;
class NavViewerToolbar;
class NavViewerOverlays;
class NavigateView;
class QWidget;
class ZBMainWindow;
class ZBMainWndContentView;
class ZBOpenGLView;
class ZBOpenGLViewNavAdapter;

class MainInterface {
public:
    MainInterface();
    ~MainInterface();
    MainInterface(const MainInterface &) = delete;
    MainInterface &operator=(const MainInterface &) = delete;

    // Files handed over at start go to the delegate before launch ends.
    void launch(const QStringList &files);
    // The program's own start: as launch, but with a file to open the window
    // first shows once the view holds its picture (LaunchPictureWait), at
    // most kLaunchPictureBound seconds later.
    void launchWithPicture(const QStringList &files);
    static constexpr double kLaunchPictureBound = 0.2;

    AppDelegate *delegate() const { return m_delegate; }
    MainWndController *mainWndController() const { return m_controller.get(); }
    NavigateController *navigateController() const { return m_navigate.get(); }
    ZBMainWindow *window() const { return m_window.get(); }
    ZBMainWndContentView *contentView() const { return m_contentView; }
    ZBOpenGLView *openGLView() const { return m_glView; }
    NavViewerToolbar *viewerToolbar() const { return m_toolbar.get(); }
    NavViewerOverlays *overlays() const { return m_overlays; }
    NavigateView *navigateView() const { return m_navigateView; }
    QWidget *swipeContainer() const { return m_swipeContainer; }

private:
    std::unique_ptr<AppDelegate> m_ownDelegate;
    AppDelegate *m_delegate = nullptr;
    std::unique_ptr<MainBatchSheets> m_batchSheets;
    std::unique_ptr<MainWndController> m_controller;
    std::unique_ptr<NavigateController> m_navigate;
    std::unique_ptr<ZBOpenGLViewNavAdapter> m_adapter;
    std::unique_ptr<ZBMainWindow> m_window;
    ZBMainWndContentView *m_contentView = nullptr;
    ZBOpenGLView *m_glView = nullptr;
    NavViewerOverlays *m_overlays = nullptr;
    NavigateView *m_navigateView = nullptr;
    QWidget *m_swipeContainer = nullptr;
    std::unique_ptr<NavViewerToolbar> m_toolbar;
};
