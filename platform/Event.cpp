/*
 * Turns Qt input events into Event values that use a Mac-like vocabulary: virtual key codes,
 * Command and Option flags, click counts and a bottom-left origin. fromQtEvent is the main path;
 * it switches on the Qt type and fills the fields through the lookup tables and small mapping
 * functions above it. keyEvent and mouseEvent build events directly, without a Qt event. Almost
 * everything is a pure conversion, but mouse presses also update g_clicks, so they must arrive in
 * order, on the main thread, and be converted once each.
 */
#include "Event.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <unordered_map>

namespace {

// Maps Qt keys to key codes by position on the keyboard, so several Qt keys may share one code:
// Key_1 and Key_Exclam both give Key1. Control maps to KeyCommand and Meta to KeyControl, which
// must stay in step with modifierFlagsForQt.
const std::unordered_map<int, int> &keyTable()
{
    static const std::unordered_map<int, int> table = {
        {Qt::Key_A, Event::KeyA}, {Qt::Key_B, Event::KeyB}, {Qt::Key_C, Event::KeyC}, {Qt::Key_D, Event::KeyD},
        {Qt::Key_E, Event::KeyE}, {Qt::Key_F, Event::KeyF}, {Qt::Key_G, Event::KeyG}, {Qt::Key_H, Event::KeyH},
        {Qt::Key_I, Event::KeyI}, {Qt::Key_J, Event::KeyJ}, {Qt::Key_K, Event::KeyK}, {Qt::Key_L, Event::KeyL},
        {Qt::Key_M, Event::KeyM}, {Qt::Key_N, Event::KeyN}, {Qt::Key_O, Event::KeyO}, {Qt::Key_P, Event::KeyP},
        {Qt::Key_Q, Event::KeyQ}, {Qt::Key_R, Event::KeyR}, {Qt::Key_S, Event::KeyS}, {Qt::Key_T, Event::KeyT},
        {Qt::Key_U, Event::KeyU}, {Qt::Key_V, Event::KeyV}, {Qt::Key_W, Event::KeyW}, {Qt::Key_X, Event::KeyX},
        {Qt::Key_Y, Event::KeyY}, {Qt::Key_Z, Event::KeyZ},
        {Qt::Key_0, Event::Key0}, {Qt::Key_1, Event::Key1}, {Qt::Key_2, Event::Key2}, {Qt::Key_3, Event::Key3},
        {Qt::Key_4, Event::Key4}, {Qt::Key_5, Event::Key5}, {Qt::Key_6, Event::Key6}, {Qt::Key_7, Event::Key7},
        {Qt::Key_8, Event::Key8}, {Qt::Key_9, Event::Key9},
        // Shifted symbols: the key they are typed on (US layout).
        {Qt::Key_ParenRight, Event::Key0}, {Qt::Key_Exclam, Event::Key1}, {Qt::Key_At, Event::Key2},
        {Qt::Key_NumberSign, Event::Key3}, {Qt::Key_Dollar, Event::Key4}, {Qt::Key_Percent, Event::Key5},
        {Qt::Key_AsciiCircum, Event::Key6}, {Qt::Key_Ampersand, Event::Key7}, {Qt::Key_Asterisk, Event::Key8},
        {Qt::Key_ParenLeft, Event::Key9},
        {Qt::Key_Minus, Event::KeyMinus}, {Qt::Key_Underscore, Event::KeyMinus},
        {Qt::Key_Equal, Event::KeyEqual}, {Qt::Key_Plus, Event::KeyEqual},
        {Qt::Key_BracketLeft, Event::KeyLeftBracket}, {Qt::Key_BraceLeft, Event::KeyLeftBracket},
        {Qt::Key_BracketRight, Event::KeyRightBracket}, {Qt::Key_BraceRight, Event::KeyRightBracket},
        {Qt::Key_Backslash, Event::KeyBackslash}, {Qt::Key_Bar, Event::KeyBackslash},
        {Qt::Key_Semicolon, Event::KeySemicolon}, {Qt::Key_Colon, Event::KeySemicolon},
        {Qt::Key_Apostrophe, Event::KeyQuote}, {Qt::Key_QuoteDbl, Event::KeyQuote},
        {Qt::Key_Comma, Event::KeyComma}, {Qt::Key_Less, Event::KeyComma},
        {Qt::Key_Period, Event::KeyPeriod}, {Qt::Key_Greater, Event::KeyPeriod},
        {Qt::Key_Slash, Event::KeySlash}, {Qt::Key_Question, Event::KeySlash},
        {Qt::Key_QuoteLeft, Event::KeyGrave}, {Qt::Key_AsciiTilde, Event::KeyGrave},
        {Qt::Key_Return, Event::KeyReturn}, {Qt::Key_Enter, Event::KeyKeypadEnter},
        {Qt::Key_Tab, Event::KeyTab}, {Qt::Key_Backtab, Event::KeyTab}, {Qt::Key_Space, Event::KeySpace},
        {Qt::Key_Backspace, Event::KeyDelete}, {Qt::Key_Escape, Event::KeyEscape},
        {Qt::Key_Delete, Event::KeyForwardDelete}, {Qt::Key_Home, Event::KeyHome}, {Qt::Key_End, Event::KeyEnd},
        {Qt::Key_PageUp, Event::KeyPageUp}, {Qt::Key_PageDown, Event::KeyPageDown},
        {Qt::Key_Left, Event::KeyLeftArrow}, {Qt::Key_Right, Event::KeyRightArrow},
        {Qt::Key_Down, Event::KeyDownArrow}, {Qt::Key_Up, Event::KeyUpArrow},
        {Qt::Key_Help, Event::KeyHelp}, {Qt::Key_Insert, Event::KeyHelp}, {Qt::Key_Clear, Event::KeyKeypadClear},
        {Qt::Key_F1, Event::KeyF1}, {Qt::Key_F2, Event::KeyF2}, {Qt::Key_F3, Event::KeyF3}, {Qt::Key_F4, Event::KeyF4},
        {Qt::Key_F5, Event::KeyF5}, {Qt::Key_F6, Event::KeyF6}, {Qt::Key_F7, Event::KeyF7}, {Qt::Key_F8, Event::KeyF8},
        {Qt::Key_F9, Event::KeyF9}, {Qt::Key_F10, Event::KeyF10}, {Qt::Key_F11, Event::KeyF11},
        {Qt::Key_F12, Event::KeyF12}, {Qt::Key_F13, Event::KeyF13}, {Qt::Key_F14, Event::KeyF14},
        {Qt::Key_F15, Event::KeyF15}, {Qt::Key_F16, Event::KeyF16}, {Qt::Key_F17, Event::KeyF17},
        {Qt::Key_F18, Event::KeyF18}, {Qt::Key_F19, Event::KeyF19}, {Qt::Key_F20, Event::KeyF20},
        {Qt::Key_Shift, Event::KeyShift}, {Qt::Key_Control, Event::KeyCommand}, {Qt::Key_Meta, Event::KeyControl},
        {Qt::Key_Alt, Event::KeyOption}, {Qt::Key_AltGr, Event::KeyRightOption}, {Qt::Key_CapsLock, Event::KeyCapsLock},
    };
    return table;
}

// Holds just the keys whose code differs or matters on the numeric pad. Both Period and Comma give
// the decimal key, since the pad's separator depends on the layout.
const std::unordered_map<int, int> &keypadTable()
{
    static const std::unordered_map<int, int> table = {
        {Qt::Key_0, Event::KeyKeypad0}, {Qt::Key_1, Event::KeyKeypad1}, {Qt::Key_2, Event::KeyKeypad2},
        {Qt::Key_3, Event::KeyKeypad3}, {Qt::Key_4, Event::KeyKeypad4}, {Qt::Key_5, Event::KeyKeypad5},
        {Qt::Key_6, Event::KeyKeypad6}, {Qt::Key_7, Event::KeyKeypad7}, {Qt::Key_8, Event::KeyKeypad8},
        {Qt::Key_9, Event::KeyKeypad9}, {Qt::Key_Period, Event::KeyKeypadDecimal}, {Qt::Key_Comma, Event::KeyKeypadDecimal},
        {Qt::Key_Asterisk, Event::KeyKeypadMultiply}, {Qt::Key_Plus, Event::KeyKeypadPlus},
        {Qt::Key_Minus, Event::KeyKeypadMinus}, {Qt::Key_Slash, Event::KeyKeypadDivide},
        {Qt::Key_Equal, Event::KeyKeypadEquals}, {Qt::Key_Enter, Event::KeyKeypadEnter},
        {Qt::Key_Clear, Event::KeyKeypadClear},
    };
    return table;
}

// The character a function key gives, or 0.
char16_t functionKeyChar(int qtKey)
{
    // Keys that produce no ordinary text get a fixed character here; 0 tells the callers to look
    // elsewhere. Insert shares the Help character, just as both share a code in keyTable.
    switch (qtKey) {
    case Qt::Key_Up: return Event::UpArrowChar;
    case Qt::Key_Down: return Event::DownArrowChar;
    case Qt::Key_Left: return Event::LeftArrowChar;
    case Qt::Key_Right: return Event::RightArrowChar;
    case Qt::Key_Delete: return Event::ForwardDeleteChar;
    case Qt::Key_Home: return Event::HomeChar;
    case Qt::Key_End: return Event::EndChar;
    case Qt::Key_PageUp: return Event::PageUpChar;
    case Qt::Key_PageDown: return Event::PageDownChar;
    case Qt::Key_Help:
    case Qt::Key_Insert: return Event::HelpChar;
    case Qt::Key_Backspace: return Event::DeleteChar;
    case Qt::Key_Return: return Event::ReturnChar;
    case Qt::Key_Enter: return Event::EnterChar;
    case Qt::Key_Tab: return Event::TabChar;
    case Qt::Key_Backtab: return 0x19;
    case Qt::Key_Escape: return Event::EscapeChar;
    default:
        // Relies on Qt numbering F1 to F35 consecutively: F3 gives F1Char + 2. This reaches
        // further than keyTable, which stops at F20, so F21 has a character but no key code.
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
            return char16_t(Event::F1Char + (qtKey - Qt::Key_F1));
        return 0;
    }
}

bool isArrow(int qtKey)
{
    return qtKey == Qt::Key_Up || qtKey == Qt::Key_Down || qtKey == Qt::Key_Left || qtKey == Qt::Key_Right;
}

// These keys become FlagsChanged events in fromQtEvent rather than key presses.
bool isModifierKey(int qtKey)
{
    return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Meta || qtKey == Qt::Key_Alt
        || qtKey == Qt::Key_AltGr || qtKey == Qt::Key_CapsLock || qtKey == Qt::Key_Super_L || qtKey == Qt::Key_Super_R;
}

// One control character rejects the whole string. Ctrl+C, for example, usually arrives with the
// text 0x03, and callers then fall back to the plain key character.
bool isPrintable(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

int buttonNumberFor(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::BackButton: return 3;
    case Qt::ForwardButton: return 4;
    // Qt's button values are single bits, so counting the shifts down to 1 gives the bit index:
    // 0x20 takes five shifts and becomes button 5, following on from Forward at 4. The cases above
    // are needed where the order is fixed by hand.
    default: {
        int n = 0;
        for (quint32 v = quint32(b); v > 1; v >>= 1)
            ++n;
        return n;
    }
    }
}

int phaseFor(Qt::ScrollPhase p)
{
    switch (p) {
    case Qt::ScrollBegin: return Event::PhaseBegan;
    case Qt::ScrollUpdate: return Event::PhaseChanged;
    case Qt::ScrollEnd: return Event::PhaseEnded;
    // Momentum also lands here, but the wheel branch handles it before calling this function.
    default: return Event::PhaseNone;
    }
}

// Click counting across presses (main thread only): a press close in time and
// place to the previous press of the same button continues its count.
struct ClickState {
    // The starting values match no real press: button numbers begin at 0, so the first press
    // always starts a new count. Times are in seconds and positions in global coordinates.
    double time = -1e9;
    QPointF pos;
    int button = -1;
    int count = 0;
};
ClickState g_clicks;

} // namespace

// Looks in the keypad table first, then the general one. Key_5 gives KeyKeypad5 with keypad set
// and Key5 without, while a keypad arrow, absent from the first table, still finds its code in the
// second.
int Event::virtualKeyCodeForQtKey(int qtKey, bool keypad)
{
    if (keypad) {
        auto it = keypadTable().find(qtKey);
        if (it != keypadTable().end())
            return it->second;
    }
    auto it = keyTable().find(qtKey);
    if (it != keyTable().end())
        return it->second;
    // Letters typed with a non-US layout: map a Latin letter by its upper-case form.
    if (qtKey >= 'a' && qtKey <= 'z')
        return virtualKeyCodeForQtKey(qtKey - 'a' + 'A', false);
    return KeyUnknown;
}

// Derives the character from the key rather than the text, because Ctrl or Alt can change or empty
// the text. The tests run from fixed characters to Latin-1 keys, and the text is the last resort.
QString Event::charactersIgnoringModifiersForQtKey(int qtKey, bool shift, const QString &text)
{
    if (char16_t c = functionKeyChar(qtKey))
        return QString(QChar(c));
    if (qtKey == Qt::Key_Space)
        return QStringLiteral(" ");
    // In this range Qt key values equal Latin-1 code points. Letter keys are upper case whatever
    // was typed, so the case comes from shift: Key_A gives "a" or "A". Symbols need no such step,
    // as Shift+1 usually arrives as Key_Exclam already.
    if (qtKey >= 0x21 && qtKey <= 0xFF) {
        QChar c(qtKey);
        if (c.isLetter())
            return QString(shift ? c.toUpper() : c.toLower());
        return QString(c);
    }
    // Serves keys beyond Latin-1, such as Cyrillic letters, whose text is normally the character
    // itself.
    if (isPrintable(text))
        return text;
    return QString();
}

// Ctrl becomes Command and Meta becomes Control, so Ctrl+Shift gives CommandFlag | ShiftFlag.
// Shortcuts written for Command thus answer to Ctrl.
quint64 Event::modifierFlagsForQt(Qt::KeyboardModifiers m)
{
    quint64 flags = 0;
    if (m & Qt::ShiftModifier)
        flags |= ShiftFlag;
    if (m & Qt::ControlModifier)
        flags |= CommandFlag;
    if (m & Qt::AltModifier)
        flags |= OptionFlag;
    if (m & Qt::MetaModifier)
        flags |= ControlFlag;
    if (m & Qt::KeypadModifier)
        flags |= NumericPadFlag;
    return flags;
}

// Both character fields get the same string, so a caller wanting them to differ cannot use this.
// The Qt key and window stay at their defaults.
Event Event::keyEvent(Type type, int keyCode, const QString &characters, quint64 modifierFlags, bool isARepeat)
{
    Event e;
    e.m_type = type;
    e.m_keyCode = keyCode;
    e.m_characters = characters;
    e.m_charactersIgnoringModifiers = characters;
    e.m_modifierFlags = modifierFlags;
    e.m_isARepeat = isARepeat;
    return e;
}

Event Event::mouseEvent(Type type, const QPointF &windowPos, quint64 modifierFlags, int clickCount)
{
    Event e;
    e.m_type = type;
    e.m_windowPos = windowPos;
    e.m_modifierFlags = modifierFlags;
    e.m_clickCount = clickCount;
    // Right-button types carry 1 and every other type 0, whatever button the caller had in mind.
    e.m_buttonNumber = (type == RightMouseDown || type == RightMouseUp || type == RightMouseDragged) ? 1 : 0;
    return e;
}

QPointF Event::locationInWindow() const
{
    // Qt measures y from the top; this flips it to measure from the bottom. In a window 600 high,
    // y 100 becomes 500. The height is the one stored at conversion, so a later resize does not
    // move the event.
    return QPointF(m_windowPos.x(), m_windowHeight - m_windowPos.y());
}

// Searches the top-level widgets for the one whose native window is m_window. The null test must
// come first: widgets not yet shown have a null handle and would otherwise match.
QWidget *Event::windowWidget() const
{
    if (!m_window)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == m_window)
            return w;
    }
    return nullptr;
}

Event Event::fromQtEvent(QEvent *event, QWindow *window)
{
    Event e;
    if (!event)
        return e;
    e.m_window = window;
    // Without a window the height is 0, so locationInWindow() then simply negates y.
    e.m_windowHeight = window ? window->height() : 0;

    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Qt sends ShortcutOverride ahead of the key press to ask whether a widget wants the key; it
    // is read as a press, so one stroke can yield two KeyDown events.
    case QEvent::ShortcutOverride: {
        auto *k = static_cast<QKeyEvent *>(event);
        const int key = k->key();
        const bool press = event->type() != QEvent::KeyRelease;
        // Press and release of a modifier look alike here; the flags have to tell them apart.
        if (isModifierKey(key))
            e.m_type = FlagsChanged;
        else
            e.m_type = press ? KeyDown : KeyUp;
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        e.m_qtKey = key;
        e.m_keyCode = virtualKeyCodeForQtKey(key, keypad);
        const bool shift = k->modifiers() & Qt::ShiftModifier;
        e.m_charactersIgnoringModifiers = charactersIgnoringModifiersForQtKey(key, shift, k->text());
        // Text with control characters is replaced by the plain key character, so Ctrl+C gives "c"
        // here instead of 0x03.
        e.m_characters = isPrintable(k->text()) ? k->text() : e.m_charactersIgnoringModifiers;
        e.m_isARepeat = k->isAutoRepeat();
        e.m_modifierFlags = modifierFlagsForQt(k->modifiers());
        // The arrow keys count as numeric-pad and function keys; the other
        // navigation and F keys as function keys.
        if (isArrow(key))
            e.m_modifierFlags |= NumericPadFlag | FunctionFlag;
        else if (functionKeyChar(key) >= 0xF700)
            e.m_modifierFlags |= FunctionFlag;
        // Qt counts milliseconds and Event seconds; the click test below depends on that unit.
        e.m_timestamp = double(k->timestamp()) / 1000.0;
        // Key events carry no pointer position, so the cursor's current place is used, which may
        // have moved since the key went down.
        if (window)
            e.m_windowPos = window->mapFromGlobal(QCursor::pos());
        return e;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        e.m_windowPos = m->position();
        e.m_globalPos = m->globalPosition();
        e.m_modifierFlags = modifierFlagsForQt(m->modifiers());
        e.m_timestamp = double(m->timestamp()) / 1000.0;
        // A move has no button of its own, so the held buttons decide between a drag and a plain
        // move. With several held, left wins over right and right over the others.
        if (event->type() == QEvent::MouseMove) {
            const Qt::MouseButtons b = m->buttons();
            e.m_type = b & Qt::LeftButton ? LeftMouseDragged
                     : b & Qt::RightButton ? RightMouseDragged
                     : b != Qt::NoButton ? OtherMouseDragged : MouseMoved;
            e.m_buttonNumber = b & Qt::LeftButton ? 0 : b & Qt::RightButton ? 1 : 2;
            return e;
        }
        const int number = buttonNumberFor(m->button());
        e.m_buttonNumber = number;
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (number == 0)
            e.m_type = press ? LeftMouseDown : LeftMouseUp;
        else if (number == 1)
            e.m_type = press ? RightMouseDown : RightMouseUp;
        else
            e.m_type = press ? OtherMouseDown : OtherMouseUp;
        if (press) {
            // The user's double-click settings apply, converted from milliseconds to seconds; the
            // fixed values serve when there are no style hints.
            const QStyleHints *hints = QGuiApplication::styleHints();
            const double interval = hints ? hints->mouseDoubleClickInterval() / 1000.0 : 0.4;
            const double distance = hints ? hints->mouseDoubleClickDistance() : 5;
            const QPointF d = e.m_globalPos - g_clicks.pos;
            // Each press is compared with the one before it, not with the first of the series.
            // With a 0.4 second interval, presses at 10.0, 10.3 and 10.6 on one spot count 1, 2
            // and 3. Another button, a longer pause or a larger distance starts again at 1.
            if (g_clicks.button == number && e.m_timestamp - g_clicks.time <= interval
                && std::hypot(d.x(), d.y()) <= distance)
                ++g_clicks.count;
            else
                g_clicks.count = 1;
            // Updated after the comparison and on every press, even one that restarted the count,
            // so the next press measures from here.
            g_clicks.time = e.m_timestamp;
            g_clicks.pos = e.m_globalPos;
            g_clicks.button = number;
            e.m_clickCount = g_clicks.count;
        } else {
            // A release repeats the count of its press, so both halves of a double click report 2.
            // If another button was pressed in between, it reports 1.
            e.m_clickCount = g_clicks.button == number ? g_clicks.count : 1;
        }
        return e;
    }
    case QEvent::Wheel: {
        auto *w = static_cast<QWheelEvent *>(event);
        e.m_type = ScrollWheel;
        e.m_windowPos = w->position();
        e.m_globalPos = w->globalPosition();
        e.m_modifierFlags = modifierFlagsForQt(w->modifiers());
        e.m_timestamp = double(w->timestamp()) / 1000.0;
        e.m_touchpad = w->device() && w->device()->type() == QInputDevice::DeviceType::TouchPad;
        e.m_inverted = w->inverted();
        // Pixel deltas, when the device supplies them, are used as they are and marked precise.
        // Otherwise the deltas are in lines: an angle of 240 gives 2, and a fine wheel reporting
        // 60 gives 0.5. Readers must check m_precise before taking the unit for granted.
        if (!w->pixelDelta().isNull()) {
            e.m_precise = true;
            e.m_scrollingDeltaX = w->pixelDelta().x();
            e.m_scrollingDeltaY = w->pixelDelta().y();
        } else {
            // 120 eighths of a degree per notch: one line per notch.
            e.m_scrollingDeltaX = w->angleDelta().x() / 120.0;
            e.m_scrollingDeltaY = w->angleDelta().y() / 120.0;
        }
        e.m_deltaX = e.m_scrollingDeltaX;
        e.m_deltaY = e.m_scrollingDeltaY;
        // Momentum and finger phases go to separate fields and just one is set per event, so
        // coasting can be told from an active scroll.
        if (w->phase() == Qt::ScrollMomentum)
            e.m_momentumPhase = PhaseChanged;
        else
            e.m_phase = phaseFor(w->phase());
        return e;
    }
    case QEvent::NativeGesture: {
        auto *g = static_cast<QNativeGestureEvent *>(event);
        e.m_windowPos = g->position();
        e.m_globalPos = g->globalPosition();
        e.m_modifierFlags = modifierFlagsForQt(g->modifiers());
        e.m_timestamp = double(g->timestamp()) / 1000.0;
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture: e.m_type = BeginGesture; break;
        case Qt::EndNativeGesture: e.m_type = EndGesture; break;
        case Qt::ZoomNativeGesture:
            e.m_type = Magnify;
            e.m_magnification = g->value();
            break;
        case Qt::RotateNativeGesture:
            e.m_type = Rotate;
            e.m_rotation = -g->value();   // Qt turns clockwise-positive
            break;
        case Qt::SmartZoomNativeGesture: e.m_type = SmartMagnify; break;
        case Qt::SwipeNativeGesture: e.m_type = Swipe; break;
        // Gestures without a counterpart, such as panning, become None but still carry position,
        // flags and time.
        default: e.m_type = None; break;
        }
        return e;
    }
    default:
        // Other event types give back an event with just the window and its height filled in.
        return e;
    }
}
