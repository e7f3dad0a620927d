#include "engine/input.h"

namespace kiln {

bool InputState::pointer(Vec2& pos, bool& down, bool& went_down, bool& went_up) const {
    if (!touches.empty()) {
        const Touch& t = touches.front();
        pos = t.position;
        went_down = t.phase == TouchPhase::Began;
        went_up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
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
