#pragma once
// The verdict given at the ShortcutOverride of a key press, kept until the
// key press itself arrives so that both get the same answer.
#include <QtGlobal>

class QKeyEvent;

struct KeyVerdict {
    bool valid = false;
    ulong timestamp = 0;
    int key = 0;
    int modifiers = 0;
    bool autoRepeat = false;
    bool swallowed = false;

    // The verdict for the key press of `event`.
    static KeyVerdict of(const QKeyEvent *event, bool swallowed = false);
    // Both are valid and describe the same key press (the verdict aside).
    bool samePress(const KeyVerdict &other) const;
};
