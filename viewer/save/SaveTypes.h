#pragma once
// The values the viewer's saves hand around: the result of the unsaved-turn
// gate, the result of a save job, and the save parameters of a Save As.
#include <QVariantMap>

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

// Results of a save job: 0 done, -1 failed, -2 cancelled.
enum SaveOperationResult : int { SaveResultDone = 0, SaveResultFailed = -1, SaveResultCancelled = -2 };

// "{TIFF}" -> {"Compression": 1, 5 or 32773} and "LossyCompressionQuality"
// (0..1): merged into the properties of the written image.
using SaveParameters = QVariantMap;

namespace SaveResults {
// A save over the current file: 0 -> 1, -2 -> 3, anything else -> 2.
constexpr CheckAndSaveResult forSaveInPlace(int result)
{
    return result == SaveResultDone ? CheckAndSaveSavedInPlace
         : result == SaveResultCancelled ? CheckAndSaveInPlaceCancelled
                                         : CheckAndSaveInPlaceFailed;
}
// A Save As: 0 -> 5, -2 -> 7, anything else -> 6.
constexpr CheckAndSaveResult forSaveAs(int result)
{
    return result == SaveResultDone ? CheckAndSaveSavedAs
         : result == SaveResultCancelled ? CheckAndSaveSaveAsCancelled
                                         : CheckAndSaveSaveAsFailed;
}
} // namespace SaveResults
