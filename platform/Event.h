#pragma once
// An input event as the application's code sees it: the event-type numbers,
// virtual key codes and modifier flags of the platform the application was
// written for, made from Qt's input events (Ctrl stands for Command).
// Window locations are given both in Qt's y-down window coordinates and in
// the y-up coordinates that the OpenGL view's math uses.
#include <QPointF>
#include <QString>
#include <QtGlobal>

class QEvent;
class QWidget;
class QWindow;

class Event {
public:
    enum Type : int {
        None = 0,
        LeftMouseDown = 1,
        LeftMouseUp = 2,
        RightMouseDown = 3,
        RightMouseUp = 4,
        MouseMoved = 5,
        LeftMouseDragged = 6,
        RightMouseDragged = 7,
        MouseEntered = 8,
        MouseExited = 9,
        KeyDown = 10,
        KeyUp = 11,
        FlagsChanged = 12,
        Rotate = 18,
        BeginGesture = 19,
        EndGesture = 20,
        ScrollWheel = 22,
        OtherMouseDown = 25,
        OtherMouseUp = 26,
        OtherMouseDragged = 27,
        Gesture = 29,
        Magnify = 30,
        Swipe = 31,
        SmartMagnify = 32,
    };

    // The bit of a type in a 64-bit event mask (bit number = the type).
    static constexpr quint64 maskForType(int type) { return type > 0 && type < 64 ? (quint64(1) << type) : 0; }
    static constexpr quint64 AnyEventMask = ~quint64(0);
    static constexpr quint64 KeyDownMask = quint64(1) << KeyDown;                               // 0x400
    static constexpr quint64 LeftMouseDownMask = quint64(1) << LeftMouseDown;                   // 0x2
    static constexpr quint64 AllButEnteredExitedMask = ~((quint64(1) << MouseEntered) | (quint64(1) << MouseExited));

    enum ModifierFlag : quint64 {
        CapsLockFlag = 0x10000,
        ShiftFlag = 0x20000,
        ControlFlag = 0x40000,   // Qt's Meta key
        OptionFlag = 0x80000,    // Alt
        CommandFlag = 0x100000,  // Ctrl
        NumericPadFlag = 0x200000,
        HelpFlag = 0x400000,
        FunctionFlag = 0x800000,
        DeviceIndependentFlagsMask = 0xffff0000,
    };

    // Scroll and gesture phases (bit values).
    enum Phase : int {
        PhaseNone = 0,
        PhaseBegan = 1,
        PhaseStationary = 2,
        PhaseChanged = 4,
        PhaseEnded = 8,
        PhaseCancelled = 16,
        PhaseMayBegin = 32,
    };

    // Virtual key codes (the physical key, US layout).
    enum KeyCode : int {
        KeyA = 0, KeyS = 1, KeyD = 2, KeyF = 3, KeyH = 4, KeyG = 5, KeyZ = 6, KeyX = 7, KeyC = 8, KeyV = 9,
        KeyB = 11, KeyQ = 12, KeyW = 13, KeyE = 14, KeyR = 15, KeyY = 16, KeyT = 17,
        Key1 = 18, Key2 = 19, Key3 = 20, Key4 = 21, Key6 = 22, Key5 = 23, KeyEqual = 24, Key9 = 25, Key7 = 26,
        KeyMinus = 27, Key8 = 28, Key0 = 29, KeyRightBracket = 30, KeyO = 31, KeyU = 32, KeyLeftBracket = 33,
        KeyI = 34, KeyP = 35, KeyReturn = 36, KeyL = 37, KeyJ = 38, KeyQuote = 39, KeyK = 40, KeySemicolon = 41,
        KeyBackslash = 42, KeyComma = 43, KeySlash = 44, KeyN = 45, KeyM = 46, KeyPeriod = 47, KeyTab = 48,
        KeySpace = 49, KeyGrave = 50, KeyDelete = 51, KeyEscape = 53, KeyCommand = 55, KeyShift = 56,
        KeyCapsLock = 57, KeyOption = 58, KeyControl = 59, KeyRightShift = 60, KeyRightOption = 61,
        KeyRightControl = 62, KeyFunction = 63, KeyF17 = 64, KeyKeypadDecimal = 65, KeyKeypadMultiply = 67,
        KeyKeypadPlus = 69, KeyKeypadClear = 71, KeyKeypadDivide = 75, KeyKeypadEnter = 76, KeyKeypadMinus = 78,
        KeyF18 = 79, KeyF19 = 80, KeyKeypadEquals = 81, KeyKeypad0 = 82, KeyKeypad1 = 83, KeyKeypad2 = 84,
        KeyKeypad3 = 85, KeyKeypad4 = 86, KeyKeypad5 = 87, KeyKeypad6 = 88, KeyKeypad7 = 89, KeyF20 = 90,
        KeyKeypad8 = 91, KeyKeypad9 = 92, KeyF5 = 96, KeyF6 = 97, KeyF7 = 98, KeyF3 = 99, KeyF8 = 100,
        KeyF9 = 101, KeyF11 = 103, KeyF13 = 105, KeyF16 = 106, KeyF14 = 107, KeyF10 = 109, KeyF12 = 111,
        KeyF15 = 113, KeyHelp = 114, KeyHome = 115, KeyPageUp = 116, KeyForwardDelete = 117, KeyF4 = 118,
        KeyEnd = 119, KeyF2 = 120, KeyPageDown = 121, KeyF1 = 122, KeyLeftArrow = 123, KeyRightArrow = 124,
        KeyDownArrow = 125, KeyUpArrow = 126,
        KeyUnknown = 0xffff,
    };

    // Characters of the function keys, as charactersIgnoringModifiers gives them.
    enum FunctionKeyChar : char16_t {
        UpArrowChar = 0xF700, DownArrowChar = 0xF701, LeftArrowChar = 0xF702, RightArrowChar = 0xF703,
        F1Char = 0xF704, ForwardDeleteChar = 0xF728, HomeChar = 0xF729, EndChar = 0xF72B,
        PageUpChar = 0xF72C, PageDownChar = 0xF72D, HelpChar = 0xF746,
        DeleteChar = 0x7F, ReturnChar = 0x0D, EnterChar = 0x03, TabChar = 0x09, EscapeChar = 0x1B,
    };

    Event() = default;

    // The event for a Qt input event, or an event of type None when Qt's event
    // is not an input event this layer maps. window is the QWindow it reached.
    static Event fromQtEvent(QEvent *event, QWindow *window);

    // Builders for synthetic events (tests, and code that posts its own events).
    static Event keyEvent(Type type, int keyCode, const QString &characters, quint64 modifierFlags = 0,
                          bool isARepeat = false);
    static Event mouseEvent(Type type, const QPointF &windowPos, quint64 modifierFlags = 0, int clickCount = 1);

    // The mapping tables.
    static int virtualKeyCodeForQtKey(int qtKey, bool keypad);
    static QString charactersIgnoringModifiersForQtKey(int qtKey, bool shift, const QString &text);
    static quint64 modifierFlagsForQt(Qt::KeyboardModifiers modifiers);

    Type type() const { return m_type; }
    quint64 typeMask() const { return maskForType(m_type); }
    bool isValid() const { return m_type != None; }

    // Keys.
    int keyCode() const { return m_keyCode; }
    QString characters() const { return m_characters; }
    QString charactersIgnoringModifiers() const { return m_charactersIgnoringModifiers; }
    bool isARepeat() const { return m_isARepeat; }
    int qtKey() const { return m_qtKey; }

    quint64 modifierFlags() const { return m_modifierFlags; }
    bool hasModifier(quint64 flag) const { return (m_modifierFlags & flag) == flag; }

    // Pointer.
    QPointF windowPos() const { return m_windowPos; }            // Qt coordinates, y down, in logical pixels
    QPointF locationInWindow() const;                           // y up from the window's bottom edge
    QPointF globalPos() const { return m_globalPos; }
    int clickCount() const { return m_clickCount; }
    int buttonNumber() const { return m_buttonNumber; }          // 0 left, 1 right, 2 middle, ...

    // Scroll wheel.
    double scrollingDeltaX() const { return m_scrollingDeltaX; }
    double scrollingDeltaY() const { return m_scrollingDeltaY; }
    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }
    bool hasPreciseScrollingDeltas() const { return m_precise; }
    int phase() const { return m_phase; }
    int momentumPhase() const { return m_momentumPhase; }
    bool isTouchpad() const { return m_touchpad; }
    // The deltas are inverted from the device (natural scrolling).
    bool isDirectionInvertedFromDevice() const { return m_inverted; }

    // Gestures.
    double magnification() const { return m_magnification; }
    double rotation() const { return m_rotation; }   // degrees, counter-clockwise positive

    double timestamp() const { return m_timestamp; }   // seconds
    QWindow *window() const { return m_window; }
    // The top-level widget of the window, or null.
    QWidget *windowWidget() const;
    double windowHeight() const { return m_windowHeight; }

    // Setters for code that synthesises events (the phase synthesiser, tests).
    void setPhase(int phase) { m_phase = phase; }
    void setMomentumPhase(int phase) { m_momentumPhase = phase; }
    void setScrollingDeltas(double dx, double dy, bool precise)
    {
        m_scrollingDeltaX = dx; m_scrollingDeltaY = dy; m_deltaX = dx; m_deltaY = dy; m_precise = precise;
    }
    void setMagnification(double m) { m_magnification = m; }
    void setRotation(double degrees) { m_rotation = degrees; }
    void setWindow(QWindow *window, double height) { m_window = window; m_windowHeight = height; }
    void setTimestamp(double seconds) { m_timestamp = seconds; }
    void setType(Type type) { m_type = type; }
    void setTouchpad(bool touchpad) { m_touchpad = touchpad; }
    void setDirectionInvertedFromDevice(bool inverted) { m_inverted = inverted; }

private:
    Type m_type = None;
    int m_keyCode = KeyUnknown;
    int m_qtKey = 0;
    QString m_characters;
    QString m_charactersIgnoringModifiers;
    bool m_isARepeat = false;
    quint64 m_modifierFlags = 0;
    QPointF m_windowPos;
    QPointF m_globalPos;
    int m_clickCount = 0;
    int m_buttonNumber = 0;
    double m_scrollingDeltaX = 0, m_scrollingDeltaY = 0, m_deltaX = 0, m_deltaY = 0;
    bool m_precise = false;
    bool m_touchpad = false;
    bool m_inverted = false;
    int m_phase = PhaseNone;
    int m_momentumPhase = PhaseNone;
    double m_magnification = 0;
    double m_rotation = 0;
    double m_timestamp = 0;
    QWindow *m_window = nullptr;
    double m_windowHeight = 0;
};
