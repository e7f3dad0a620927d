// The least a small finger can hit: every button and every offered object
// has a hit area of at least 80 x 80 px at 1280 x 720. A collider smaller than
// that, as its object stands when it is offered, grows about its centre (it
// may be larger than the picture) to the least with a margin for the wobbles
// and pulses that shrink an object for a moment. One that is large enough is
// left as it is; one that wobbles near the least is given a larger collider in
// its scene.
#pragma once

#include "engine/object.h"

namespace kiln::game {

inline constexpr float kMinTouchPixels = 80;
inline constexpr float kTouchMargin = 1.25f;

// Grows the collider of `object` (when it has one) to the least touch area.
void ensure_touch_area(SceneObject& object);

}  // namespace kiln::game
