/*
 * Works out button states from a change mask and the viewer's answers, touching no widget. Each
 * group of mask bits fills its own fields of the result, so a narrow change leaves the other
 * buttons alone. While the file state is 0, the crop, edit, heart, share and zoom fields stay
 * empty; delete, previous, next and the favorites fields do not wait for it.
 */
#include "viewer/toolbar/NavToolbarUpdate.h"

#include "kit/MainActionType.h"

namespace {
// The last share target that keeps the share button enabled whatever the state of the file.
constexpr int kShareTypeMenu = 34;
}

NavToolbarUpdate::Result NavToolbarUpdate::plan(const Input &in)
{
    Result r;
    const qint64 f = in.mask;
    const int cs = in.curFileState;
    const bool ok = cs == 1;
    auto can = [&](qint64 t) { return in.canDoAction && in.canDoAction(t); };
    const bool otherThanShare = (f & ~qint64(ToolbarUpdateShareTarget)) != 0;

    if (f & 0x6D) {
        // 0x49 is 1 + 8 + 64, so a scale change alone (4) passes the outer test but leaves crop,
        // edit, heart and share untouched. A mask of 64 gets in too, yet sets only shareEnabled,
        // as otherThanShare is then false.
        if ((f & 0x49) && cs != 0) {
            if (otherThanShare) {
                r.cropEnabled = can(MainActionTypeCrop);
                r.editEnabled = ok && can(MainActionTypeEditCurFile);
                r.favoriteEnabled = in.loveTipShowing || can(MainActionTypeILoveIt);
            }
            // Without a share target on this desktop the button would open an empty menu.
            r.shareEnabled = in.anyShareTarget && (in.curShareType == kShareTypeMenu || ok);
        }
        if (otherThanShare && cs != 0) {
            r.zoomInEnabled = can(MainActionTypeZoomIn);
            r.zoomOutEnabled = can(MainActionTypeZoomOut);
            r.fitInEnabled = ok;
            r.fitInOn = !in.fitinMode;
            if (f & (ToolbarUpdateCurFile | ToolbarUpdateSmallThumb))
                r.sliderEnabled = ok;
            if (f & (ToolbarUpdateScale | ToolbarUpdateFitinScale))
                r.updateSlider = true;
        }
    }
    if (f & ToolbarUpdateCurFile)
        r.deleteEnabled = can(MainActionTypeMoveToTrash);
    if (f & ToolbarUpdateFileList) {
        r.prevEnabled = can(MainActionTypePrevious);
        r.nextEnabled = can(MainActionTypeNext);
    }
    if (f & (ToolbarUpdateCurFile | ToolbarUpdateFavoritesBox)) {
        if (f & ToolbarUpdateFavoritesBox) {
            r.updateFavoritesBox = true;
            r.favoritesBoxEnabled = can(MainActionTypeMyFavorites);
        }
        r.favoriteOn = in.curFileIsFavorite;
    }
    return r;
}
