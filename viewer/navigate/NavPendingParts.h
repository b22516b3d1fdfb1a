#pragma once
// The viewer controller's calls into parts of the viewer that are built
// later: the photo bin's counts, the swipe session and the file-information
// line. Each hook starts with the answer the controller expects when that
// part has nothing to say (the toolbar's unmeasured bin width, no swipe
// running); its owner replaces the hook when the part is in place.
#include "foundation/ZBFileImgBaseInfo.h"
#include "platform/Event.h"

#include <QtGlobal>
#include <functional>

struct NavPendingParts {
    // Waiting for the toolbar: 40 while the photo bin's item width is unknown.
    std::function<qsizetype()> photoBinMaxVisibleItemCount = [] { return qsizetype(40); };
    // Waiting for the photo bin: no items measured yet.
    std::function<qsizetype()> photoBinWholeVisibleItemCountOfCurPage = [] { return qsizetype(0); };
    // Waiting for the swipe session: none runs; a handed event is dropped.
    std::function<bool()> scrollSessionRunning = [] { return false; };
    std::function<void()> abortScrollSession = [] {};
    std::function<void(const Event &)> scrollSessionScrollWheel = [](const Event &) {};
    // Waiting for the file-information line.
    std::function<void(const ZBFileImgBaseInfoPtr &, qint64 mask)> setFileImgBaseInfo =
        [](const ZBFileImgBaseInfoPtr &, qint64) {};
    // Waiting for the sandbox-access tip of the toolbar.
    std::function<void()> showSandboxAccessTips = [] {};
    std::function<void(bool)> hideSandboxAccessTips = [](bool) {};
};
