#pragma once
// Whether a command can run now: the main window's own rules for opening,
// closing, window on top and the help commands, and the routing of every
// other command to the controller of the current show mode. A plain function
// of the window's state, so that the whole table can be checked at once.
#include "kit/MainActionType.h"

#include <functional>

struct MainActionState {
    qint64 showMode = 0;
    bool appLaunched = false;
    bool mainWindowVisible = false;
    // No application-modal window runs and no sheet is attached to the main window.
    bool workable = true;
    bool fullScreen = false;
    bool mainWindowIsKey = false;
    bool mainWindowClosable = true;
    bool keyWindowIsOptions = false;   // the key window is the options window
    bool loveIntroTipShown = false;    // the viewer shows its favorite intro tip
};

namespace MainActionValidator {
// The controller asked for a routed command, named by its show mode (4 the
// viewer, 8 favorites, 16 crop, 64 the thumbnail browser, 512 edit), or 0 when
// the answer in that mode is NO without asking anyone.
qint64 routedController(qint64 showMode, MainActionType type);

using AskController = std::function<bool(qint64 controller, MainActionType type)>;
bool canDoAction(const MainActionState &state, MainActionType type, const AskController &ask);
}
