/*
 * Pure decision functions for a grid of favorites: each works out its answer from its arguments
 * alone and keeps no state between calls. The two list functions treat positions as zero-based
 * indexes and drop repeated or out-of-range ones, so a raw selection can be passed in. The others
 * turn flags, counts or zoom values into one choice, and where several tests apply the first match
 * wins.
 */
#include "browser/favorites/FavoritesViewRules.h"

#include <QSet>
#include <algorithm>

namespace FavoritesViewRules {

// With count 5, moved {1, 3} and destination 4, before is {0, 2}, group is {1, 3} and after is
// {4}, which gives {0, 2, 1, 3, 4}.
QList<qsizetype> reorderedPositions(qsizetype count, const QList<qsizetype> &moved, qsizetype destination)
{
    const QSet<qsizetype> movedSet(moved.cbegin(), moved.cend());
    QList<qsizetype> before, group, after;
    for (qsizetype i = 0; i < count; ++i) {
        if (movedSet.contains(i))
            group.append(i);
        else if (i < destination)
            before.append(i);
        else
            after.append(i);
    }
    return before + group + after;
}

QList<qsizetype> targetPositions(qsizetype count, const QList<qsizetype> &selection)
{
    QList<qsizetype> out;
    for (qsizetype i : selection) {
        if (i >= 0 && i < count)
            out.append(i);
    }
    std::sort(out.begin(), out.end());
    // std::unique drops only neighbouring duplicates, so it relies on the sort: {4, 1, 4, 9} with
    // count 5 becomes {1, 4}.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (!out.isEmpty())
        return out;
    // Also reached when the selection held nothing but out-of-range positions.
    for (qsizetype i = 0; i < count; ++i)
        out.append(i);
    return out;
}

RollOver rollOverFor(bool insideScrollView, std::optional<qsizetype> itemUnderPointer, bool onButton,
                     std::optional<qsizetype> coveredItem, bool buttonShown, bool fullRefresh)
{
    if (!insideScrollView)
        return {};
    if (!fullRefresh) {
        // The button sticks out of its cell: staying on it keeps everything.
        if (!itemUnderPointer && onButton && buttonShown)
            return {true, coveredItem, false};
        // Still on the covered favorite: the frame stays as it is unless fullRefresh is set.
        if (itemUnderPointer && itemUnderPointer == coveredItem && buttonShown)
            return {true, coveredItem, false};
    }
    if (!itemUnderPointer)
        return {};
    return {true, itemUnderPointer, true};
}

double zoomToggle(double target, double sliderValue)
{
    // A target of 0.8 gives 0.8 while the slider is at 0.5, but 0.45 once the slider is at 0.8.
    return target > sliderValue ? target : kSmallZoom;
}

double pinchZoom(double storedZoom, double magnification)
{
    // A stored 0.5 with magnification -0.5 gives 0.25, which is raised to 0.4.
    return std::max(kMinZoom, std::min((magnification + 1) * storedZoom, kMaxZoom));
}

bool canDoAction(const ActionState &s, MainActionType t)
{
    if (s.introTipShown)
        return false;
    switch (t) {
    case MainActionTypeSaveAs: case MainActionTypeBatchRename: case MainActionTypeBatchResize:
    case MainActionTypeBatchConvert: case MainActionTypeShareFacebook:
    case MainActionTypeShareTwitter: case MainActionTypeShareFlickr: case MainActionTypeShareEmail:
    case MainActionTypeShareMessage: case MainActionTypeShareAirDrop:
    case MainActionTypeShareIPhoto: case MainActionTypeShareAperture:
    case MainActionTypeSlideshow:
        return s.favoriteCount > 0;
    case MainActionTypePrint: case MainActionTypeRevealInFinder: case MainActionTypeCopy:
    case MainActionTypeRemoveFavorite:
        return s.selectedCount > 0;
    case MainActionTypeSelectAll:
        return true;
    case MainActionTypeSortByName: case MainActionTypeSortByDateModified:
    case MainActionTypeSortAscending: case MainActionTypeSortDescending:
        return s.favoriteCount > 1;
    default:
        return false;
    }
}

SharePrecheck sharePrecheck(qint64 shareType, qsizetype targetCount, bool anyGif)
{
    // Tested before the GIF question, so ten files with a GIF among them are refused without
    // asking.
    if (shareType == 3 && targetCount > kTwitterLimit)
        return SharePrecheck::OverLimit;
    if (shareType >= 1 && shareType <= 3 && anyGif)
        return SharePrecheck::AskForGif;
    return SharePrecheck::Share;
}

}
