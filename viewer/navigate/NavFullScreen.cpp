/*
 * Toggles full screen through mainToggle first; if that is empty or returns false, flips the
 * view's own window, if any.
 */
#include "viewer/navigate/NavFullScreen.h"

#include <QWidget>

void NavFullScreen::toggle(QWidget *view, const std::function<bool()> &mainToggle)
{
    if (mainToggle && mainToggle())
        return;
    QWidget *window = view ? view->window() : nullptr;
    if (!window)
        return;
    if (window->isFullScreen())
        window->showNormal();
    else
        window->showFullScreen();
}
