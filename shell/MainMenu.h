#pragma once
// The menu bar of the main window: File, Edit, Share, View, Go, Window and
// Help, every command item carrying its menu action. Each menu is validated
// by the main window controller when it is about to show.
class MainWndController;
class QMenu;
class QMenuBar;
class QWidget;

namespace MainMenu {
QMenuBar *buildMenuBar(MainWndController *controller, QWidget *parent);
// The viewer's context menu: Open With first, then the viewer's commands;
// validated each time it pops up, the Open With list made on highlight.
QMenu *buildViewerContextMenu(MainWndController *controller, QWidget *parent);
}
