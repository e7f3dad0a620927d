// Snapshots: the state of every object of the running scene, with the store
// and the game-wide state, as one JSON object.
#pragma once

#include <string_view>

#include "engine/engine.h"
#include "platform/headless/json_out.h"

namespace kiln::headless {

// A behaviour field's value as JSON: numbers, text, [x, y, z], [r, g, b, a],
// or an object reference as its name (null when unset).
Json field_json(const FieldValue& v);

// One object's entry of "objects".
Json object_json(Engine& engine, SceneObject& o);

// The whole snapshot: "label", "t", "scene", "objects", the game state the
// hooks add, "prefs" and "ads" (once the ad network reports one).
Json snapshot(Engine& engine, std::string_view label);

}  // namespace kiln::headless
