/*
 * Runs the main window through launch, opening files, show modes, menu commands, closing and full
 * screen. Commands enter at performMenuAction and go to the NavigateController or to the
 * controller of the current mode, which a registered factory makes on first need. canDoAction
 * decides whether a command is allowed, from a snapshot of the window's state and the answer of
 * the controller concerned. Key, pointer and wheel events enter at eventFilter and are offered to
 * registered responders, keys before the menu shortcuts see them. awakeFromNib comes before
 * launch, as it makes the document controller and places the window.
 */
#include "shell/MainWndController.h"

#include <QTimer>

#include "shell/FileAssociateTipsViewController.h"
#include "shell/GuideWindowController.h"
#include "shell/OptionWindowController.h"

#include "foundation/AppServices.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBPathString.h"
#include "platform/Clock.h"
#include "platform/DesktopPicture.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/HelpPages.h"
#include "shell/HelpWindow.h"
#include "shell/MainDocumentController.h"
#include "shell/MainWindowFrame.h"
#include "shell/OpenWithMenu.h"
#include "output/SharingService.h"
#include "shell/ZBMainWndContentView.h"
#include "shell/ZBIncludeSubDirOpenPanelController.h"
#include "viewer/navigate/NavEditTarget.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/NavigateController.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QLayout>
#include <QResizeEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <utility>
#include <cstdlib>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

// Lets a QVariant carry the shared map that autoHideCursorCheck sends out and
// disableAutoHideCursor writes to.
Q_DECLARE_METATYPE(std::shared_ptr<QVariantMap>)

namespace {

QHash<ShowMode, MainWndController::ModeControllerFactory> &factories()
{
    // One table for all controllers, made at first use, so registering a factory does not depend
    // on the order of static initialisation.
    static QHash<ShowMode, MainWndController::ModeControllerFactory> f;
    return f;
}

// Modes 2 and 64 share one controller.
ShowMode controllerKey(ShowMode mode) { return mode == ShowModeStartBrowser ? ShowModeThumbnailBrowser : mode; }

const QString kMutableUserInfo = QStringLiteral("mutableUserInfo");

}

MainWndController::MainWndController(QObject *parent) : QObject(parent) {}

MainWndController::~MainWndController()
{
    // The override cursor belongs to the application, so a cursor still hidden here would stay
    // blank after this object is gone.
    showCursorAgain();
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    // Cleared only while the delegate still points here, so another controller set in the meantime
    // is kept.
    if (delegate && delegate->mainWndController() == this)
        delegate->setMainWndController(nullptr);
}

// ---------------------------------------------------------------- set-up

void MainWndController::awakeFromNib()
{
    // The window has to be set before this call: without it the frame, the palette and the event
    // filter are skipped without notice.
    m_documentController = std::make_unique<MainDocumentController>(this);
    m_showMode = ShowModeNone;
    restoreWindowFrame();
    if (m_window && !ZBBookmarkCache::checkSandBoxed()) {
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1.0f));
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
    }
    watchWindowInput();
    // The controller is the timer's context object, so the call is dropped if the controller goes
    // away within the half second.
    QTimer::singleShot(500, this, [this] { showGuideSheetIfWanted(); });
}

QRectF MainWndController::visibleScreenFrame() const
{
    // A frame set for tests wins, then the window's own screen, then the primary one. With no
    // screen at all, 1024 x 768 at the origin gives the frame arithmetic something to work on.
    if (m_testVisibleFrame)
        return *m_testVisibleFrame;
    QScreen *screen = m_window ? m_window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1024, 768);
}

void MainWndController::restoreWindowFrame()
{
    MainConfig *config = mainConfig();
    const std::optional<QRectF> stored = config ? config->mainWindowFrame() : std::nullopt;
    // The inner frame leaves room for the title bar and borders: those the
    // window manager reports, or a safe margin before it reports any.
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    // On a visible frame of 1920 x 1080 at the origin, the safe margins 8, 40, 8, 8 leave 1904 x
    // 1032 at 8, 40, and the stored frame is fitted into that.
    const QMarginsF decoration =
        MainWindowFrame::decorationOrSafeMargins(handle ? QMarginsF(handle->frameMargins()) : QMarginsF());
    const QRectF frame =
        MainWindowFrame::restoredFrame(stored, MainWindowFrame::innerVisibleFrame(visibleScreenFrame(), decoration));
    if (m_window)
        m_window->setGeometry(frame.toRect());
}

void MainWndController::fitWindowFrameToScreen()
{
    // Does its work once, so a window the user has moved since is not pulled back. Maximised and
    // full screen windows are left where they are.
    if (!m_window || m_frameFitted || !m_window->isVisible() || m_window->isMaximized() || isFullScreen())
        return;
    QWindow *handle = m_window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    if (margins.isNull())
        return;   // not decorated (yet)
    // Set only after real margins were reported, so a call that came too early can be repeated
    // with effect.
    m_frameFitted = true;
    const QRectF inner(m_window->geometry());
    const QRectF fitted = MainWindowFrame::innerFrameFittingScreen(inner, QMarginsF(margins), visibleScreenFrame());
    if (fitted != inner)
        m_window->setGeometry(fitted.toRect());
}

void MainWndController::watchWindowInput()
{
    if (!m_window)
        return;
    // Two objects are watched: the native window for keys, pointer moves and gestures, the widget
    // for the wheel. The native window can be missing before the first show and can be replaced
    // later, which is why this is called again after showing and after a flag change.
    if (QWindow *handle = m_window->windowHandle())
        handle->installEventFilter(this);
    m_window->removeEventFilter(this);
    m_window->installEventFilter(this);
}

// ---------------------------------------------------------------- show modes

void MainWndController::setModeControllerFactory(ShowMode mode, ModeControllerFactory factory)
{
    // Stored under controllerKey, so a factory given for either browser mode serves both. A later
    // registration replaces the earlier one, but controllers already made stay as they are.
    factories().insert(controllerKey(mode), std::move(factory));
}

void MainWndController::initViewController(ShowMode showMode)
{
    const ShowMode key = controllerKey(showMode);
    // Only these modes get a controller from a factory; for others, the viewer among them,
    // modeController returns null. A missing factory, or one that returns null, is not remembered,
    // so the next request tries again.
    if (key != ShowModeThumbnailBrowser && key != ShowModeFavorites && key != ShowModeCrop && key != ShowModeEdit)
        return;
    if (m_modeControllers.contains(key))
        return;
    const auto factory = factories().value(key);
    if (!factory)
        return;
    if (std::unique_ptr<MainModeController> controller = factory(this))
        m_modeControllers.insert(key, std::shared_ptr<MainModeController>(std::move(controller)));
}

MainModeController *MainWndController::modeController(ShowMode showMode)
{
    // Asking for a controller can create it. The result is null for a mode without one, so callers
    // have to test it.
    initViewController(showMode);
    return m_modeControllers.value(controllerKey(showMode)).get();
}

void MainWndController::setShowMode(ShowMode showMode)
{
    if (showMode == m_showMode)
        return;
    // The viewer is entered only if the NavigateController agrees; otherwise the start browser
    // takes its place, and the notifications below name that mode.
    if (showMode == ShowModeViewer && !(m_navigateController && m_navigateController->canSwitchToViewMode()))
        showMode = ShowModeStartBrowser;
    if (AppDelegate *delegate = AppDelegate::sharedDelegate()) {
        if (OperationQueue *queue = delegate->operationQueue())
            queue->cancelAllOperations();
    }
    // The controller is made before "willChangeMainShowMode" goes out, so observers can already
    // use it. During that notification m_showMode still holds the old mode; by
    // "didChangeMainShowMode" it holds the new one.
    initViewController(showMode);
    const ShowMode old = m_showMode;
    const QVariantMap info{{QStringLiteral("old"), old}, {QStringLiteral("new"), showMode}};
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("willChangeMainShowMode"), nullptr, info);
    m_showMode = showMode;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("didChangeMainShowMode"), nullptr, info);
}

QWidget *MainWndController::containerViewByShowMode(ShowMode showMode) const
{
    switch (showMode) {
    case ShowModeStartBrowser:
    case ShowModeFavorites:
    case ShowModeCrop:
    case ShowModeSlideshow:
    case ShowModeThumbnailBrowser:
    case ShowModeEdit:
        // Looked up by the exact mode: the two browser modes share a controller but have separate
        // entries here. A mode without a container gives null.
        return m_containers.value(showMode);
    default:
        return nullptr;
    }
}

void MainWndController::setContainerViewForShowMode(QWidget *container, ShowMode showMode)
{
    m_containers.insert(showMode, container);
}

// ---------------------------------------------------------------- launch, open, close

void MainWndController::applicationDidFinishLaunching()
{
    // From now on openFiles_2 may bring the window to the front; before this it leaves the window
    // alone.
    m_appLaunched = true;
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        // Showing the window creates its native window if there was none, and the filter has to
        // sit on that one too.
        watchWindowInput();
    }
    checkAndShowFileAssociateTips();
    // Files opened before launch ended left the mode at ShowModeNone, so this is where they first
    // reach the viewer.
    setShowMode(m_navigateController && m_navigateController->canSwitchToViewMode() ? ShowModeViewer
                                                                                   : ShowModeStartBrowser);
}

void MainWndController::applicationDidFinishLaunchingHoldingShow(
    const std::function<void(std::function<void()>)> &holdShow)
{
    m_appLaunched = true;
    // The viewer asks for the sizes the shown window needs: its widgets take
    // their shown sizes first.
    if (m_window) {
        m_window->ensurePolished();
        if (QLayout *layout = m_window->layout())
            layout->activate();
        if (QWidget *content = m_contentView) {
            // Qt holds back the resize event of a hidden widget until it is shown. Sending one by
            // hand lets the content view lay out its children now.
            QResizeEvent resize(content->size(), QSize());
            QCoreApplication::sendEvent(content, &resize);
        }
    }
    // Comes before the show, unlike in applicationDidFinishLaunching, so the viewer can prepare
    // its picture while the window is still hidden.
    setShowMode(m_navigateController && m_navigateController->canSwitchToViewMode() ? ShowModeViewer
                                                                                   : ShowModeStartBrowser);
    // The block may be run later, when the controller is already gone; the guarded pointer then
    // makes it do nothing.
    QPointer<MainWndController> self(this);
    holdShow([self] {
        if (!self)
            return;
        if (self->m_window) {
            self->m_window->show();
            self->m_window->raise();
            self->m_window->activateWindow();
            self->watchWindowInput();
        }
        self->checkAndShowFileAssociateTips();
    });
}

void MainWndController::openFiles(const QStringList &paths, bool includeSubDir)
{
    // The permission check sits here alone; openFiles_2 opens without asking.
    if (canDoAction(MainActionTypeOpen))
        openFiles_2(paths, includeSubDir);
}

void MainWndController::openFiles_2(const QStringList &paths, bool includeSubDir)
{
    if (m_window && m_appLaunched) {
        // Without an active window of this program the main window counts as not shown, even if it
        // is visible behind other programs, and is brought forward.
        const bool shown = QApplication::activeWindow() && m_window->isVisible() && !m_window->isMinimized();
        if (!shown) {
            // Back from the dock, keeping full screen or maximized as it was.
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
            m_window->show();
            m_window->raise();
            m_window->activateWindow();
        }
    }
    if (m_navigateController)
        m_navigateController->abortScrollSession();
    const QStringList resolved = resolvingSymlinks(paths);
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (!delegate)
        return;
    // If nothing supported is found, the files shown, the mode, the recent list and the Save As
    // folder all stay as they were.
    const QList<ZBPathString> files = delegate->extractSupportedFiles(resolved, includeSubDir);
    if (files.isEmpty())
        return;
    if (m_showMode == ShowModeViewer && delegate->operationQueue())
        delegate->operationQueue()->cancelAllOperations();
    if (m_navigateController) {
        m_navigateController->openFilePaths(files, resolved, includeSubDir);
        // The recent list gets the file the NavigateController made current, which need not be the
        // first path given. With no current file nothing is added.
        const std::optional<ZBPathString> &cur = m_navigateController->curFilePath();
        addFileToRecent(cur ? std::optional<QString>(cur->path()) : std::nullopt);
    }
    setSaveAsDirByOpenPaths(resolved);
    // ShowModeNone is kept on purpose of launch: applicationDidFinishLaunching chooses the first
    // mode itself.
    if (m_showMode == ShowModeOpenedFilesViewer || m_showMode == ShowModeOpenedFilesEmpty)
        setShowMode(ShowModeOpenedFilesViewer);
    else if (m_showMode != ShowModeNone)
        setShowMode(ShowModeViewer);
}

void MainWndController::setSaveAsDirByOpenPaths(const QStringList &paths)
{
    // No folder means a single path where nothing exists; the folder remembered from earlier then
    // stays.
    const std::optional<QString> dir = MainWindowFrame::saveAsDirForOpenPaths(paths);
    if (!dir)
        return;
    if (MainConfig *config = mainConfig())
        config->setLastSaveAsDirUrl(ZBPathString::fileURLWithPath(*dir));
}

void MainWndController::addFileToRecent(const std::optional<QString> &path)
{
    if (!path || path->isEmpty() || !m_documentController)
        return;
    m_documentController->noteNewRecentDocumentURL(ZBPathString::fileURLWithPath(*path));
}

bool MainWndController::doOpenFile(const QUrl &directory, bool fromSandboxAccessTips)
{
    if (!canDoAction(MainActionTypeOpen))
        return false;
    auto panel = ZBIncludeSubDirOpenPanelController::includeSubDirOpenPanelController();
    // When the access tips ask, the subfolder choice is not offered, and the value passed to
    // openFiles is false whatever the panel holds.
    const bool offerChoice = !fromSandboxAccessTips;
    // Without a folder asked for, the panel starts in the current file's folder.
    QUrl start = directory;
    if (!start.isValid() && m_navigateController && m_navigateController->curFilePath())
        start = ZBPathString::fileURLWithPath(QFileInfo(m_navigateController->curFilePath()->path()).absolutePath());
    // A result other than 1 counts as cancelled. True is returned after a choice, even if it led
    // to no file being opened.
    if (panel->runModalOpenPanelWithDirectory(start, offerChoice, offerChoice) != 1)
        return false;
    QStringList paths;
    for (const QUrl &url : panel->openFileURLs())
        paths.append(ZBPathString::pathWithFileURL(url));
    openFiles(paths, offerChoice && panel->includeSubDir());
    return true;
}

bool MainWndController::windowShouldClose()
{
    // Without a NavigateController this stays empty, and the gate then lets the window close at
    // once.
    MainWindowCloseGate::AskGate ask;
    if (NavigateController *nav = m_navigateController) {
        ask = [nav](std::function<void(int)> block) { nav->checkAndSaveCurFile(false, true, std::move(block)); };
    }
    QPointer<MainWndController> self(this);
    // The block runs only for an answer that comes later. A yes closes the window again, which the
    // gate lets through, and then carries on a waiting quit; a no drops the quit and tells whoever
    // asked for it.
    const bool mayClose = m_closeGate.windowShouldClose(ask, [self](bool allowed) {
        if (!self)
            return;
        if (!allowed) {
            self->m_quitRequested = false;
            // The callback is taken out of the member before it runs, so it runs at most once,
            // even if it asks to quit again.
            if (auto cancelled = std::exchange(self->m_quitCancelled, nullptr))
                cancelled();
            return;
        }
        if (self->m_window)
            self->m_window->close();
        // Tested again because closing the window can lead to this controller's destruction.
        if (self && self->m_quitRequested)
            self->quitApplication();
    });
    // A refusal given during the call never reaches the block above, so the waiting quit is
    // dropped here. While the gate is still asking, the request has to stay.
    if (!mayClose && !m_closeGate.isAsking()) {
        // Refused at once (a Save As offer was cancelled before it showed).
        m_quitRequested = false;
        if (auto cancelled = std::exchange(m_quitCancelled, nullptr))
            cancelled();
    }
    return mayClose;
}

void MainWndController::quitApplication(std::function<void()> whenCancelled)
{
    // An empty callback leaves one stored by an earlier request in place.
    if (whenCancelled)
        m_quitCancelled = std::move(whenCancelled);
    m_quitRequested = true;
    // The window closes first so that its frame is stored and a pending turn
    // is saved; a close still waiting on the gate quits when it ends.
    if (m_window && m_window->isVisible() && !m_window->close())
        return;
    // Reached when the window is closed or was not visible. The request is settled before
    // quitting, and the callback is dropped uncalled, since nothing was cancelled.
    m_quitRequested = false;
    m_quitCancelled = nullptr;
    if (m_quitForTesting)
        m_quitForTesting();
    else
        QApplication::quit();
}

void MainWndController::windowWillClose()
{
    if (m_navigateController)
        m_navigateController->hideLoveIntroTips(false);
    // The setShowMode call still posts both mode notifications, so observers can end these modes
    // before the window's state is saved.
    if (m_showMode == ShowModeFavorites || m_showMode == ShowModeCrop || m_showMode == ShowModeThumbnailBrowser)
        setShowMode(ShowModeViewer);
    if (m_navigateController)
        m_navigateController->savePopWindowsPostionInfo();
    MainConfig *config = mainConfig();
    if (m_navigateController)
        m_navigateController->savePopWindowsPostionInfo();
    if (m_window && config) {
        // The plain geometry would be the whole screen in full screen or maximised. The frame from
        // before, or the normal geometry, is stored instead, so the next start brings back the
        // ordinary size.
        QRect frame = m_window->geometry();
        if (isFullScreen() && m_windowFrameBeforeEnterFullScreen.isValid())
            frame = m_windowFrameBeforeEnterFullScreen;
        else if (m_window->isMaximized() || m_window->isMinimized())
            frame = m_window->normalGeometry();
        config->setMainWindowFrame(QRectF(frame));
    }
    if (config)
        config->save(true);
}

QStringList MainWndController::resolvingSymlinks(const QStringList &paths)
{
    QStringList out;
    out.reserve(paths.size());
    for (const QString &path : paths) {
        // By bytes, so that names that are not UTF-8 keep theirs.
        const QString absolute = QDir::cleanPath(ZBPathString::absolutePath(path));
        char resolved[PATH_MAX];
        // realpath succeeds only for a path that exists. Otherwise the cleaned absolute path is
        // kept, so the result has one entry for each input in the same order.
        if (::realpath(ZBPathString::fileSystemRepresentation(absolute).constData(), resolved))
            out.append(ZBPathString::stringWithFileSystemRepresentation(QByteArray(resolved)));
        else
            out.append(absolute);
    }
    return out;
}

// ---------------------------------------------------------------- commands

bool MainWndController::isWorkableWindow() const
{
    if (QApplication::activeModalWidget())
        return false;
    if (m_window) {
        // Hidden dialogs the window still owns do not count, nor do visible ones that are not
        // modal; a single visible modal one blocks the commands.
        const QList<QDialog *> dialogs = m_window->findChildren<QDialog *>();
        for (QDialog *dialog : dialogs) {
            if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
                return false;
        }
    }
    return true;
}

MainActionState MainWndController::actionState() const
{
    // Taken afresh on each call, because the active window, visibility and dialogs change without
    // this class being told.
    MainActionState s;
    s.showMode = m_showMode;
    s.appLaunched = m_appLaunched;
    s.mainWindowVisible = m_window && m_window->isVisible() && !m_window->isMinimized();
    s.workable = isWorkableWindow();
    s.fullScreen = isFullScreen();
    QWidget *key = QApplication::activeWindow();
    s.mainWindowIsKey = m_window && key == m_window;
    s.mainWindowClosable = m_window && (m_window->windowFlags() & Qt::WindowCloseButtonHint);
    s.keyWindowIsOptions = key && m_optionsWindow && key == m_optionsWindow;
    s.loveIntroTipShown = m_navigateController && m_navigateController->curLoveIntroTipsShowStatus();
    return s;
}

bool MainWndController::askController(qint64 controller, MainActionType t)
{
    // The viewer is answered by the NavigateController. Any other mode goes through
    // modeController, so the mere question can create that controller; without one the answer is
    // no.
    if (controller == ShowModeViewer)
        return m_navigateController && m_navigateController->canDoAction(t);
    MainModeController *c = modeController(controller);
    return c && c->canDoAction(t);
}

bool MainWndController::canDoAction(MainActionType type)
{
    // Refused before the validator is asked, so the item is disabled where the window flag would
    // have no effect.
    if (type == MainActionTypeWindowOnTop && !windowSystemKeepsWindowsOnTop())
        return false;
    return MainActionValidator::canDoAction(actionState(), type,
                                            [this](qint64 c, MainActionType t) { return askController(c, t); });
}

bool MainWndController::canShowActionItem(MainActionType type)
{
    return SharingService::offersActionItem(type);
}

bool MainWndController::validateMenuItem(QAction *item)
{
    if (!item)
        return false;
    const QString action = item->property("menuAction").toString();
    const MainActionItem *row = MainActionTable::itemForAction(action);
    // An action the table does not know is left untouched and reported as allowed.
    if (!row)
        return true;
    const MainActionType t = row->type;
    QString titleKey = QString::fromLatin1(row->titleKey);
    MainConfig *config = mainConfig();
    switch (t) {
    case MainActionTypeILoveIt: {
        NavFavoriteFiles *favorites = m_navigateController ? m_navigateController->favoriteFiles() : nullptr;
        const auto &cur = m_navigateController ? m_navigateController->curFilePath() : std::nullopt;
        // The remove title needs ShowModeViewer and a current file that is a favorite; all other
        // cases get the title for adding.
        const bool isFavorite = m_showMode == ShowModeViewer && favorites && cur && favorites->isFavoriteFile(*cur);
        titleKey = isFavorite ? QStringLiteral("IDS_MENU_RemoveFavorite") : QStringLiteral("IDS_MENU_ILoveit");
        break;
    }
    case MainActionTypeBatchRename:
    case MainActionTypeShareFacebook: case MainActionTypeShareTwitter: case MainActionTypeShareFlickr:
    case MainActionTypeShareEmail: case MainActionTypeShareMessage: case MainActionTypeShareAirDrop:
    case MainActionTypeShareIPhoto: case MainActionTypeShareAperture:
        item->setVisible(canShowActionItem(t));
        break;
    case MainActionTypeSetDesktop: {
        const bool show = isSupportSetDesktop();
        item->setVisible(show);
        // An action can belong to several menus and to other objects as well, so each owner is
        // tried and only menus are used. In each, a separator directly before the item is shown or
        // hidden along with it.
        const QList<QObject *> owners = item->associatedObjects();
        for (QObject *owner : owners) {
            auto *menu = qobject_cast<QMenu *>(owner);
            if (!menu)
                continue;
            const QList<QAction *> actions = menu->actions();
            const qsizetype i = actions.indexOf(item);
            if (i > 0 && actions[i - 1]->isSeparator())
                actions[i - 1]->setVisible(show);
        }
        break;
    }
    case MainActionTypePhotoBin:
        titleKey = config && config->photoBinVisible() ? QStringLiteral("IDS_MENU_HidePhotoBin")
                                                       : QStringLiteral("IDS_MENU_ShowPhotoBin");
        break;
    case MainActionTypeProperties:
        titleKey = m_navigateController && m_navigateController->curPropertiesWindowShowStatus()
                       ? QStringLiteral("IDS_MENU_HideProperties")
                       : QStringLiteral("IDS_MENU_ShowProperties");
        break;
    case MainActionTypeSortByName:
    case MainActionTypeSortByDateModified: {
        // The sort value holds its key in the low bits, 1 for name and 2 for date modified, and
        // 0x1000 for descending. 0x1002 thus ticks date modified here and descending below;
        // without a config it is name, ascending.
        const int sort = config ? config->sortByType() : 1;
        item->setCheckable(true);
        item->setChecked((sort & ~0x1000) == (t == MainActionTypeSortByName ? 1 : 2));
        break;
    }
    case MainActionTypeSortAscending:
    case MainActionTypeSortDescending: {
        const int sort = config ? config->sortByType() : 1;
        item->setCheckable(true);
        item->setChecked(bool(sort & 0x1000) == (t == MainActionTypeSortDescending));
        break;
    }
    case MainActionTypeWindowOnTop:
        item->setCheckable(true);
        item->setChecked(m_windowLevel == 3);
        break;
    case MainActionTypeRate:
        item->setVisible(false);
        break;
    default:
        break;
    }
    item->setText(Resources::string(titleKey));
    // The result also goes back to MainMenu's command, which runs the action only on true. That
    // covers a shortcut pressed while the item's shown state was out of date.
    const bool enabled = canDoAction(t);
    item->setEnabled(enabled);
    return enabled;
}

void MainWndController::validateMenu(QMenu *menu)
{
    if (!menu)
        return;
    const QList<QAction *> actions = menu->actions();
    for (QAction *a : actions) {
        // An entry with a submenu is not entered: its own aboutToShow, or validateAllMenuItems,
        // takes care of the items inside. Only the entry of the recent files submenu is checked
        // here.
        if (a->menu()) {
            if (a->property("openRecentMenu").toBool() && m_documentController)
                m_documentController->validateUserInterfaceItem(a);
            continue;
        }
        if (a->property("recentDocument").toBool()) {
            if (m_documentController)
                m_documentController->validateUserInterfaceItem(a);
            continue;
        }
        if (!a->property("menuAction").isNull())
            validateMenuItem(a);
    }
}

void MainWndController::validateAllMenuItems()
{
    if (!m_menuBar)
        return;
    // Goes through submenus as well, since a shortcut may belong to an item whose menu has never
    // been opened. The function captures itself by reference in order to recurse.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        validateMenu(menu);
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
        }
    };
    for (QAction *a : m_menuBar->actions()) {
        if (a->menu())
            walk(a->menu());
    }
}

void MainWndController::shareForType(qint64 shareType)
{
    // The viewer takes the share type as it is, while another mode's controller gets the matching
    // main action. A mode without a controller ignores the call.
    if ((m_showMode == ShowModeViewer || m_showMode == ShowModeOpenedFilesViewer) && m_navigateController)
        m_navigateController->doShareForType(shareType);
    else if (MainModeController *c = modeController(m_showMode))
        c->performMainAction(MainActionTable::mainActionTypeForShareType(shareType));
}

bool MainWndController::isSupportSetDesktop() const { return DesktopPicture::system().isAvailable(); }

void MainWndController::performMenuAction(const QString &action, QAction *sender)
{
    // The three names tested first are handled without a table row. Nothing in this function
    // checks whether the action is allowed; callers validate beforehand where that matters.
    if (action == QLatin1String("windowMiniaturizeMenuItemClicked:")) {
        windowMiniaturizeMenuItemClicked();
        return;
    }
    if (action == QLatin1String("toggleFullScreenMenuItemClicked:")) {
        // The viewer ends a running swipe first.
        if (m_showMode == ShowModeViewer && m_navigateController)
            m_navigateController->toggleFullScreen();
        else
            toggleFullScreen();
        return;
    }
    if (action == QLatin1String("aboutMenuItemClicked:")) {
        AppDelegate *delegate = AppDelegate::sharedDelegate();
        const QString name = delegate ? delegate->appName() : QStringLiteral("Vitrine");
        const QString version = delegate ? delegate->appVersion() : QString();
        QMessageBox box(QMessageBox::NoIcon, name, QString(), QMessageBox::Ok, m_window);
        // Keeps Qt from reading the name or version as rich text.
        box.setTextFormat(Qt::PlainText);
        box.setText(name + QLatin1Char(' ') + version);
        box.exec();
        return;
    }
    const MainActionItem *row = MainActionTable::itemForAction(action);
    if (!row)
        return;
    (void)sender;
    const ShowMode mode = m_showMode;
    const bool viewer = mode == ShowModeViewer || mode == ShowModeOpenedFilesViewer;
    NavigateController *nav = m_navigateController;
    // A mode outside the list below, such as the slideshow, drops the command, as does a listed
    // mode without a controller.
    auto routed = [&](MainActionType t) {
        // Modes other than the viewer take their commands through their controller.
        if (mode == ShowModeFavorites || mode == ShowModeCrop || mode == ShowModeThumbnailBrowser
            || mode == ShowModeEdit || mode == ShowModeStartBrowser) {
            if (MainModeController *c = modeController(mode))
                c->performMainAction(t);
        }
    };
    MainConfig *config = mainConfig();
    const int sort = config ? config->sortByType() : 1;
    switch (row->type) {
    case MainActionTypeOpen:
        doOpenFile(QUrl(), false);
        break;
    // Acts on the active window: the main or the options window closes, and any other one is left
    // open.
    case MainActionTypeCloseWindow: {
        QWidget *key = QApplication::activeWindow();
        if (!key)
            break;
        if (key == m_window)
            m_window->close();
        else if (m_optionsWindow && key == m_optionsWindow)
            m_optionsWindow->close();
        break;
    }
    case MainActionTypeWindowOnTop:
        windowAlwaysOnTopMenuItemClicked();
        break;
    case MainActionTypeSaveAs:
        if (viewer && nav)
            nav->saveAsCurFile();
        else
            routed(row->type);
        break;
    case MainActionTypeRevealInFinder:
        if (mode == ShowModeViewer && nav)
            nav->revealCurFileInFinder();
        else
            routed(row->type);
        break;
    case MainActionTypeCopy:
        if (viewer && nav)
            nav->copyCurFile();
        else
            routed(row->type);
        break;
    case MainActionTypeMoveToTrash:
        if (viewer && nav)
            nav->deleteCurFile();
        else
            routed(row->type);
        break;
    // The type's number less 13 is what rotateCurFile receives, so renumbering these four types
    // would change which turn or flip each command makes.
    case MainActionTypeRotateLeft:
    case MainActionTypeRotateRight:
    case MainActionTypeFlipHorizontal:
    case MainActionTypeFlipVertical:
        if (viewer && nav)
            nav->rotateCurFile(row->type - 13);
        else
            routed(row->type);
        break;
    case MainActionTypeActualSize:
        if (viewer && nav)
            nav->switchToOriginal();
        else
            routed(row->type);
        break;
    case MainActionTypeZoomToFit:
        if (viewer && nav)
            nav->switchToFitin();
        else
            routed(row->type);
        break;
    case MainActionTypeZoomIn:
    case MainActionTypeZoomOut:
        if (viewer && nav)
            nav->doZoomCurFile(row->type == MainActionTypeZoomIn);
        else
            routed(row->type);
        break;
    // Each sort command changes one half of the value and keeps the other: by name turns 0x1002
    // into 0x1001, ascending turns 0x1002 into 2, and descending turns 2 into 0x1002.
    case MainActionTypeSortByName:
        if (nav)
            nav->sortFiles(SortType((sort & 0x1000) | 1));
        break;
    case MainActionTypeSortByDateModified:
        if (nav)
            nav->sortFiles(SortType((sort & 0x1000) | 2));
        break;
    case MainActionTypeSortAscending:
        if (nav)
            nav->sortFiles(SortType(sort & ~0x1000));
        break;
    case MainActionTypeSortDescending:
        if (nav)
            nav->sortFiles(SortType(sort | 0x1000));
        break;
    // Apart from the viewer, only the favorites and the thumbnail browser can start a slideshow;
    // other modes ignore the command.
    case MainActionTypeSlideshow:
        if (mode == ShowModeViewer && nav)
            nav->playSlideshow();
        else if (mode == ShowModeFavorites || mode == ShowModeThumbnailBrowser)
            routed(row->type);
        break;
    case MainActionTypeCrop:
        if (viewer && nav)
            nav->cropCurFile();
        else
            routed(row->type);
        break;
    case MainActionTypeILoveIt:
        if (viewer && nav)
            nav->favorCurFile();
        else
            routed(row->type);
        break;
    case MainActionTypePhotoBin:
        if (nav)
            nav->switchPhotoBin();
        break;
    case MainActionTypeMyFavorites:
        if (viewer && nav)
            nav->switchToMyFavorites();
        break;
    case MainActionTypeBatchRename:
    case MainActionTypeBatchResize:
    case MainActionTypeBatchConvert:
        if (viewer && nav) {
            if (row->type == MainActionTypeBatchRename)
                nav->doBatchRename();
            else
                nav->doBatchResizeOrConvert(row->type == MainActionTypeBatchResize);
        } else {
            routed(row->type);
        }
        break;
    case MainActionTypePrevious:
    case MainActionTypeNext:
        if (nav)
            nav->doNavCurFileToNext(row->type == MainActionTypeNext);
        break;
    case MainActionTypePageUp:
    case MainActionTypePageDown:
        if (nav)
            nav->doNavCurFileByPageUp(row->type == MainActionTypePageUp);
        break;
    case MainActionTypeFirstImage:
    case MainActionTypeLastImage:
        if (nav)
            nav->doNavCurFileToFirst(row->type == MainActionTypeFirstImage);
        break;
    case MainActionTypeShareFacebook: case MainActionTypeShareTwitter: case MainActionTypeShareFlickr:
    case MainActionTypeShareEmail: case MainActionTypeShareMessage: case MainActionTypeShareAirDrop:
    case MainActionTypeShareIPhoto: case MainActionTypeShareAperture:
        shareForType(MainActionTable::shareTypeForMainActionType(row->type));
        break;
    case MainActionTypeProperties:
        if (nav)
            nav->switchPropertiesWindow();
        break;
    case MainActionTypePrint:
        if (viewer && nav)
            nav->printCurFile();
        else
            routed(row->type);
        break;
    case MainActionTypeSetDesktop:
        if (viewer && nav)
            nav->setCurFileToDesktop();
        break;
    // The page number is the distance from the online help action, which is page 0, so the order
    // of these types has to match the order of HelpPages::Page.
    case MainActionTypeOnlineHelp:
    case MainActionTypeFAQ:
    case MainActionTypeSupport: {
        // The program's own help page, in the browser, else in our own help window.
        HelpWindow::openPage(HelpPages::Page(row->type - MainActionTypeOnlineHelp), m_window);
        break;
    }
    case MainActionTypeRate:
        break;   // the item is hidden; there is no store page on this desktop
    case MainActionTypeEditCurFile:
        // The cast gives null if there is no edit controller or it is not a NavEditTarget, and
        // that null is passed on to editCurFile.
        if (viewer && nav)
            nav->editCurFile(dynamic_cast<NavEditTarget *>(editViewController()));
        break;
    case MainActionTypeSwitchToEdit:
        if (viewer && nav)
            nav->switchToEdit();
        break;
    // Types without a case of their own go to the current mode's controller; in the viewer they do
    // nothing.
    default:
        if (!viewer)
            routed(row->type);
        break;
    }
}

// ---------------------------------------------------------------- viewer context menu

bool MainWndController::isOpenWithMenuItem(QAction *item)
{
    // An action without a submenu fails the cast and gives false. The static casts in the next two
    // methods rely on this test.
    return item && qobject_cast<OpenWithMenu *>(item->menu());
}

bool MainWndController::popUpContextMenuWithEvent(const QPoint &globalPos, QWidget *view)
{
    (void)view;
    // False means the menu was not shown: another mode is active, no menu was set, or a modal
    // dialog is open.
    if (m_showMode != ShowModeViewer || !m_rightPopMenu || !isWorkableWindow())
        return false;
    // The favorites' intro tip and a swipe block the menu.
    if (m_navigateController
        && (m_navigateController->curLoveIntroTipsShowStatus() || m_navigateController->gestureScrollSessionRunning()))
        return false;
    for (QAction *item : m_rightPopMenu->actions()) {
        if (!isOpenWithMenuItem(item))
            continue;
        // Set by hand, because validateMenu passes over entries that have a submenu.
        item->setText(Resources::string(QStringLiteral("IDS_MENU_OpenWith")));
        item->setVisible(static_cast<OpenWithMenu *>(item->menu())->isSupported());
    }
    validateMenu(m_rightPopMenu);
    m_rightPopMenu->popup(globalPos);
    return true;
}

void MainWndController::menuWillHighlightItem(QMenu *menu, QAction *item)
{
    if (!menu || menu != m_rightPopMenu || !isOpenWithMenuItem(item))
        return;
    // Without a current file the path stays empty, and the Open With list is built from that.
    std::optional<QString> path;
    if (m_navigateController && m_navigateController->curFilePath())
        path = m_navigateController->curFilePath()->path();
    static_cast<OpenWithMenu *>(item->menu())->buildMenuItemsByFile(path);
}

// ---------------------------------------------------------------- equivalent responders

void MainWndController::registEquivalentResponder(ZBEquivalentResponder *responder, bool regist)
{
    if (!responder)
        return;
    // The pointers are not owned, so a responder has to unregister before it is destroyed. They
    // are asked in the order of registration, and registering twice keeps the first place.
    if (regist) {
        if (!m_equivalentResponders.contains(responder))
            m_equivalentResponders.append(responder);
    } else {
        m_equivalentResponders.removeAll(responder);
    }
}

bool MainWndController::doEquivalentResponder(const std::function<bool(ZBEquivalentResponder *)> &query)
{
    // A snapshot: a responder may register or unregister others while it runs.
    const QList<ZBEquivalentResponder *> responders = m_equivalentResponders;
    // The first responder that returns true ends the round, so those registered earlier have
    // precedence.
    for (ZBEquivalentResponder *r : responders) {
        if (!m_equivalentResponders.contains(r))
            continue;   // removed (perhaps destroyed) while an earlier one handled the event
        if (query(r))
            return true;
    }
    return false;
}

bool MainWndController::offerEventToEquivalentResponders(const Event &event)
{
    // True means the event is used up and the filter stops it; false lets it go on its normal way.
    // Event types without a case are not offered at all.
    switch (event.type()) {
    case Event::KeyDown:
        return doEquivalentResponder([&](ZBEquivalentResponder *r) { return r->performKeyDownEquivalent(event); });
    case Event::KeyUp:
        return doEquivalentResponder([&](ZBEquivalentResponder *r) { return r->performKeyUpEquivalent(event); });
    case Event::MouseMoved:
        // Dropped entirely while the viewer shows its favorite intro tip.
        if (m_navigateController && m_navigateController->curLoveIntroTipsShowStatus())
            return true;
        return doEquivalentResponder([&](ZBEquivalentResponder *r) { return r->performMouseMovedEquivalent(event); });
    case Event::ScrollWheel:
        return doEquivalentResponder([&](ZBEquivalentResponder *r) { return r->performScrollWheelEquivalent(event); });
    case Event::Magnify:
        return doEquivalentResponder([&](ZBEquivalentResponder *r) { return r->performMagnifyEquivalent(event); });
    default:
        return false;
    }
}

bool MainWndController::eventFilter(QObject *watched, QEvent *event)
{
    // Fetched for each event, because a flag change can replace the native window; events from one
    // that is no longer current are then ignored.
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (watched == m_window && event->type() == QEvent::Wheel) {
        // Wheel events reach the window widget only after the view under the
        // pointer (the image view first) let them pass.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const Event e = Event::fromQtEvent(event, handle);
        if (e.isValid() && offerEventToEquivalentResponders(e)) {
            wheel->accept();
            return true;
        }
        return false;
    }
    if (!handle || watched != handle)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The key-down is offered here, before menu shortcuts are matched: a
        // responder that takes it keeps the shortcut from firing.
        auto *k = static_cast<QKeyEvent *>(event);
        const Event e = Event::fromQtEvent(event, handle);
        const bool swallowed = e.isValid() && offerEventToEquivalentResponders(e);
        // Qt sends this event ahead of the key press for the same key. The verdict is remembered
        // so that responders are not offered the key a second time at KeyPress.
        m_keyVerdict = KeyVerdict::of(k, swallowed);
        if (swallowed) {
            event->accept();
            return true;
        }
        // Qt matches shortcuts next and leaves out disabled actions, so the enabled states have to
        // be brought up to date first.
        validateAllMenuItems();
        return false;
    }
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        const KeyVerdict v = m_keyVerdict;
        // A verdict counts for one press only. A press that does not match it, for instance one
        // without a ShortcutOverride before it, is offered to the responders below.
        m_keyVerdict.valid = false;
        bool swallowed = false;
        if (v.samePress(KeyVerdict::of(k))) {
            swallowed = v.swallowed;
        } else {
            const Event e = Event::fromQtEvent(event, handle);
            swallowed = e.isValid() && offerEventToEquivalentResponders(e);
        }
        if (swallowed)
            return true;
        // Esc leaves full screen when nothing else took it.
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && isFullScreen()) {
            toggleFullScreen();
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        // The idle time starts again and the cursor returns before the responders are asked, so
        // both happen even when one of them takes the move.
        m_lastMouseMoveTime = Clock::current().now();
        showCursorAgain();
        [[fallthrough]];
    case QEvent::KeyRelease:
    case QEvent::NativeGesture: {
        const Event e = Event::fromQtEvent(event, handle);
        return e.isValid() && offerEventToEquivalentResponders(e);
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- full screen, level, cursor

bool MainWndController::isFullScreen() const
{
    return m_window && (m_window->windowState() & Qt::WindowFullScreen);
}

void MainWndController::toggleFullScreen()
{
    if (!m_window)
        return;
    if (!isFullScreen()) {
        // Comes before showFullScreen, while the geometry is still that of the ordinary window.
        windowWillEnterFullScreen();
        m_window->showFullScreen();
    } else {
        // m_fullScreenEntered is still true while showNormal changes the state. This flag keeps
        // windowStateDidChange from running the exit steps a second time.
        m_togglingFullScreen = true;
        windowWillExitFullScreen();
        m_window->showNormal();
        if (m_windowFrameBeforeEnterFullScreen.isValid())
            m_window->setGeometry(m_windowFrameBeforeEnterFullScreen);
        windowDidExitFullScreen();
        m_togglingFullScreen = false;
    }
}

void MainWndController::windowWillEnterFullScreen()
{
    // Set first, so the state change that follows does not make windowStateDidChange enter full
    // screen again.
    m_fullScreenEntered = true;
    // When the window manager started it, the window is already full screen and its geometry is
    // the screen's; the normal geometry then gives the frame to return to.
    if (m_window)
        m_windowFrameBeforeEnterFullScreen = isFullScreen() ? m_window->normalGeometry() : m_window->geometry();
    setMenuBarHiddenForFullScreen(true);
    if (auto *content = qobject_cast<ZBMainWndContentView *>(m_contentView.data()))
        content->willEnterFullScreen();
    // Remembered before the level drops to 0, so a window kept on top goes from 3 to 0 and gets 3
    // back in windowDidExitFullScreen.
    m_windowLevelBeforeEnterFullScreen = m_windowLevel;
    if (m_windowLevel != 0)
        setWindowLevel(0);
    if (!m_cursorAutoHideTimer)
        m_cursorAutoHideTimer = std::make_unique<ZBBlockRepeatTimer>();
    m_cursorAutoHideTimer->start(1.0, nullptr, [this](bool *) { autoHideCursorCheck(); }, nullptr);
}

void MainWndController::windowWillExitFullScreen()
{
    if (m_cursorAutoHideTimer)
        m_cursorAutoHideTimer->stop();
    showCursorAgain();
    setMenuBarHiddenForFullScreen(false);
    if (auto *content = qobject_cast<ZBMainWndContentView *>(m_contentView.data()))
        content->willExitFullScreen();
}

void MainWndController::windowDidExitFullScreen()
{
    m_fullScreenEntered = false;
    // A remembered level of 0 needs no step, as entering full screen already left the window
    // there.
    if (m_windowLevelBeforeEnterFullScreen != 0)
        setWindowLevel(m_windowLevelBeforeEnterFullScreen);
}

bool MainWndController::windowSystemKeepsWindowsOnTop()
{
    // Wayland leaves the stacking of windows to the compositor alone.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void MainWndController::setMenuBarHiddenForFullScreen(bool hidden)
{
    if (!m_menuBar)
        return;
    // Done before the bar is hidden. The actions stay with the window afterwards, and the check
    // for ones already added keeps a second full screen from adding them twice.
    if (hidden && m_window) {
        // The window holds the menu commands too, so that their shortcuts
        // keep working while the menu bar is hidden.
        std::function<void(QMenu *)> adopt = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (a->menu())
                    adopt(a->menu());
                else if (!a->isSeparator() && !a->shortcut().isEmpty() && !m_window->actions().contains(a))
                    m_window->addAction(a);
            }
        };
        for (QAction *a : m_menuBar->actions()) {
            if (a->menu())
                adopt(a->menu());
        }
    }
    m_menuBar->setHidden(hidden);
}

void MainWndController::windowStateDidChange(Qt::WindowStates oldState)
{
    if (!m_window)
        return;
    // The two full screen flags tell a change made by toggleFullScreen, whose steps are already
    // under way, from one that came from outside.
    const Qt::WindowStates now = m_window->windowState();
    // Full screen started or ended by the window manager takes the same steps
    // as the command.
    if ((now & Qt::WindowFullScreen) && !m_fullScreenEntered) {
        windowWillEnterFullScreen();
    } else if (!(now & Qt::WindowFullScreen) && m_fullScreenEntered && !m_togglingFullScreen) {
        windowWillExitFullScreen();
        windowDidExitFullScreen();
    }
    // m_miniaturized is already set when the minimise command was used, so its steps do not run
    // twice.
    if ((now & Qt::WindowMinimized) && !(oldState & Qt::WindowMinimized) && !m_miniaturized)
        windowWillMiniaturize();
    else if ((oldState & Qt::WindowMinimized) && !(now & Qt::WindowMinimized))
        windowDidDeminiaturize();
}

void MainWndController::setWindowLevel(int level)
{
    if (level == m_windowLevel)
        return;
    // The level is recorded even without a window or while it is minimised; only the native flag
    // is left unchanged in those cases.
    m_windowLevel = level;
    if (!m_window || m_window->isMinimized())
        return;
    const bool onTop = level == 3;
    // Stops here if the flag already fits, which spares the window being hidden and shown again.
    if (bool(m_window->windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window flag hides a Qt window that is showing, so a visible one has to be shown
    // again.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        m_window->show();
    watchWindowInput();   // the native window may have been made anew
}

void MainWndController::windowAlwaysOnTopMenuItemClicked() { setWindowLevel(m_windowLevel == 0 ? 3 : 0); }

void MainWndController::windowMiniaturizeMenuItemClicked()
{
    if (!m_window)
        return;
    // Called before showMinimized, which sets m_miniaturized in time. A second run from
    // windowStateDidChange would remember level 0 in place of 3, and the window would come back
    // without its on-top level.
    windowWillMiniaturize();
    m_window->showMinimized();
}

void MainWndController::windowWillMiniaturize()
{
    m_miniaturized = true;
    m_windowLevelBeforeMiniaturize = m_windowLevel;
    // A window in the task bar is on no level; the native flag stays, so
    // that the window is not brought back by re-creating it.
    if (m_windowLevel == 3)
        m_windowLevel = 0;
}

void MainWndController::windowDidDeminiaturize()
{
    m_miniaturized = false;
    // For a window that was on top this sets the level back to 3. Its native flag was never
    // cleared, so setWindowLevel ends at its flag check.
    if (m_windowLevel != m_windowLevelBeforeMiniaturize)
        setWindowLevel(m_windowLevelBeforeMiniaturize);
}

double MainWndController::secondsSinceLastMouseMove() const
{
    // When set, this source replaces the clock, and pointer moves no longer affect the idle time.
    if (m_idleTimeSource)
        return m_idleTimeSource();
    return Clock::current().now() - m_lastMouseMoveTime;
}

void MainWndController::autoHideCursorCheck()
{
    const bool buttonsDown = m_mouseButtonsDownSource ? m_mouseButtonsDownSource()
                                                      : QGuiApplication::mouseButtons() != Qt::NoButton;
    // The idle time has to be more than 3.0; exactly 3.0 still keeps the cursor. A held mouse
    // button, or a mode other than viewer and slideshow, keeps it as well.
    if (!(secondsSinceLastMouseMove() > 3.0) || buttonsDown
        || (m_showMode != ShowModeViewer && m_showMode != ShowModeSlideshow))
        return;
    // Observers receive the shared pointer and so write into this very map. It is read right after
    // the post, so an objection has to be entered while the notification is being delivered.
    auto dictionary = std::make_shared<QVariantMap>();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("QueryAutoHideCursor"), this,
                                                         {{kMutableUserInfo, QVariant::fromValue(dictionary)}});
    if (dictionary->value(QStringLiteral("DisableAutoHideCursor")).toBool())
        return;
    // Qt stacks override cursors, so one is pushed only if none of ours is in place, and a single
    // restore undoes it. "didAutoHideCursor" goes out at each check that gets this far, even with
    // the cursor already hidden.
    if (!m_cursorHidden) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        m_cursorHidden = true;
    }
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("didAutoHideCursor"), this);
}

void MainWndController::showCursorAgain()
{
    // Guards the restore: without a cursor pushed here it would take away an override set by
    // someone else.
    if (!m_cursorHidden)
        return;
    m_cursorHidden = false;
    QGuiApplication::restoreOverrideCursor();
}

void MainWndController::disableAutoHideCursor(const Notification &queryNotification)
{
    // A notification without the map gives a null pointer here and is ignored.
    const auto dictionary = queryNotification.userInfo.value(kMutableUserInfo).value<std::shared_ptr<QVariantMap>>();
    if (dictionary)
        dictionary->insert(QStringLiteral("DisableAutoHideCursor"), true);
}
