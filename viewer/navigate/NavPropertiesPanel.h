#pragma once
// The viewer's floating properties window: made on first use through the
// panel hooks, placed at its stored origin (kept inside its screen), shown
// and hidden, and its place stored again.
#include "viewer/navigate/NavPanelHooks.h"

#include <QPointF>
#include <memory>

class MainConfig;
class QWidget;

class NavPropertiesPanel {
public:
    explicit NavPropertiesPanel(NavPanelHooks &panels) : m_panels(panels) {}

    // Makes the window once (none without a factory), then shows or hides it.
    void toggle(MainConfig *config);
    bool shown() const { return m_window && m_window->showStatus(); }
    NavPropertiesWindow *window() const { return m_window.get(); }
    // Stores the window's origin in the settings (nothing before it was made).
    void savePosition(MainConfig *config) const;

    // Moves a floating window to a stored origin, kept inside its screen's visible frame.
    static void adjustFloatingWindow(QWidget *window, const QPointF &position);

private:
    NavPanelHooks &m_panels;
    std::unique_ptr<NavPropertiesWindow> m_window;
};
