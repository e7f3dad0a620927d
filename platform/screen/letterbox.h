// The letterbox: where the logical 1280x720 screen sits inside a window or
// page of any size (largest 16:9 rectangle, centred, bars around it), and the
// mapping of window points onto the logical screen. Every backend with a
// screen maps the pointer through it.
#pragma once

#include "engine/engine.h"
#include "engine/math.h"

namespace kiln::screen {

struct Letterbox {
    float x = 0, y = 0;           // top-left of the picture in the window
    float w = kScreenWidth, h = kScreenHeight;
    float scale = 1;              // window units per logical pixel
};

Letterbox letterbox_for(float window_w, float window_h);

// A window point as a logical screen point; points on the bars clamp to the
// nearest edge of the picture.
Vec2 window_to_logical(const Letterbox& box, float wx, float wy);

}  // namespace kiln::screen
