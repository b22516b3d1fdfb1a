#pragma once
// The viewer controller's calls into parts of the viewer that are built
// later: the unsaved-turn gate before navigation, the photo bin's counts, the
// file-information line, the toolbar's favorites box, the batch sheets and
// the command table. Each hook
// starts with the answer the controller expects when that part has nothing to
// say (no pending turn, the toolbar's unmeasured bin width);
// its owner replaces the hook when the part is in place.
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBRenameMap.h"
#include "platform/Event.h"

#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;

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
    // The photo bin's counts, set by the bin's host (PhotoBinHost, later the
    // toolbar): the most items it can show (the cache's keep window) and the
    // whole items of its page (the page step). Without a bin: 40 and none.
    std::function<qsizetype()> photoBinMaxVisibleItemCount = [] { return qsizetype(40); };
    std::function<qsizetype()> photoBinWholeVisibleItemCountOfCurPage = [] { return qsizetype(0); };
    // Shows or hides the photo bin (set by its host).
    std::function<void(bool show)> showPhotoBin = [](bool) {};
    // Waiting for the toolbar: its favorites box, and the start and end of the
    // favorite fly animation (true when adding).
    std::function<void()> updateFavPhotoBoxUI = [] {};
    std::function<void(bool adding)> beginAniFavorFile = [](bool) {};
    std::function<void(bool adding)> endAniFavorFile = [](bool) {};
    // Waiting for the rotation-save session: whether the current file's
    // pending turn cannot be saved over it, and the save that the drag prompt
    // starts (Save As when saveAs).
    std::function<bool()> curFileModifiedAndCannotOverwriteable = [] { return false; };
    std::function<void(bool saveAs)> saveCurFileBeforeDrag = [](bool) {};
    // Test seams for the batch sheets (rename; resize or convert): empty, the
    // real sheets run.
    std::function<void(QWidget *parentWindow, const QList<ZBPathString> &files,
                       std::function<void(const ZBPathRenameMap &renamed)> complete)>
        beginBatchRenameSheet;
    std::function<void(bool resize, QWidget *parentWindow, const QList<std::shared_ptr<ZBFileInfo>> &files,
                       std::function<void()> complete)>
        beginBatchResizeOrConvertSheet;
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
