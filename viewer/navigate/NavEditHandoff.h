#pragma once
// The viewer's way into edit mode: the current file's full-size image is
// rendered with its EXIF orientation and the pending turn and flips applied
// (on a queue of its own, with the status bubble up), then an independent
// copy is handed to edit mode and the main window switches to show mode 512.
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBNavFileInfo.h"
#include "platform/OperationQueue.h"

#include <QImage>
#include <memory>

class NavEditTarget;
class NavigateController;
class Operation;

class NavEditHandoff {
public:
    explicit NavEditHandoff(NavigateController *navigate);
    ~NavEditHandoff();   // waits for a render under way

    // Command 18: renders the current image and hands it to target.
    void editCurFile(NavEditTarget *target);
    // Command 18 with the rendered image: a copy goes to target, then mode 512.
    void editCurFile(const QImage &image, NavEditTarget *target);
    // Command 42: switches to edit mode.
    void switchToEdit();

    // The full-size image of the file turned as the viewer shows it; null
    // when it cannot be decoded or the operation was cancelled.
    static QImage renderForEdit(const ZBNavFileInfoPtr &file, const ZBImageRotateAngle &pendingTurn,
                                const Operation *operation);

private:
    NavigateController *m_navigate;
    OperationQueue m_queue{1};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
