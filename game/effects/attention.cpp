/*
 * Each effect issues its tween from start and does no work per frame. The jelly wobble takes two
 * tweens: the first names the step that issues the second.
 */
#include "game/effects/attention.h"

namespace kiln::game {

const BehaviourClass& jellyeffect::klass() {
    // The step's name must match the `.then` text in start, or the second tween is not reached.
    static const BehaviourClass c =
        BehaviourClass::of<jellyeffect>("jellyeffect", {step("scaleeffect", &jellyeffect::scaleeffect)});
    return c;
}

void jellyeffect::start() {
    tween(object(), {.kind = Scale, .x = 0.9f, .y = 1, .time = 0.3f, .ease = EaseOutElastic, .loop = PingPong,
                     .then = "scaleeffect"});
}

// The first swing has reached (0.9, 1): from here the wobble runs for ever.
void jellyeffect::scaleeffect() {
    tween(object(), {.kind = Scale, .x = 1, .y = 0.9f, .time = 0.8f, .ease = EaseOutElastic, .loop = PingPong});
}

const BehaviourClass& LeftArrowEffect::klass() {
    static const BehaviourClass c = BehaviourClass::of<LeftArrowEffect>("LeftArrowEffect", {});
    return c;
}

void LeftArrowEffect::start() {
    // The target is worked out once: from x = 1 the swing goes to 1.2.
    Vec3 p = object().position();
    tween(object(), {.kind = Move, .x = p.x + 0.2f, .y = p.y, .z = -1, .time = 0.5f, .ease = EaseOutSine,
                     .loop = PingPong});
}

}  // namespace kiln::game
