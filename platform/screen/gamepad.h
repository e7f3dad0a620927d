// A game controller plays as the keyboard does: its buttons and its left
// stick become the game's keys, by their lower-case names ("return",
// "escape", "tab", the arrows) or the back key ("back"), and go into the same
// key input as the keyboard's. The window (SDL's game controllers) and the
// page (the browser's standard gamepad layout) both map through here.
//
//   d-pad, left stick   up, down, left, right
//   shoulders           tab (the left one with shift: the focus steps back)
//   A (bottom)          return          B (right)   escape
//   Back, Start         back (the back key: the exit question, or home)
//
// The stick gives one arrow per push: a push past kStickPress, held, gives no
// more until the stick has come back inside kStickRelease.
#pragma once

#include <array>
#include <string_view>

#include "platform/screen/pointer_queue.h"

namespace kiln::screen {

enum class PadButton { A, B, X, Y, Back, Guide, Start, LeftShoulder, RightShoulder, Up, Down, Left, Right, Other };

// What a button press means to the game.
struct PadKey {
    std::string_view key{};  // a key name, "back" for the back key, "" for nothing
    bool shift = false;
};
PadKey pad_key(PadButton b);

// A button of the browser's standard gamepad layout, by its index (0 the
// bottom face button, 8 and 9 Back and Start, 12 to 15 the d-pad).
PadButton standard_pad_button(int index);

enum class PadAxis { LeftX, LeftY, Other };
// An axis of the standard layout: 0 and 1 are the left stick's.
inline PadAxis standard_pad_axis(int index) {
    return index == 0 ? PadAxis::LeftX : index == 1 ? PadAxis::LeftY : PadAxis::Other;
}

inline constexpr float kStickPress = 0.6f, kStickRelease = 0.3f;

// The left stick's pushes, per controller: feed every movement of an axis
// (-1 .. 1, y down) and take the arrow it gives, if any.
class StickKeys {
public:
    std::string_view move(PadAxis axis, float value);

private:
    std::array<int, 2> pushed_{0, 0};  // per axis: -1, 0 or 1
};

// Gives a button's key (or the stick's arrow) to the key input, as the
// keyboard gives it: Escape is the back key too, as the keyboard's is.
void press_pad(PointerQueue& input, PadKey key, bool down);

}  // namespace kiln::screen
