// Input as the engine sees it in one frame: touches with finger ids and
// phases, the mouse, and the back key. Positions are in screen pixels of the
// logical screen (origin top-left, y down); the backend maps its window onto it.
#pragma once

#include <vector>

#include "engine/math.h"

namespace kiln {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    Vec2 position{};
    TouchPhase phase = TouchPhase::Began;
};

struct InputState {
    std::vector<Touch> touches;
    bool multi_touch = true;   // the device reports touches
    Vec2 mouse{};
    bool mouse_held = false;
    bool mouse_went_down = false;  // this frame
    bool mouse_went_up = false;    // this frame
    bool back_held = false;
    bool back_went_down = false;   // this frame

    // The pointer that drives grab, follow and release: the first touch, else the mouse.
    bool pointer(Vec2& pos, bool& down, bool& went_down, bool& went_up) const;
};

}  // namespace kiln
