#pragma once
// Which viewer commands can run now, from a snapshot of the viewer's state.
// Plain arithmetic over the state; NavigateController fills the snapshot.
#include "kit/MainActionType.h"

#include <QtGlobal>

struct NavActionState {
    bool loveIntroTipShown = false;   // the favorite intro tip covers the viewer
    int curFileState = 0;             // 0 not loaded yet, 1 loaded, 2 failed
    bool gif = false;
    bool favoritesAvailable = false;  // the favorites collection exists
    bool favorite = false;            // the current path is a favorite
    qsizetype favoriteCount = 0;
    qsizetype fileCount = 0;
    quint64 curIndex = 0;
    bool fullScreen = false;
    bool desktopPictureAvailable = false;   // the desktop takes a picture
    double scale = 0;
    bool fitinMode = false;
    bool viewCanZoomIn = false;       // the view can take one more step that way
    bool viewCanZoomOut = false;
};

namespace NavActionTable {
bool canDoAction(const NavActionState &state, MainActionType type);
}
