#pragma once
// Where the viewer hands files to the batch sheets: the rename sheet, and the
// resize or convert sheet, each on the given parent window. The shell
// installs the real sheets on the viewer controller; without them the batch
// commands show nothing.
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBPathString.h"
#include "foundation/ZBRenameMap.h"

#include <QList>
#include <functional>
#include <memory>

class QWidget;

class NavBatchSheets {
public:
    virtual ~NavBatchSheets() = default;
    // `complete` receives what was renamed (empty when nothing was).
    virtual void beginRenameSheet(QWidget *parentWindow, const QList<ZBPathString> &files,
                                  std::function<void(const ZBPathRenameMap &renamed)> complete) = 0;
    virtual void beginResizeOrConvertSheet(bool resize, QWidget *parentWindow,
                                           const QList<std::shared_ptr<ZBFileInfo>> &files,
                                           std::function<void()> complete) = 0;
};
