/*
 * Copies a key event's identifying fields by value, so a later event can be matched against them;
 * a default-constructed verdict matches nothing.
 */
#include "platform/KeyVerdict.h"

#include <QKeyEvent>

KeyVerdict KeyVerdict::of(const QKeyEvent *event, bool swallowed)
{
    return KeyVerdict{true, event->timestamp(), event->key(), int(event->modifiers()), event->isAutoRepeat(), swallowed};
}

bool KeyVerdict::samePress(const KeyVerdict &other) const
{
    return valid && other.valid && timestamp == other.timestamp && key == other.key && modifiers == other.modifiers
        && autoRepeat == other.autoRepeat;
}
