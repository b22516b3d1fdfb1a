/*
 * Decides whether a command can run, from a snapshot of the window's state. canDoAction settles
 * window on top, close, open and the help commands by itself. For the others, routedController
 * matches the command's mask from columnsFor against the show mode and names a controller, and the
 * ask callback gives the final answer. A controller of 0 means no, and ask is then not called.
 */
#include "shell/MainActionValidator.h"

namespace {

// Each value is one bit, so a command's row is an OR of the columns that route it: Copy is 1 + 4 +
// 8 + 16 = 29.
enum Column : unsigned {
    Viewer = 1,          // asked in modes 4 and 128
    ViewerOnly4 = 2,     // asked in mode 4, not in 128
    Favorites = 4,
    Crop = 8,
    Thumbs64 = 16,
    Thumbs2 = 32,
    Edit = 64,
};

unsigned columnsFor(MainActionType t)
{
    switch (t) {
    case MainActionTypeSaveAs: return Viewer | Favorites | Crop | Edit;
    case MainActionTypePrint: return Viewer | Favorites;
    // The one command that is routed in mode 4 but not in 128, and the only one with a column for
    // mode 2.
    case MainActionTypeRevealInFinder: return ViewerOnly4 | Favorites | Thumbs64 | Thumbs2;
    case MainActionTypeCopy: return Viewer | Favorites | Crop | Thumbs64;
    case MainActionTypeMoveToTrash: case MainActionTypeSortByName:
    case MainActionTypeSortByDateModified: case MainActionTypeSortAscending:
    case MainActionTypeSortDescending: return Viewer | Favorites | Thumbs64;
    case MainActionTypeCrop: case MainActionTypeILoveIt: case MainActionTypeRotateLeft:
    case MainActionTypeRotateRight: case MainActionTypeActualSize: case MainActionTypeZoomToFit:
    case MainActionTypeZoomIn: case MainActionTypeZoomOut: return Viewer | Crop | Edit;
    case MainActionTypeSelectAll: return Favorites | Crop;
    case MainActionTypeRemoveFavorite: return Favorites;
    case MainActionTypeMyFavorites: case MainActionTypeFlipHorizontal:
    case MainActionTypeFlipVertical: case MainActionTypeSetDesktop: case MainActionTypePhotoBin:
    case MainActionTypeProperties:
    case MainActionTypePrevious: case MainActionTypeNext: case MainActionTypePageUp:
    case MainActionTypePageDown: case MainActionTypeFirstImage: case MainActionTypeLastImage: return Viewer;
    case MainActionTypeBatchRename: case MainActionTypeBatchResize:
    case MainActionTypeBatchConvert: case MainActionTypeShareFacebook:
    case MainActionTypeShareTwitter: case MainActionTypeShareFlickr: case MainActionTypeShareEmail:
    case MainActionTypeShareMessage: case MainActionTypeShareAirDrop:
    case MainActionTypeShareIPhoto: case MainActionTypeShareAperture:
        return Viewer | Favorites;
    case MainActionTypeThumbView: return Viewer;
    case MainActionTypeSlideshow: return Viewer | Favorites | Thumbs64;
    case MainActionTypeEditCurFile: case MainActionTypeSwitchToEdit:
        return Viewer;   // the viewer's edit commands (toolbar)
    default: return 0;   // anything else
    }
}

}

namespace MainActionValidator {

qint64 routedController(qint64 showMode, MainActionType type)
{
    const unsigned c = columnsFor(type);
    // The result usually equals the mode, with two exceptions: mode 128 is answered by controller
    // 4, and mode 2 by controller 64. In mode 2, RevealInFinder has bit 32 and gives 64, while
    // Copy lacks it and gives 0.
    switch (showMode) {
    case 4: return (c & (Viewer | ViewerOnly4)) ? 4 : 0;
    case 128: return (c & Viewer) ? 4 : 0;
    case 8: return (c & Favorites) ? 8 : 0;
    case 16: return (c & Crop) ? 16 : 0;
    case 64: return (c & Thumbs64) ? 64 : 0;
    case 2: return (c & Thumbs2) ? 64 : 0;
    case 512: return (c & Edit) ? 512 : 0;
    default: return 0;
    }
}

bool canDoAction(const MainActionState &s, MainActionType t, const AskController &ask)
{
    if (t == MainActionTypeWindowOnTop)
        return !s.fullScreen;
    // Decided before workable is looked at, so an attached sheet does not by itself refuse closing
    // here.
    if (t == MainActionTypeCloseWindow) {
        if (s.mainWindowIsKey)
            return s.mainWindowClosable;
        return s.keyWindowIsOptions;
    }
    if (t == MainActionTypeOpen) {
        // Until the launch is over and the window is visible, opening is allowed whatever the show
        // mode or workable say.
        if (!s.appLaunched || !s.mainWindowVisible)
            return true;
        if (!s.workable)
            return false;
        // Opening is thus refused in favorites (8), crop (16), the thumbnail browser (64) and edit
        // (512).
        if (s.showMode != 0 && s.showMode != 2 && s.showMode != 4 && s.showMode != 128 && s.showMode != 256)
            return false;
        if (s.showMode == 4 && s.loveIntroTipShown)
            return false;
        return true;
    }
    // This relies on the help commands being consecutive in the enum; a value inserted between the
    // two ends would be treated as one of them.
    if (t >= MainActionTypeOnlineHelp && t <= MainActionTypeRate)
        return s.workable;
    // The bounds are plain numbers, so renumbering MainActionType changes which commands get as
    // far as the routing.
    if (!s.workable || t < 4 || t > 49)
        return false;
    const qint64 controller = routedController(s.showMode, t);
    if (!controller || !ask)
        return false;
    return ask(controller, t);
}

}
