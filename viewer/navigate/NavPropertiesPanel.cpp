/*
 * Makes the properties window on the first toggle and keeps it for the panel's lifetime, so later
 * toggles only flip its visibility. The stored origin is applied once, right after creation.
 * savePosition writes back the top left corner of the frame, the same corner that
 * adjustFloatingWindow moves.
 */
#include "viewer/navigate/NavPropertiesPanel.h"

#include "foundation/MainConfig.h"
#include "viewer/navigate/NavWindowPlacement.h"

#include <QScreen>
#include <QWidget>

void NavPropertiesPanel::toggle(MainConfig *config)
{
    if (!m_window && m_panels.makePropertiesWindow) {
        m_window = m_panels.makePropertiesWindow();
        const std::optional<QPointF> origin = config ? config->infoWindowOrigin() : std::nullopt;
        if (m_window && origin)
            adjustFloatingWindow(m_window->window(), *origin);
    }
    if (!m_window)
        return;
    if (m_window->showStatus())
        m_window->hide();
    else
        m_window->show();
}

void NavPropertiesPanel::savePosition(MainConfig *config) const
{
    if (!m_window || !config)
        return;
    if (QWidget *window = m_window->window())
        config->setInfoWindowOrigin(QPointF(window->frameGeometry().topLeft()));
}

void NavPropertiesPanel::adjustFloatingWindow(QWidget *window, const QPointF &position)
{
    if (!window)
        return;
    QScreen *screen = window->screen();
    const QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF();
    // The frame's size, borders and title bar included, is what has to fit, since move() places
    // the frame's corner.
    const QPointF origin = NavWindowPlacement::clampedOrigin(visible, window->frameGeometry().size(), position);
    window->move(origin.toPoint());
}
