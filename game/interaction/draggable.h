// "Make X draggable", the idiom every level uses to offer an object: attach a
// drag controller, then resume the object's paused tweens if it already
// carries a jelly wobble, or attach one if it does not; and its undoing.
#pragma once

#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

void make_draggable(Engine& engine, SceneObject& object);
// By name; false (and one error line) when the scene lacks the object.
bool make_draggable(Engine& engine, std::string_view name);

// Takes the jelly wobble away again: destroys the object's jelly effect, then
// stops its tweens (which ends the wobble and whatever a grab had paused).
// The object keeps the scale it has at that instant.
void end_wobble(Engine& engine, SceneObject& object);

}  // namespace kiln::game
