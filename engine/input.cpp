/*
 * Maps key names to Key values and back through one table, and folds touches and the mouse into a
 * single pointer in which a touch wins over the mouse.
 */
#include "engine/input.h"

#include <array>

namespace kiln {

namespace {
// Must stay in the order of Key, whose values index it: Key::Left is 3 and finds "left".
constexpr std::array<std::string_view, kKeyCount> kKeyNames{"return", "space", "tab",  "left",
                                                            "right",  "up",    "down", "escape"};
}  // namespace

bool key_from_name(std::string_view name, Key& key) {
    for (int i = 0; i < kKeyCount; ++i)
        if (kKeyNames[static_cast<std::size_t>(i)] == name) {
            key = static_cast<Key>(i);
            return true;
        }
    return false;
}

std::string_view key_name(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

bool InputState::device_pointer() const {
    // With guided set, the guided finger takes up one touch, so a device finger shows only from
    // the second on.
    return touches.size() > (guided ? 1u : 0u) || mouse_held || mouse_went_down || mouse_went_up;
}

bool InputState::pointer(Vec2& pos, bool& down, bool& went_down, bool& went_up) const {
    if (!touches.empty()) {
        const Touch& t = touches.front();
        pos = t.position;
        went_down = t.phase == TouchPhase::Began;
        went_up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A lifted touch still returns true, with down false, so the caller gets its release
        // position.
        down = !went_up;
        return true;
    }
    pos = mouse;
    down = mouse_held;
    went_down = mouse_went_down;
    went_up = mouse_went_up;
    return down || went_down || went_up;
}

}  // namespace kiln
