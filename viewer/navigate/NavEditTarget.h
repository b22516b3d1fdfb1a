#pragma once
// What the viewer asks of edit mode: taking the image to edit. Edit mode's
// controller implements it; the viewer reaches it through the main window
// controller's edit controller.
#include <QImage>

class NavEditTarget {
public:
    virtual ~NavEditTarget() = default;
    // The image to edit, already turned as the viewer shows it.
    virtual void setEditImage(const QImage &image) = 0;
};
