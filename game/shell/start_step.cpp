/*
 * Sends one named step to a target object when its scene starts, either at once or through a
 * delayed call by the name "fire", which klass() registers for that purpose.
 */
#include "game/shell/start_step.h"

namespace kiln::game {

const BehaviourClass& StartStep::klass() {
    static const BehaviourClass c = BehaviourClass::of<StartStep>(
        "StartStep", {kiln::step("fire", &StartStep::fire)},
        {field("target", &StartStep::target), field("step", &StartStep::step), field("delay", &StartStep::delay)});
    return c;
}

void StartStep::start() {
    if (delay > 0)
        after(delay, "fire");
    else
        fire();
}

void StartStep::fire() {
    SceneObject& to = target.empty() ? object() : find(target.name);
    engine().send_required(to, step, nullptr);
}

}  // namespace kiln::game
