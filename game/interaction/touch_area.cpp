#include "game/interaction/touch_area.h"

#include <cmath>

#include "engine/engine.h"

namespace kiln::game {

void ensure_touch_area(SceneObject& object) {
    BoxCollider* c = object.collider();
    if (!c) return;
    const SceneObject* cam = object.engine().camera_object();
    const float half_height = cam && cam->camera() ? cam->camera()->half_height : 5.0f;
    const float unit = 2 * half_height / kScreenHeight;  // world units per pixel
    const float least = kMinTouchPixels * unit, grown = least * kTouchMargin;
    const Vec3 scale = object.lossy_scale();
    // A collider of a finger's size already keeps the contacts it was made for.
    const auto grow = [&](float& size, float s) {
        if (s == 0 || std::fabs(size * s) >= least) return;  // shrunk away for now, or large enough
        size = grown / std::fabs(s);
    };
    grow(c->size.x, scale.x);
    grow(c->size.y, scale.y);
}

}  // namespace kiln::game
