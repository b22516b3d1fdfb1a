#pragma once
// The viewer controller's calls into the toolbar that hosts it: the photo
// bin's counts, the file-information line, the favorites box and the
// sandbox tip.
// NavViewerToolbar sets each hook when it is installed on the controller;
// until then (a controller without a toolbar, as in unit tests) a hook gives
// the answer the controller expects of a toolbar with nothing to say.
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBRenameMap.h"
#include "platform/Event.h"

#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;

struct NavToolbarHooks {
    // The photo bin's counts: the most items it can show (the cache's keep
    // window) and the whole items of its page (the page step). Without a
    // bin: 40 and none.
    std::function<qsizetype()> photoBinMaxVisibleItemCount = [] { return qsizetype(40); };
    std::function<qsizetype()> photoBinWholeVisibleItemCountOfCurPage = [] { return qsizetype(0); };
    // Shows or hides the photo bin through its host, which also brings the
    // toolbar up; empty without one (the setting alone flips).
    std::function<void()> switchPhotoBin;
    // The toolbar's favorites box, and the start and end of the favorite fly
    // animation (true when adding); set by the toolbar (NavViewerToolbar).
    std::function<void()> updateFavPhotoBoxUI = [] {};
    std::function<void(bool adding)> beginAniFavorFile = [](bool) {};
    std::function<void(bool adding)> endAniFavorFile = [](bool) {};
    // The file-information line (set by the toolbar; nothing without one).
    std::function<void(const ZBFileImgBaseInfoPtr &, qint64 mask)> setFileImgBaseInfo =
        [](const ZBFileImgBaseInfoPtr &, qint64) {};
    // The toolbar's sandbox-access tip (set by the toolbar; nothing without one).
    std::function<void()> showSandboxAccessTips = [] {};
    std::function<void(bool)> hideSandboxAccessTips = [](bool) {};
};
