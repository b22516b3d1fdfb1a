#pragma once
// What the main window asks of the controller of a mode other than the viewer
// (thumbnail browser, favorites, crop, edit): whether a command can run and
// the command itself.
#include "kit/MainActionType.h"

class MainModeController {
public:
    virtual ~MainModeController() = default;
    virtual bool canDoAction(MainActionType type) const = 0;
    virtual void performMainAction(MainActionType type) { (void)type; }
};
