#pragma once
// The menu bar of the main window: File, Edit, Share, View, Go, Window and
// Help, every command item carrying its menu action. Each menu is validated
// by the main window controller when it is about to show.
class MainWndController;
class QMenuBar;
class QWidget;

namespace MainMenu {
QMenuBar *buildMenuBar(MainWndController *controller, QWidget *parent);
}
