#include "shell/MainActionValidator.h"

namespace {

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
    case 4: return Viewer | Favorites | Crop | Edit;
    case 5: return Viewer | Favorites;
    case 6: return ViewerOnly4 | Favorites | Thumbs64 | Thumbs2;
    case 7: return Viewer | Favorites | Crop | Thumbs64;
    case 8: case 37: case 38: case 39: case 40: return Viewer | Favorites | Thumbs64;
    case 9: case 11: case 14: case 15: case 33: case 34: case 35: case 36: return Viewer | Crop | Edit;
    case 10: return Favorites | Crop;
    case 12: return Favorites;
    case 13: case 16: case 17: case 30: case 31: case 32:
    case 44: case 45: case 46: case 47: case 48: case 49: return Viewer;
    case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
        return Viewer | Favorites;
    case 41: return Viewer;
    case 43: return Viewer | Favorites | Thumbs64;
    case 18: case 42: return Viewer;   // the viewer's edit commands (toolbar)
    default: return 0;   // anything else
    }
}

}

namespace MainActionValidator {

qint64 routedController(qint64 showMode, MainActionType type)
{
    const unsigned c = columnsFor(type);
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
    if (t == MainActionTypeCloseWindow) {
        if (s.mainWindowIsKey)
            return s.mainWindowClosable;
        return s.keyWindowIsOptions;
    }
    if (t == MainActionTypeOpen) {
        if (!s.appLaunched || !s.mainWindowVisible)
            return true;
        if (!s.workable)
            return false;
        if (s.showMode != 0 && s.showMode != 2 && s.showMode != 4 && s.showMode != 128 && s.showMode != 256)
            return false;
        if (s.showMode == 4 && s.loveIntroTipShown)
            return false;
        return true;
    }
    if (t >= MainActionTypeOnlineHelp && t <= MainActionTypeRate)
        return s.workable;
    if (!s.workable || t < 4 || t > 49)
        return false;
    const qint64 controller = routedController(s.showMode, t);
    if (!controller || !ask)
        return false;
    return ask(controller, t);
}

}
