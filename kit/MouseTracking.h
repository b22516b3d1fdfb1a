#pragma once
// When the kit's rollover views react to the pointer coming in.
#include <QGuiApplication>
#include <QWidget>

// While the application is active when activeInActiveApp, else while the
// view's window is the active window.
inline bool mouseTrackingActive(const QWidget *view, bool activeInActiveApp)
{
    if (activeInActiveApp)
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    return view->window() && view->window()->isActiveWindow();
}
