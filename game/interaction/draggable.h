// "Make X draggable", the idiom every level uses to offer an object: attach a
// drag controller, then resume the object's paused tweens if it already
// carries a jelly wobble, or attach one if it does not.
#pragma once

#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

void make_draggable(Engine& engine, SceneObject& object);
// By name; false (and one error line) when the scene lacks the object.
bool make_draggable(Engine& engine, std::string_view name);

}  // namespace kiln::game
