/*
 * Answers from the snapshot alone, so the result is only as current as the state passed in. The
 * intro tip is tested first and blocks every command; after that, commands with the same condition
 * share a case.
 */
#include "viewer/navigate/NavActionTable.h"

namespace NavActionTable {

bool canDoAction(const NavActionState &s, MainActionType t)
{
    if (s.loveIntroTipShown)
        return false;
    // States 0 (not loaded yet) and 2 (failed) both count as not loaded.
    const bool loaded = s.curFileState == 1;
    const bool several = s.fileCount >= 2;
    switch (t) {
    case MainActionTypeRevealInFinder: case MainActionTypeMoveToTrash: case MainActionTypePhotoBin:
    case MainActionTypeProperties: case MainActionTypeSortByName:
    case MainActionTypeSortByDateModified: case MainActionTypeSortAscending:
    case MainActionTypeSortDescending: case MainActionTypeThumbView:
        return true;
    case MainActionTypeSaveAs: case MainActionTypePrint:
    case MainActionTypeShareFacebook: case MainActionTypeShareTwitter:
    case MainActionTypeShareFlickr: case MainActionTypeShareEmail: case MainActionTypeShareMessage:
    case MainActionTypeShareAirDrop: case MainActionTypeShareIPhoto:
    case MainActionTypeShareAperture:
        return loaded;
    case MainActionTypeCopy: case MainActionTypeCrop: case MainActionTypeRotateLeft:
    case MainActionTypeRotateRight: case MainActionTypeFlipHorizontal:
    case MainActionTypeFlipVertical: case MainActionTypeEditCurFile:
    case MainActionTypeSwitchToEdit:
        return loaded && !s.gif;
    case MainActionTypeILoveIt:
        // A path that is already a favorite passes even if its picture failed to load; any other
        // path needs a loaded one.
        return s.favoritesAvailable && (s.favorite || loaded);
    case MainActionTypeMyFavorites:
        return s.favoriteCount > 0;
    case MainActionTypeBatchRename: case MainActionTypeBatchResize:
    case MainActionTypeBatchConvert: case MainActionTypeSlideshow:
        return s.fileCount > 0;
    case MainActionTypeSetDesktop:
        return loaded && !s.fullScreen && s.desktopPictureAvailable;
    case MainActionTypeActualSize:
        return s.scale != 1.0 && loaded;
    case MainActionTypeZoomToFit:
        return !s.fitinMode && loaded;
    case MainActionTypeZoomIn:
        return loaded && s.viewCanZoomIn;
    case MainActionTypeZoomOut:
        return loaded && s.viewCanZoomOut;
    // The index is not looked at, so these two stay available on the first and last file, unlike
    // the paging commands below.
    case MainActionTypePrevious: case MainActionTypeNext:
        return several;
    case MainActionTypePageUp: case MainActionTypeFirstImage:
        return several && s.curIndex != 0;
    case MainActionTypePageDown: case MainActionTypeLastImage:
        // With 5 files, indexes 0 to 3 pass and 4 does not. Testing several first matters: with no
        // files, -1 cast to quint64 would become a huge number and every index would pass.
        return several && s.curIndex < quint64(s.fileCount - 1);
    default:
        // A command without a case above is refused, so a new one has to be added here before it
        // can run.
        return false;
    }
}

} // namespace NavActionTable
