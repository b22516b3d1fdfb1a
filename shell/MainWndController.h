#pragma once
// The hub of the main window: the show mode with its notifications, the
// controllers of the modes, the open path every way of opening files ends in,
// the window frame, the ordered list of equivalent responders that see the
// window's input first, full screen, window level and cursor hiding, and the
// validation and dispatch of the menu commands.
#include "kit/MainActionType.h"
#include "kit/MainModeController.h"
#include "shell/MainActionValidator.h"
#include "platform/KeyVerdict.h"
#include "shell/MainWindowCloseGate.h"
#include "kit/ZBEquivalentResponder.h"
#include "viewer/navigate/NavHost.h"

#include <QHash>
#include <QList>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class NavigateController;
class MainDocumentController;
class ZBBlockRepeatTimer;
class QAction;
class QMenu;
struct Notification;

class FileAssociateTipsViewController;
class GuideWindowController;
class OptionWindowController;
class MainWndController : public QObject, public NavHost {
    Q_OBJECT
public:
    explicit MainWndController(QObject *parent = nullptr);
    ~MainWndController() override;

    // ---- Set-up
    // The window and its views; any may be null (tests drive the controller alone).
    void setWindow(QWidget *window) { m_window = window; }
    QWidget *getCurWindow() const override { return m_window; }
    // Makes the document controller, sets the mode to 0 without notification,
    // places the window, titles the menus and starts watching the window's input.
    void awakeFromNib();
    void restoreWindowFrame();
    // Once the window manager has decorated the window: the whole window,
    // title bar included, is moved and shrunk into the visible frame.
    void fitWindowFrameToScreen();
    // The visible frame of the window's screen (tests may set one).
    QRectF visibleScreenFrame() const;
    void setVisibleScreenFrameForTesting(const std::optional<QRectF> &frame) { m_testVisibleFrame = frame; }

    ShowMode showMode() const override { return m_showMode; }
    // Nothing when the mode is current; 4 becomes 2 when the viewer has no
    // file; otherwise cancels the shared queue, makes the mode's controller,
    // posts "willChangeMainShowMode", stores the mode and posts
    // "didChangeMainShowMode" ({"old", "new"}).
    void setShowMode(ShowMode showMode) override;

    NavigateController *navigateController() const override { return m_navigateController; }
    void setNavigateController(NavigateController *controller) { m_navigateController = controller; }

    QWidget *contentView() const override { return m_contentView; }
    void setContentView(QWidget *view) { m_contentView = view; }

    // The container of a mode's view; null for 0, 4, 128, 256 and unknown modes.
    QWidget *containerViewByShowMode(ShowMode showMode) const override;
    void setContainerViewForShowMode(QWidget *container, ShowMode showMode);

    // ---- Mode controllers (made on first use, kept for the life of the window)
    using ModeControllerFactory = std::function<std::unique_ptr<MainModeController>(NavHost *)>;
    // How the controller of mode 2 and 64, 8, 16 or 512 is made; without a
    // factory the mode has no controller and its commands are disabled.
    static void setModeControllerFactory(ShowMode mode, ModeControllerFactory factory);
    void initViewController(ShowMode showMode);
    MainModeController *modeController(ShowMode showMode);
    MainModeController *favoriteViewController() override { return modeController(ShowModeFavorites); }
    MainModeController *cropViewController() { return modeController(ShowModeCrop); }
    MainModeController *thumbnailViewController() { return modeController(ShowModeThumbnailBrowser); }
    MainModeController *editViewController() { return modeController(ShowModeEdit); }

    // ---- Launch, opening and closing
    bool appLaunched() const { return m_appLaunched; }
    void applicationDidFinishLaunching();
    // As applicationDidFinishLaunching, but the viewer starts on the opened
    // files while the window is still hidden; `holdShow` is given the step
    // that shows the window and runs it when it chooses.
    void applicationDidFinishLaunchingHoldingShow(const std::function<void(std::function<void()>)> &holdShow);
    void openFiles(const QStringList &paths, bool includeSubDir);
    void openFiles_2(const QStringList &paths, bool includeSubDir) override;
    void setSaveAsDirByOpenPaths(const QStringList &paths);
    void addFileToRecent(const std::optional<QString> &path);
    MainDocumentController *documentController() const { return m_documentController.get(); }
    // Runs the Open panel and opens what was chosen; true when the user confirmed.
    bool doOpenFile(const QUrl &directory, bool fromSandboxAccessTips) override;
    // Closing passes the viewer's unsaved-turn gate (see MainWindowCloseGate):
    // false while the gate runs; the window is closed again once it allows.
    bool windowShouldClose();
    // Quit, closing the window, and the termination signals: the window
    // closes through the gate, then the application quits. whenCancelled
    // runs when the gate keeps the program open.
    void quitApplication(std::function<void()> whenCancelled = {});
    // What quits the application (QApplication::quit unless a test replaces it).
    void setQuitForTesting(std::function<void()> quit) { m_quitForTesting = std::move(quit); }
    // The closing steps: back to the viewer from favorites, crop and thumbnails,
    // the windowed frame stored, the settings written.
    void windowWillClose();
    static QStringList resolvingSymlinks(const QStringList &paths);

    // ---- Commands
    bool canDoAction(MainActionType type) override;
    static bool canShowActionItem(MainActionType type);
    bool isWorkableWindow() const override;
    // Whether this desktop takes a desktop picture from us.
    bool isSupportSetDesktop() const;
    // Validates one menu item (title, check mark, hidden state) and answers its enabled state.
    bool validateMenuItem(QAction *item);
    void validateMenu(QMenu *menu);
    // Validates every item of the menu bar (before a shortcut is matched).
    void validateAllMenuItems();
    // The command of a menu item's action ("openMenuItemClicked:" ...).
    void performMenuAction(const QString &action, QAction *sender = nullptr) override;
    void shareForType(qint64 shareType);
    QMenuBar *menuBar() const { return m_menuBar; }
    void setMenuBar(QMenuBar *menuBar) { m_menuBar = menuBar; }
    // ---- Viewer context menu (rightPopMenu) with its Open With submenu
    QMenu *rightPopMenu() const { return m_rightPopMenu; }
    void setRightPopMenu(QMenu *menu) { m_rightPopMenu = menu; }
    // Pops the menu up at a screen point over the view in the viewer; false
    // when the mode or the window does not allow it.
    bool popUpContextMenuWithEvent(const QPoint &globalPos, QWidget *view);
    static bool isOpenWithMenuItem(QAction *item);
    // Highlighting the Open With item lists the applications for the current file.
    void menuWillHighlightItem(QMenu *menu, QAction *item);
    // The options window once it exists (close command).
    void setOptionsWindow(QWidget *window) { m_optionsWindow = window; }
    // The preferences window (made on first use): tab 0 keeps its page;
    // associateAllFileTypes checks every association row.
    void showOptionWindowWithTabType(qint64 tabType, bool associateAllFileTypes);
    OptionWindowController *optionWindowController();
    // At the end of launching: the default-viewer offer, until answered once,
    // outside the sandbox and only where the desktop knows this program.
    void checkAndShowFileAssociateTips();
    FileAssociateTipsViewController *fileAssociateTipsViewController() const { return m_fileAssociateTips.get(); }
    // The guide sheet, half a second after set-up, while "NSGuide" says so.
    void showGuideSheetIfWanted();
    GuideWindowController *guideWindowController() const { return m_guide.get(); }

    // ---- Equivalent responders
    // YES appends the responder unless it is listed; NO removes it.
    void registEquivalentResponder(ZBEquivalentResponder *responder, bool regist) override;
    const QList<ZBEquivalentResponder *> &equivalentResponders() const { return m_equivalentResponders; }
    bool doEquivalentResponder(const std::function<bool(ZBEquivalentResponder *)> &query);
    // Offers a key-down, key-up, mouse-moved, scroll-wheel or magnify event to
    // the responders in order; true when one consumed it.
    bool offerEventToEquivalentResponders(const Event &event);

    // ---- Full screen, window level, cursor
    bool isFullScreen() const override;
    void toggleFullScreen() override;
    void windowWillEnterFullScreen();
    void windowWillExitFullScreen();
    void windowDidExitFullScreen();
    // The main window's state changed (by a command or by the window manager).
    void windowStateDidChange(Qt::WindowStates oldState);
    // Whether the window system keeps a window above the others (the on-top command).
    static bool windowSystemKeepsWindowsOnTop();
    // 0 normal, 3 on top.
    int windowLevel() const { return m_windowLevel; }
    void setWindowLevel(int level);
    void windowAlwaysOnTopMenuItemClicked();
    void windowMiniaturizeMenuItemClicked();
    void windowWillMiniaturize();
    void windowDidDeminiaturize();
    ZBBlockRepeatTimer *cursorAutoHideTimer() const { return m_cursorAutoHideTimer.get(); }
    // One tick of the auto-hide check.
    void autoHideCursorCheck();
    bool cursorHidden() const { return m_cursorHidden; }
    void showCursorAgain();
    // Seconds since the last mouse move, and whether a mouse button is down
    // (the window's own record unless a test replaces them).
    void setIdleTimeSource(std::function<double()> source) { m_idleTimeSource = std::move(source); }
    void setMouseButtonsDownSource(std::function<bool()> source) { m_mouseButtonsDownSource = std::move(source); }
    double secondsSinceLastMouseMove() const;
    // An observer of "QueryAutoHideCursor" calls this to keep the cursor for this tick.
    static void disableAutoHideCursor(const Notification &queryNotification);

    // Watches the main window's input at its QWindow (call again after the native window was recreated).
    void watchWindowInput();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainActionState actionState() const;
    bool askController(qint64 controller, MainActionType type);
    void setMenuBarHiddenForFullScreen(bool hidden);

    QPointer<QWidget> m_window;
    ShowMode m_showMode = ShowModeNone;
    NavigateController *m_navigateController = nullptr;
    QPointer<QWidget> m_contentView;
    QHash<ShowMode, QPointer<QWidget>> m_containers;
    QList<ZBEquivalentResponder *> m_equivalentResponders;
    QHash<ShowMode, std::shared_ptr<MainModeController>> m_modeControllers;
    std::unique_ptr<MainDocumentController> m_documentController;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QMenu> m_rightPopMenu;
    QPointer<QWidget> m_optionsWindow;
    std::unique_ptr<OptionWindowController> m_optionWindowController;
    std::unique_ptr<FileAssociateTipsViewController> m_fileAssociateTips;
    std::unique_ptr<GuideWindowController> m_guide;
    int m_guideAttempts = 0;
    bool m_appLaunched = false;
    std::optional<QRectF> m_testVisibleFrame;
    MainWindowCloseGate m_closeGate;
    bool m_quitRequested = false;
    std::function<void()> m_quitCancelled;
    std::function<void()> m_quitForTesting;

    QRect m_windowFrameBeforeEnterFullScreen;
    int m_windowLevelBeforeEnterFullScreen = 0;
    int m_windowLevelBeforeMiniaturize = 0;
    int m_windowLevel = 0;
    bool m_fullScreenEntered = false;
    bool m_togglingFullScreen = false;
    bool m_miniaturized = false;
    bool m_frameFitted = false;
    std::unique_ptr<ZBBlockRepeatTimer> m_cursorAutoHideTimer;
    bool m_cursorHidden = false;
    double m_lastMouseMoveTime = 0;
    std::function<double()> m_idleTimeSource;
    std::function<bool()> m_mouseButtonsDownSource;

    // The verdict given at the ShortcutOverride of the key press under way.
    KeyVerdict m_keyVerdict;
};
