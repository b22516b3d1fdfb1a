#pragma once
// The windows around the viewer that come with their own parts: the
// navigator panel, the properties window, the toolbar's favorite intro tip
// and the favorite fly animation. Each hook starts with the answer the viewer
// expects while that part is missing (nothing shown, nothing running); the
// part replaces the hook when it is in place.
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <memory>

// The properties window as the viewer drives it.
class NavPropertiesWindow {
public:
    virtual ~NavPropertiesWindow() = default;
    virtual QWidget *window() const = 0;
    virtual bool showStatus() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

struct NavPanelHooks {
    // The navigator: shown (bound to the viewer's view) while the image is larger than the view.
    std::function<void(bool show)> showNavigationWindow = [](bool) {};
    // Makes the properties window on first use; none while that window is missing.
    std::function<std::unique_ptr<NavPropertiesWindow>()> makePropertiesWindow;
    // The toolbar's one-time favorite intro tip.
    std::function<void(bool animated)> hideLoveIntroTips = [](bool) {};
    std::function<bool()> curLoveIntroTipsShowStatus = [] { return false; };
    // The information line's side margins (kept clear of the favorites bin).
    std::function<void(double left, double right)> setFileInfoMargins = [](double, double) {};
    // Dragging the file out of the view (a press on an image that cannot pan); YES when a drag started.
    std::function<bool(QMouseEvent *event)> beginDraggingSession = [](QMouseEvent *) { return false; };
    // Stops the fly-to-favorites animation of the current file.
    std::function<void()> stopFavorFileAnimationTimer = [] {};
};
