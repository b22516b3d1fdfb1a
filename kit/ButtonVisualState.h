#pragma once
// The visual state of a kit control, the key of its state images.
// The numbers are part of the system; the On flag is or-ed in for the "_ON"
// variants (for example 0x1001 for On and Roll).
namespace ButtonVisualState {
enum : int {
    Normal = 0,    // enabled, pointer outside, not pressed
    Roll = 1,      // enabled, pointer inside, not pressed
    Push = 2,      // enabled, mouse button held down on the control
    Disabled = 3,  // the control is disabled (wins over all others)
    Light = 4,     // the pulsing overlay image of a button (never computed)
};
constexpr int OnFlag = 0x1000;
}  // namespace ButtonVisualState
