#pragma once
// The windows around the viewer that come with their own parts: the
// properties window, the toolbar's favorite intro tip and the information
// line's margins. The window that builds the viewer installs each one; until
// then a hook gives the answer of a viewer without that window (nothing
// shown, nothing running).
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
    // Makes the properties window on first use; none until one is installed.
    std::function<std::unique_ptr<NavPropertiesWindow>()> makePropertiesWindow;
    // The toolbar's one-time favorite intro tip.
    std::function<void(bool animated)> hideLoveIntroTips = [](bool) {};
    std::function<bool()> curLoveIntroTipsShowStatus = [] { return false; };
    // The information line's side margins (kept clear of the favorites bin).
    std::function<void(double left, double right)> setFileInfoMargins = [](double, double) {};
};
