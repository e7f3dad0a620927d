/*
 * Fits the logical screen into a window, centred and undistorted, and maps window points back onto
 * it.
 */
#include "platform/screen/letterbox.h"

#include <algorithm>

namespace kiln::screen {

Letterbox letterbox_for(float window_w, float window_h) {
    Letterbox b;
    if (window_w <= 0 || window_h <= 0) return b;
    // The smaller ratio fits both sides: a 1280x1024 window gives scale 1 and bars of 152 above
    // and below.
    b.scale = std::min(window_w / kScreenWidth, window_h / kScreenHeight);
    b.w = kScreenWidth * b.scale;
    b.h = kScreenHeight * b.scale;
    b.x = (window_w - b.w) / 2;
    b.y = (window_h - b.h) / 2;
    return b;
}

Vec2 window_to_logical(const Letterbox& box, float wx, float wy) {
    float s = box.scale > 0 ? box.scale : 1;
    return clamp_to_screen({(wx - box.x) / s, (wy - box.y) / s});
}

}  // namespace kiln::screen
