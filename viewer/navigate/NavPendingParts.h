#pragma once
// The viewer controller's calls into parts of the viewer that are built
// later: the unsaved-turn gate before navigation, the photo bin's counts, the
// file-information line and the command table. Each hook
// starts with the answer the controller expects when that part has nothing to
// say (no pending turn, the toolbar's unmeasured bin width);
// its owner replaces the hook when the part is in place.
#include "foundation/ZBFileImgBaseInfo.h"
#include "platform/Event.h"

#include <QtGlobal>
#include <functional>

// Results of the unsaved-turn gate.
enum CheckAndSaveResult : int {
    CheckAndSaveNothingPending = 0,
    CheckAndSaveSavedInPlace = 1,
    CheckAndSaveInPlaceFailed = 2,
    CheckAndSaveInPlaceCancelled = 3,
    CheckAndSaveAlternate = 4,
    CheckAndSaveSavedAs = 5,
    CheckAndSaveSaveAsFailed = 6,
    CheckAndSaveSaveAsCancelled = 7,
};

struct NavPendingParts {
    // Waiting for the rotation-save session: nothing is ever pending, so the
    // gate answers 0 at once.
    std::function<void(bool navToSavedFile, bool cancelAlternateButton, std::function<void(int)> complete)>
        checkAndSaveCurFile = [](bool, bool, std::function<void(int)> complete) {
            if (complete)
                complete(CheckAndSaveNothingPending);
        };
    // Waiting for the toolbar: 40 while the photo bin's item width is unknown.
    std::function<qsizetype()> photoBinMaxVisibleItemCount = [] { return qsizetype(40); };
    // Waiting for the photo bin: no items measured yet.
    std::function<qsizetype()> photoBinWholeVisibleItemCountOfCurPage = [] { return qsizetype(0); };
    // Waiting for the file-information line.
    std::function<void(const ZBFileImgBaseInfoPtr &, qint64 mask)> setFileImgBaseInfo =
        [](const ZBFileImgBaseInfoPtr &, qint64) {};
    // Waiting for the sandbox-access tip of the toolbar.
    std::function<void()> showSandboxAccessTips = [] {};
    std::function<void(bool)> hideSandboxAccessTips = [](bool) {};
    // Waiting for the viewer's command table: empty when it is not set, the
    // controller answers from its own state (see NavigateController::canDoAction).
    std::function<bool(int mainActionType)> canDoAction;
    // Waiting for the trash command.
    std::function<void()> deleteCurFile = [] {};
};
