/*
 * Offers an object to the finger by giving it a drag controller and a wobble, and can end that
 * wobble while leaving the controller in place.
 */
#include "game/interaction/draggable.h"

#include "game/effects/attention.h"
#include "game/interaction/drag.h"

namespace kiln::game {

void make_draggable(Engine& engine, SceneObject& object) {
    engine.attach<dg>(object);
    // An accepted drop ends the drag without a release, so tweens paused by that grab would stay
    // paused without this resume.
    if (object.has<jellyeffect>())
        engine.tweens().resume(object);
    else
        engine.attach<jellyeffect>(object);
}

bool make_draggable(Engine& engine, std::string_view name) {
    SceneObject* o = engine.find(name);
    if (!o) {
        engine.log().error(LogItem::MissingObject,
                           "make draggable: no object named \"" + std::string(name) + "\"");
        return false;
    }
    make_draggable(engine, *o);
    return true;
}

void end_wobble(Engine& engine, SceneObject& object) {
    if (auto* jelly = object.get<jellyeffect>()) engine.destroy(*jelly);
    // Runs with or without a jelly effect, so other tweens on the object end too.
    engine.tweens().stop(object);
}

}  // namespace kiln::game
