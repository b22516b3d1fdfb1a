#include "viewer/navigate/NavActionTable.h"

namespace NavActionTable {

bool canDoAction(const NavActionState &s, qint64 t)
{
    if (s.loveIntroTipShown)
        return false;
    const bool loaded = s.curFileState == 1;
    const bool several = s.fileCount >= 2;
    switch (t) {
    case 6: case 8: case 31: case 32: case 37: case 38: case 39: case 40: case 41:
        return true;
    case 4: case 5:
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
        return loaded;
    case 7: case 9: case 14: case 15: case 16: case 17: case 18: case 42:
        return loaded && !s.gif;
    case 11:
        return s.favoritesAvailable && (s.favorite || loaded);
    case 13:
        return s.favoriteCount > 0;
    case 19: case 20: case 21: case 43:
        return s.fileCount > 0;
    case 30:
        return loaded && !s.fullScreen && s.desktopPictureAvailable;
    case 33:
        return s.scale != 1.0 && loaded;
    case 34:
        return !s.fitinMode && loaded;
    case 35:
        return loaded && s.viewCanZoomIn;
    case 36:
        return loaded && s.viewCanZoomOut;
    case 44: case 45:
        return several;
    case 46: case 48:
        return several && s.curIndex != 0;
    case 47: case 49:
        return several && s.curIndex < quint64(s.fileCount - 1);
    default:
        return false;
    }
}

} // namespace NavActionTable
