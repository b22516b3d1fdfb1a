/*
 * Turns window events into calls on the controller and sets the dark palette. Closing asks the
 * controller first and tells it only once the close is certain, while state changes, moves and
 * shows are passed on as they happen. The controller is held by a QPointer that is null until set
 * and again once the controller is gone, so each handler tests it and otherwise behaves like a
 * plain window.
 */
#include "shell/ZBMainWindow.h"

#include "shell/MainWndController.h"

#include <QCloseEvent>
#include <QPalette>
#include <QWindowStateChangeEvent>

ZBMainWindow::ZBMainWindow(QWidget *parent) : QMainWindow(parent) {}

void ZBMainWindow::awakeFromNib()
{
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(34, 34, 34));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(28, 28, 28));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(52, 52, 52));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    dark.setColor(QPalette::ToolTipBase, QColor(52, 52, 52));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    dark.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    dark.setColor(QPalette::BrightText, QColor(255, 255, 255));
    dark.setColor(QPalette::Highlight, QColor(58, 110, 180));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    dark.setColor(QPalette::Link, QColor(120, 170, 240));
    // Setting a colour without a group writes it to the disabled group too, so these overrides
    // must come after the general colours above or they would be lost.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    // Disabled text is drawn flat: the style's etched copy in the light
    // colour would double every disabled menu item on the dark background.
    dark.setColor(QPalette::Disabled, QPalette::Light, QColor(0, 0, 0, 0));
    dark.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0, 0, 0, 0));
    setPalette(dark);
}

void ZBMainWindow::fullscreenButtonClicked()
{
    if (m_controller)
        m_controller->toggleFullScreen();
}

void ZBMainWindow::closeEvent(QCloseEvent *event)
{
    // A refusal leaves the window open and skips windowWillClose, so that call is reached only by
    // a close that goes through.
    if (m_controller && !m_controller->windowShouldClose()) {
        event->ignore();
        return;
    }
    if (m_controller)
        m_controller->windowWillClose();
    event->accept();
}

void ZBMainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && m_controller) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Only the old state is passed; the window itself already holds the new one.
        m_controller->windowStateDidChange(change->oldState());
    }
    QMainWindow::changeEvent(event);
}

bool ZBMainWindow::event(QEvent *event)
{
    // The base class handles the event first, so the controller sees the window after the move or
    // show has been processed.
    const bool handled = QMainWindow::event(event);
    if ((event->type() == QEvent::Move || event->type() == QEvent::Show) && m_controller)
        m_controller->fitWindowFrameToScreen();
    // WinIdChange means the native window was replaced, so anything tied to the old one has to be
    // set up again.
    if ((event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) && m_controller)
        m_controller->watchWindowInput();
    return handled;
}
