#pragma once
// Full screen for the viewer. The main window controller does it when it has
// a window (it keeps the frame, hides the cursor and swaps the background
// tile); otherwise the view's own top-level window goes full screen and back.
#include <functional>

class QWidget;

class NavFullScreen {
public:
    // mainToggle: toggles through the main window and returns true, or returns
    // false when there is no main window to do it.
    static void toggle(QWidget *view, const std::function<bool()> &mainToggle);
};
