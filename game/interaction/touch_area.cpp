#include "game/interaction/touch_area.h"

#include <cmath>

#include "engine/engine.h"

namespace kiln::game {

void ensure_touch_area(SceneObject& object) {
    BoxCollider* c = object.collider();
    if (!c) return;
    const SceneObject* cam = object.engine().camera_object();
    const float half_height = cam && cam->camera() ? cam->camera()->half_height : 5.0f;
    const float least = kMinTouchPixels * kTouchMargin * 2 * half_height / kScreenHeight;  // world units
    const Vec3 scale = object.lossy_scale();
    const auto grow = [least](float& size, float s) {
        if (s == 0) return;  // shrunk away for now: nothing to measure
        size = std::max(std::fabs(size), least / std::fabs(s));
    };
    grow(c->size.x, scale.x);
    grow(c->size.y, scale.y);
}

}  // namespace kiln::game
