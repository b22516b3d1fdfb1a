#pragma once
// What the viewer's controller asks before a command on the current file:
// whether the command may run, and the gate that saves a pending turn first.
// Without a gate (or when it leaves the question open) the controller's own
// command table and saves answer; a gate given at construction answers in
// their place.
#include <functional>
#include <optional>

class NavCommandGate {
public:
    virtual ~NavCommandGate() = default;
    // No value: the controller's command table answers.
    virtual std::optional<bool> canDoAction(int mainActionType) const = 0;
    // True when the gate took the request (and calls completeSaveBlock itself);
    // false: the controller's saves run it.
    virtual bool checkAndSaveCurFile(bool navToSavedFile, bool cancelAlternateButton,
                                     std::function<void(int)> &completeSaveBlock) = 0;
};
