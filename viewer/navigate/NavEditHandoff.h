#pragma once
// The viewer's way into edit mode: the current file's full-size image is
// rendered with its EXIF orientation and the pending turn and flips applied
// (a render-only job of the viewer's save session, with the status bubble
// up), then an independent copy is handed to edit mode and the main window
// switches to show mode 512.
#include <QImage>
#include <memory>

class NavEditTarget;
class NavigateController;

class NavEditHandoff {
public:
    explicit NavEditHandoff(NavigateController *navigate);
    ~NavEditHandoff();

    // Command 18: renders the current image and hands it to target.
    void editCurFile(NavEditTarget *target);
    // Command 18 with the rendered image: a copy goes to target, then mode 512.
    void editCurFile(const QImage &image, NavEditTarget *target);
    // Command 42: switches to edit mode.
    void switchToEdit();

private:
    NavigateController *m_navigate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
