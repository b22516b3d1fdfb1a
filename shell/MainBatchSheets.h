#pragma once
// The viewer's batch sheets in the running program: the rename, resize and
// convert sheets of the batch commands.
#include "viewer/navigate/NavBatchSheets.h"

class MainBatchSheets : public NavBatchSheets {
public:
    void beginRenameSheet(QWidget *parentWindow, const QList<ZBPathString> &files,
                          std::function<void(const ZBPathRenameMap &renamed)> complete) override;
    void beginResizeOrConvertSheet(bool resize, QWidget *parentWindow, const QList<std::shared_ptr<ZBFileInfo>> &files,
                                   std::function<void()> complete) override;
};
