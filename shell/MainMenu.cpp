/*
 * Builds the menu bar and the viewer's context menu and ties both to one MainWndController. Items
 * made by command keep an action name in their "menuAction" property; the controller reads that
 * name to set title, state and visibility, and again to run the item. Menus of the bar are
 * validated when they are about to show, while the recent files submenu is filled anew at that
 * moment. Each builder ends by handing its menu to the controller, which walks the bar on key
 * presses and pops up the context menu itself.
 */
#include "shell/MainMenu.h"
#include "foundation/ZBPathString.h"

#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainDocumentController.h"
#include "shell/MainWndController.h"
#include "shell/OpenWithMenu.h"
#include "output/PrintView.h"
#include "output/SharingService.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

namespace {

// Menu texts show an "&" as it stands.
using Resources::labelText;

// The title with an Alt mnemonic on its first letter no other title of the bar uses.
QString titleWithMnemonic(QMenuBar *bar, const QString &title)
{
    // Collects, in lower case, the mnemonic letters already taken on the bar, so the earlier menus
    // must be on it when the next title is made. With "&File" there, "Format" becomes "F&ormat".
    QString used;
    for (QAction *a : bar->actions()) {
        const QString t = a->text();
        for (qsizetype i = 0; i + 1 < t.size(); ++i) {
            if (t.at(i) == QLatin1Char('&') && t.at(i + 1) != QLatin1Char('&'))
                used.append(t.at(i + 1).toLower());
            // Steps over the character after an ampersand, so the second half of an escaped "&&"
            // is not read as the start of a mnemonic.
            if (t.at(i) == QLatin1Char('&'))
                ++i;
        }
    }
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        if (c == QLatin1Char('&')) {
            ++i;   // an escaped "&&"
            continue;
        }
        if (c.isLetterOrNumber() && !used.contains(c.toLower()))
            return title.left(i) + QLatin1Char('&') + title.mid(i);
    }
    // With no free letter or digit the title goes out without a mnemonic instead of sharing one
    // with another menu.
    return title;
}

// Finds the title in MainActionTable by the action name; a name without a row leaves the text
// empty. The controller is the connection's context object, so the connection ends with it. The
// item is returned for callers that change it further.
QAction *command(MainWndController *c, QMenu *menu, const char *action, const QList<QKeySequence> &shortcuts = {})
{
    auto *item = menu->addAction(QString());
    item->setProperty("menuAction", QString::fromLatin1(action));
    if (const MainActionItem *row = MainActionTable::itemForAction(QString::fromLatin1(action)))
        item->setText(labelText(row->titleKey));
    // The first key is the one the menu shows; the others are its usual alternatives.
    if (!shortcuts.isEmpty())
        item->setShortcuts(shortcuts);
    QObject::connect(item, &QAction::triggered, c, [c, item] {
        // A shortcut may fire without the menu showing: validate first.
        if (c->validateMenuItem(item))
            c->performMenuAction(item->property("menuAction").toString(), item);
    });
    return item;
}

QMenu *menuTitled(QMenuBar *bar, MainWndController *c, const char *key)
{
    QMenu *menu = bar->addMenu(titleWithMnemonic(bar, labelText(key)));
    // Runs before the menu is drawn, so titles, ticks and enabled states fit the moment of
    // opening.
    QObject::connect(menu, &QMenu::aboutToShow, c, [c, menu] { c->validateMenu(menu); });
    return menu;
}

void fillRecentMenu(MainWndController *c, QMenu *recent)
{
    // Deletes the actions of the last opening together with their connections, so entries do not
    // pile up. Without a document controller the submenu then stays empty.
    recent->clear();
    MainDocumentController *documents = c->documentController();
    if (!documents)
        return;
    for (const QUrl &url : documents->recentDocumentURLs()) {
        const QString path = ZBPathString::pathWithFileURL(url);
        QAction *item = recent->addAction(Resources::literalLabel(QFileInfo(path).fileName()));
        item->setToolTip(path);
        // Sends validateMenu to the document controller for this item, which has no "menuAction".
        // Since validateMenu does not enter submenus, the item is also validated here as it is
        // made.
        item->setProperty("recentDocument", true);
        item->setData(path);
        documents->validateUserInterfaceItem(item);
        // Keeps its own copy of the path, as the loop variable is gone by the time of the click.
        // The delegate is looked up only then; without one the click does nothing.
        QObject::connect(item, &QAction::triggered, c, [path] {
            if (AppDelegate *delegate = AppDelegate::sharedDelegate())
                delegate->applicationOpenFiles({path});
        });
    }
    recent->addSeparator();
    // Getting the key itself back counts as a missing string, and "Clear Menu" takes its place.
    QAction *clear = recent->addAction(labelText("IDS_MENU_ClearRecent") == QLatin1String("IDS_MENU_ClearRecent")
                                           ? QStringLiteral("Clear Menu")
                                           : labelText("IDS_MENU_ClearRecent"));
    clear->setProperty("recentDocument", true);
    documents->validateUserInterfaceItem(clear);
    QObject::connect(clear, &QAction::triggered, c, [documents] { documents->clearRecentDocuments(); });
}

}

namespace MainMenu {

QMenuBar *buildMenuBar(MainWndController *c, QWidget *parent)
{
    // The order of the menuTitled calls below fixes the order on the bar and also which menu gets
    // first choice of a mnemonic. The controller is used unchecked and must exist; the parent may
    // be null, which leaves out the F10 action.
    auto *bar = new QMenuBar(parent);
    const QString appName = AppDelegate::sharedDelegate() ? AppDelegate::sharedDelegate()->appName()
                                                          : QStringLiteral("Vitrine");

    QMenu *file = menuTitled(bar, c, "IDS_MENU_File");
    command(c, file, "openMenuItemClicked:", {QKeySequence::Open});
    QMenu *recent = file->addMenu(labelText("IDS_MENU_OpenRecent"));
    // Marks the submenu's own entry for validateMenu, which passes it to the document controller
    // and skips entries of other submenus.
    recent->menuAction()->setProperty("openRecentMenu", true);
    QObject::connect(recent, &QMenu::aboutToShow, c, [c, recent] { fillRecentMenu(c, recent); });
    file->addSeparator();
    command(c, file, "closeWindowMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_W)});
    command(c, file, "saveAsMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    command(c, file, "revealInFinderMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    file->addSeparator();
    QMenu *batch = file->addMenu(labelText("IDS_MENU_Batch"));
    // A submenu needs this connection of its own, because validating the File menu does not reach
    // the items inside it.
    QObject::connect(batch, &QMenu::aboutToShow, c, [c, batch] { c->validateMenu(batch); });
    command(c, batch, "batchRenameMenuItemClicked:");
    command(c, batch, "batchResizeMenuItemClicked:");
    command(c, batch, "batchConvertMenuItemClicked:");
    file->addSeparator();
    command(c, file, "setDesktopMenuItemClicked:");
    file->addSeparator();
    QAction *pageSetup = file->addAction(labelText("IDS_MENU_PageSetup"));
    // The property lets validateMenu find the item, while the click goes straight to PrintView and
    // not through performMenuAction.
    pageSetup->setProperty("menuAction", QStringLiteral("pageSetupMenuItemClicked:"));
    QObject::connect(pageSetup, &QAction::triggered, c, [c] { PrintView::runPageSetupDialog(c->getCurWindow()); });
    command(c, file, "printMenuItemClicked:", {QKeySequence::Print});
    file->addSeparator();
    // Without a "menuAction" validateMenu passes over this item, so it stays enabled whatever the
    // mode. The same holds for the preferences and about items.
    QAction *quit = file->addAction(labelText("IDS_MENU_QuitFmt").arg(appName));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, c, [c] { c->quitApplication(); });

    QMenu *edit = menuTitled(bar, c, "IDS_MENU_Edit");
    command(c, edit, "copy:", {QKeySequence::Copy});
    command(c, edit, "selectAll:", {QKeySequence::SelectAll});
    edit->addSeparator();
    // A key without a modifier, like the paging keys of the Go menu. The controller's eventFilter
    // offers the press to its registered responders first, and one that takes it keeps this
    // command from running.
    command(c, edit, "moveToTrashMenuItemClicked:", {QKeySequence(Qt::Key_Delete)});
    edit->addSeparator();
    command(c, edit, "rotateLeftMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_L)});
    command(c, edit, "rotateRightMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_R)});
    command(c, edit, "flipHorizontalMenuItemClicked:");
    command(c, edit, "flipVerticalMenuItemClicked:");
    command(c, edit, "cropMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_K)});
    edit->addSeparator();
    command(c, edit, "iloveitMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_D)});
    command(c, edit, "removeFilesFromMyFavoritesMenuItemClicked:");
    command(c, edit, "myFavoritesMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    edit->addSeparator();
    QAction *preferences = edit->addAction(labelText("IDS_MENU_Preferences"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    QObject::connect(preferences, &QAction::triggered, c, [c] { c->showOptionWindowWithTabType(0, false); });

    QMenu *share = menuTitled(bar, c, "IDS_MENU_Share");
    for (const char *action : {"shareToFaceBookMenuItemClicked:", "shareToTwitterMenuItemClicked:",
                               "shareToFlickrMenuItemClicked:", "shareToEmailMenuItemClicked:",
                               "shareToMessageMenuItemClicked:", "shareToAirDropMenuItemClicked:",
                               "shareToIPhotoMenuItemClicked:", "shareToApertureMenuItemClicked:"})
        command(c, share, action);
    // Without any share target on this desktop there is no Share menu to open;
    // the menu follows the targets as they come and go.
    const QPointer<QMenu> guardedShare(share);
    // An item shows if the table knows its action and canShowActionItem allows it; one shown item
    // is enough to keep Share on the bar. The guarded pointer is needed because the sharing
    // service holds on to this function and may call it after the menu is gone.
    auto followTargets = [guardedShare] {
        if (!guardedShare)
            return;
        bool any = false;
        for (QAction *a : guardedShare->actions()) {
            const MainActionItem *row = MainActionTable::itemForAction(a->property("menuAction").toString());
            a->setVisible(row && MainWndController::canShowActionItem(row->type));
            any = any || a->isVisible();
        }
        guardedShare->menuAction()->setVisible(any);
    };
    // The first call sets the starting state; later ones come from the service when its targets
    // change.
    followTargets();
    SharingService::defaultSharingService().setAvailabilityChanged(followTargets);

    QMenu *view = menuTitled(bar, c, "IDS_MENU_View");
    command(c, view, "actualSizeMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    command(c, view, "fitinMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_9)});
    // Plus sits on different keys: the equals key of the main row, the shifted character and the
    // keypad. Each needs its own sequence.
    command(c, view, "zoomInMenuItemClicked:",
            {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
             QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))});
    command(c, view, "zoomOutMenuItemClicked:",
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))});
    view->addSeparator();
    QMenu *sort = view->addMenu(labelText("IDS_MENU_SortBy"));
    QObject::connect(sort, &QMenu::aboutToShow, c, [c, sort] { c->validateMenu(sort); });
    command(c, sort, "sortByNameMenuItemClicked:");
    command(c, sort, "sortByDateModifiedMenuItemClicked:");
    sort->addSeparator();
    command(c, sort, "sortByAscendingMenuItemClicked:");
    command(c, sort, "sortByDescendingMenuItemClicked:");
    view->addSeparator();
    command(c, view, "photoBinMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_B)});
    command(c, view, "propertiesMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::Key_I)});
    command(c, view, "slideshowMenuItemClicked:", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), QKeySequence(Qt::Key_F5)});
    view->addSeparator();
    QAction *fullScreen = view->addAction(labelText("IDS_MENU_FullScreen"));
    // performMenuAction handles this name before it looks at the table, so the click skips the
    // validation that command does on each trigger.
    fullScreen->setProperty("menuAction", QStringLiteral("toggleFullScreenMenuItemClicked:"));
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    QObject::connect(fullScreen, &QAction::triggered, c,
                     [c] { c->performMenuAction(QStringLiteral("toggleFullScreenMenuItemClicked:")); });

    QMenu *go = menuTitled(bar, c, "IDS_MENU_Go");
    command(c, go, "previousMenuItemClicked:");
    command(c, go, "nextMenuItemClicked:");
    command(c, go, "pageUpMenuItemClicked:", {QKeySequence(Qt::Key_PageUp)});
    command(c, go, "pageDownMenuItemClicked:", {QKeySequence(Qt::Key_PageDown)});
    command(c, go, "firstImageMenuItemClicked:", {QKeySequence(Qt::Key_Home)});
    command(c, go, "lastImageMenuItemClicked:", {QKeySequence(Qt::Key_End)});

    QMenu *window = menuTitled(bar, c, "IDS_MENU_Window");
    QAction *minimize = window->addAction(labelText("IDS_MENU_Minimize"));
    minimize->setProperty("menuAction", QStringLiteral("windowMiniaturizeMenuItemClicked:"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QObject::connect(minimize, &QAction::triggered, c, [c] { c->windowMiniaturizeMenuItemClicked(); });
    QAction *zoom = window->addAction(labelText("IDS_MENU_Zoom"));
    zoom->setProperty("menuAction", QStringLiteral("zoomWindowMenuItemClicked:"));
    // Left alone in full screen, since either call below would end that state.
    QObject::connect(zoom, &QAction::triggered, c, [c] {
        // Maximised and back, as the title bar's button does.
        if (QWidget *w = c->getCurWindow(); w && !w->isFullScreen()) {
            if (w->isMaximized())
                w->showNormal();
            else
                w->showMaximized();
        }
    });
    command(c, window, "windowAlwaysOnTopMenuItemClicked:");
    window->addSeparator();
    QAction *front = window->addAction(labelText("IDS_MENU_BringAlltoFront"));
    front->setProperty("menuAction", QStringLiteral("arrangeInFrontMenuItemClicked:"));
    QObject::connect(front, &QAction::triggered, c, [c] {
        // Every visible window of the program, the main window last so that it ends on top.
        QWidget *main = c->getCurWindow();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != main && w->isVisible() && !w->isMinimized() && w->isWindow() && !qobject_cast<QMenu *>(w))
                w->raise();
        // A minimised main window is restored first, as raising alone would not bring it back.
        if (main) {
            if (main->isMinimized())
                main->showNormal();
            main->raise();
            main->activateWindow();
        }
    });

    QMenu *help = menuTitled(bar, c, "IDS_MENU_Help");
    command(c, help, "onlineHelpMenuItemClicked:");
    command(c, help, "FAQMenuItemClicked:");
    command(c, help, "cssMenuItemClicked:");
    // It stays hidden: validateMenuItem hides this action again at each validation, and
    // performMenuAction does nothing for it.
    command(c, help, "rateMenuItemClicked:")->setVisible(false);
    help->addSeparator();
    QAction *about = help->addAction(labelText("IDS_MENU_AboutFmt").arg(appName));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, c, [c] { c->performMenuAction(QStringLiteral("aboutMenuItemClicked:")); });

    // F10 opens the first menu, as on the rest of the desktop.
    if (parent) {
        // Belongs to the parent and not to a menu. The connection hangs on the bar and ends with
        // it; while full screen hides the bar, F10 does nothing.
        auto *openMenuBar = new QAction(parent);
        openMenuBar->setObjectName(QStringLiteral("openMenuBarAction"));
        openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
        parent->addAction(openMenuBar);
        QObject::connect(openMenuBar, &QAction::triggered, bar, [bar] {
            if (!bar->isVisible())
                return;
            // Takes the first entry that is visible and enabled, so a hidden menu is passed over;
            // making it the active action opens its menu.
            for (QAction *a : bar->actions()) {
                if (a->isVisible() && a->isEnabled()) {
                    bar->setActiveAction(a);
                    return;
                }
            }
        });
    }
    // Until this call validateAllMenuItems and setMenuBarHiddenForFullScreen find no bar and
    // return at once.
    c->setMenuBar(bar);
    return bar;
}

QMenu *buildViewerContextMenu(MainWndController *c, QWidget *parent)
{
    // These commands get no shortcuts, because the bar's items have them and Qt runs neither of
    // two active actions that share a key. Nothing is connected to aboutToShow either:
    // popUpContextMenuWithEvent validates the menu just before it pops up.
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rightPopMenu"));
    auto *openWith = new OpenWithMenu(menu);
    openWith->awakeFromNib();
    QAction *openWithItem = menu->addMenu(openWith);
    openWithItem->setText(labelText("IDS_MENU_OpenWith"));
    // Fires for whichever item is highlighted; menuWillHighlightItem picks out Open With and fills
    // its list, so the list is not made while that entry is never reached.
    QObject::connect(menu, &QMenu::hovered, c, [c, menu](QAction *item) { c->menuWillHighlightItem(menu, item); });
    menu->addSeparator();
    command(c, menu, "revealInFinderMenuItemClicked:");
    command(c, menu, "copy:");
    command(c, menu, "moveToTrashMenuItemClicked:");
    menu->addSeparator();
    command(c, menu, "rotateLeftMenuItemClicked:");
    command(c, menu, "rotateRightMenuItemClicked:");
    menu->addSeparator();
    command(c, menu, "setDesktopMenuItemClicked:");
    command(c, menu, "printMenuItemClicked:");
    menu->addSeparator();
    command(c, menu, "iloveitMenuItemClicked:");
    command(c, menu, "slideshowMenuItemClicked:");
    command(c, menu, "propertiesMenuItemClicked:");
    c->setRightPopMenu(menu);
    return menu;
}

}
