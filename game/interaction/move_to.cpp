#include "game/interaction/move_to.h"

#include "engine/engine.h"

namespace kiln::game {

const BehaviourClass& MoveTo::klass() {
    static const BehaviourClass c = BehaviourClass::of<MoveTo>("MoveTo", {});
    return c;
}

void MoveTo::Moveto(SceneObject& object, float x, float y, float duration, float delay, int ease,
                    const std::string& then, SceneObject* receiver) {
    // An ease number outside the table falls back to the default curve.
    auto curve = ease >= 0 && ease < EaseCurveCount ? static_cast<EaseCurve>(ease) : EaseOutExpo;
    engine().tween(object, {.kind = Move, .x = x, .y = y, .time = duration, .delay = delay, .ease = curve, .then = then},
                   receiver);
}

}  // namespace kiln::game
