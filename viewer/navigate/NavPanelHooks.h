#pragma once
// The windows around the viewer that come with their own parts: the
// properties window, the toolbar's favorite intro tip and the information
// line's margins. Each hook starts with the answer the viewer
// expects while that part is missing (nothing shown, nothing running); the
// part replaces the hook when it is in place.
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
    // Makes the properties window on first use; none while that window is missing.
    std::function<std::unique_ptr<NavPropertiesWindow>()> makePropertiesWindow;
    // The toolbar's one-time favorite intro tip.
    std::function<void(bool animated)> hideLoveIntroTips = [](bool) {};
    std::function<bool()> curLoveIntroTipsShowStatus = [] { return false; };
    // The information line's side margins (kept clear of the favorites bin).
    std::function<void(double left, double right)> setFileInfoMargins = [](double, double) {};
};
