#pragma once
// Objects that see the main window's input events before the window does.
// Each operation takes the event and answers whether it consumed it.
#include "platform/Event.h"

class ZBEquivalentResponder {
public:
    virtual ~ZBEquivalentResponder() = default;
    virtual bool performKeyDownEquivalent(const Event &) { return false; }
    virtual bool performKeyUpEquivalent(const Event &) { return false; }
    virtual bool performMouseMovedEquivalent(const Event &) { return false; }
    virtual bool performScrollWheelEquivalent(const Event &) { return false; }
    virtual bool performMagnifyEquivalent(const Event &) { return false; }
};
