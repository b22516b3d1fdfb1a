/*
 * Passes the viewer's batch commands on to the static sheet openers of the rename, resize and
 * convert controllers.
 */
#include "shell/MainBatchSheets.h"

#include "editing/batch/BatchConvertWindowController.h"
#include "editing/batch/BatchRenameWindowController.h"
#include "editing/batch/BatchResizeWindowController.h"

// The completion callback is moved into the sheet's controller and not called here.
void MainBatchSheets::beginRenameSheet(QWidget *parentWindow, const QList<ZBPathString> &files,
                                       std::function<void(const ZBPathRenameMap &renamed)> complete)
{
    BatchRenameWindowController::beginSheetOnParentWindow(parentWindow, files, std::move(complete));
}

void MainBatchSheets::beginResizeOrConvertSheet(bool resize, QWidget *parentWindow,
                                                const QList<std::shared_ptr<ZBFileInfo>> &files,
                                                std::function<void()> complete)
{
    // Only one branch runs, so the callback is moved once although both branches name it. Both
    // openers take the same arguments.
    if (resize)
        BatchResizeWindowController::beginSheetOnParentWindow(parentWindow, files, std::move(complete));
    else
        BatchConvertWindowController::beginSheetOnParentWindow(parentWindow, files, std::move(complete));
}
