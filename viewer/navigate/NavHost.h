#pragma once
// What the viewer, the browser and the editing modes ask of the main window
// that hosts them: the show mode, the views of the modes, the equivalent
// responders, full screen, the menu commands and the Open panel. The shell's
// main window controller implements it and installs itself as the host.
#include "kit/MainModeController.h"
#include "kit/MainActionType.h"
#include "kit/ZBEquivalentResponder.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

class NavigateController;
class QAction;
class QWidget;

// One bit per mode.
using ShowMode = qint64;
enum : ShowMode {
    ShowModeNone = 0,
    ShowModeStartBrowser = 2,
    ShowModeViewer = 4,
    ShowModeFavorites = 8,
    ShowModeCrop = 16,
    ShowModeSlideshow = 32,
    ShowModeThumbnailBrowser = 64,
    ShowModeOpenedFilesViewer = 128,
    ShowModeOpenedFilesEmpty = 256,
    ShowModeEdit = 512,
};

class NavHost {
public:
    virtual ~NavHost() = default;

    // The host of the running window, or null (tests that drive a controller alone).
    static NavHost *installed();
    static void install(NavHost *host);

    virtual ShowMode showMode() const = 0;
    virtual void setShowMode(ShowMode showMode) = 0;
    virtual NavigateController *navigateController() const = 0;
    virtual QWidget *getCurWindow() const = 0;
    virtual QWidget *contentView() const = 0;
    // The container of a mode's view; null for modes without one.
    virtual QWidget *containerViewByShowMode(ShowMode showMode) const = 0;
    virtual MainModeController *favoriteViewController() = 0;

    // YES appends the responder unless it is listed; NO removes it.
    virtual void registEquivalentResponder(ZBEquivalentResponder *responder, bool regist) = 0;

    virtual bool isFullScreen() const = 0;
    virtual void toggleFullScreen() = 0;

    virtual bool isWorkableWindow() const = 0;
    virtual bool canDoAction(MainActionType type) = 0;
    // The command of a menu item's action ("openMenuItemClicked:" ...).
    virtual void performMenuAction(const QString &action, QAction *sender = nullptr) = 0;

    virtual void openFiles_2(const QStringList &paths, bool includeSubDir) = 0;
    // Runs the Open panel and opens what was chosen; true when the user confirmed.
    virtual bool doOpenFile(const QUrl &directory, bool fromSandboxAccessTips) = 0;
};
