// Input as the engine sees it in one frame: touches with finger ids and
// phases, the mouse, the back key and the keys that play without a pointer.
// Positions are in screen pixels of the logical screen (origin top-left,
// y down); the backend maps its window onto it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace kiln {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    Vec2 position{};
    TouchPhase phase = TouchPhase::Began;
};

// The keys the game answers, named as SDL names them, in lower case
// ("return", "space", "tab", "left", "right", "up", "down", "escape"). The
// window, the page and scripts all go through these names.
enum class Key : std::uint8_t { Return, Space, Tab, Left, Right, Up, Down, Escape };
inline constexpr int kKeyCount = 8;
// The key of a lower-case name; false for a name the game does not answer.
bool key_from_name(std::string_view name, Key& key);
std::string_view key_name(Key key);

// The finger id of the guided finger (Engine::guide_press): far above the
// ids a device gives its fingers, which count from 0.
inline constexpr int kGuidedFinger = 63;

struct InputState {
    std::vector<Touch> touches;
    bool multi_touch = true;   // the device reports touches
    Vec2 mouse{};
    bool mouse_held = false;
    bool mouse_went_down = false;  // this frame
    bool mouse_went_up = false;    // this frame
    bool back_held = false;
    bool back_went_down = false;   // this frame
    // Keys that went down this frame, one bit per Key (1 << key); each with
    // shift held has its bit in keys_shifted too. A key held down does not
    // repeat.
    std::uint16_t keys_went_down = 0;
    std::uint16_t keys_shifted = 0;
    // The first touch is the game's own guided finger, not the device's.
    bool guided = false;
    // While the engine takes the pointer as a switch (Engine::set_pointer_as_switch):
    // a finger or the mouse went down this frame.
    bool switch_pressed = false;

    bool went_down(Key k) const { return (keys_went_down >> static_cast<int>(k)) & 1u; }
    bool shifted(Key k) const { return (keys_shifted >> static_cast<int>(k)) & 1u; }
    void press_key(Key k, bool shift) {
        keys_went_down = static_cast<std::uint16_t>(keys_went_down | (1u << static_cast<int>(k)));
        if (shift) keys_shifted = static_cast<std::uint16_t>(keys_shifted | (1u << static_cast<int>(k)));
    }
    // Whether a real finger or the mouse is on the screen this frame (the
    // guided finger left out).
    bool device_pointer() const;

    // The pointer that drives grab, follow and release: the first touch, else the mouse.
    bool pointer(Vec2& pos, bool& down, bool& went_down, bool& went_up) const;
};

}  // namespace kiln
