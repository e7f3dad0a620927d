/*
 * Turns controller buttons and stick movements into key names and passes them to the game's input
 * queue. pad_key and StickKeys::move only produce names; press_pad looks the name up and delivers
 * it. StickKeys alone remembers anything between calls, so its movements must arrive in order.
 */
#include "platform/screen/gamepad.h"

namespace kiln::screen {

PadKey pad_key(PadButton b) {
    switch (b) {
        case PadButton::A: return {"return"};
        case PadButton::B: return {"escape"};
        case PadButton::Back:
        case PadButton::Start: return {"back"};
        case PadButton::LeftShoulder: return {"tab", true};
        case PadButton::RightShoulder: return {"tab"};
        case PadButton::Up: return {"up"};
        case PadButton::Down: return {"down"};
        case PadButton::Left: return {"left"};
        case PadButton::Right: return {"right"};
        default: return {};
    }
}

PadButton standard_pad_button(int index) {
    switch (index) {
        case 0: return PadButton::A;
        case 1: return PadButton::B;
        case 2: return PadButton::X;
        case 3: return PadButton::Y;
        case 4: return PadButton::LeftShoulder;
        case 5: return PadButton::RightShoulder;
        case 8: return PadButton::Back;
        case 9: return PadButton::Start;
        case 12: return PadButton::Up;
        case 13: return PadButton::Down;
        case 14: return PadButton::Left;
        case 15: return PadButton::Right;
        case 16: return PadButton::Guide;
        default: return PadButton::Other;
    }
}

std::string_view StickKeys::move(PadAxis axis, float value) {
    if (axis == PadAxis::Other) return {};
    int& pushed = pushed_[axis == PadAxis::LeftX ? 0 : 1];
    const int now = value >= kStickPress ? 1 : value <= -kStickPress ? -1 : 0;
    // Held out: nothing new until it comes back (a swing straight across to
    // the other side is a new push).
    if (pushed != 0 && now != -pushed) {
        // The gap between the two limits stops a trembling stick from repeating: 0.7 gives
        // "right", 0.5 gives nothing and still counts as held, 0.2 clears the push, and the next
        // 0.7 gives "right" again.
        if (value > -kStickRelease && value < kStickRelease) pushed = 0;
        return {};
    }
    if (now == 0) return {};
    pushed = now;
    if (axis == PadAxis::LeftX) return pushed > 0 ? "right" : "left";
    return pushed > 0 ? "down" : "up";
}

void press_pad(PointerQueue& input, PadKey key, bool down) {
    if (key.key == "back") return input.back(down);
    Key k{};
    if (!key_from_name(key.key, k)) return;
    // A key is sent on the press alone, while the back key gets both press and release.
    if (down) input.key(k, key.shift);
    if (k == Key::Escape) input.back(down);
}

}  // namespace kiln::screen
