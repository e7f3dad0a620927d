// Snapshots: the state of every object of the running scene, with the store
// and the game-wide state, as one JSON object.
#pragma once

#include <string_view>

#include "engine/engine.h"
#include "platform/ads/test_network.h"
#include "platform/game_description.h"
#include "platform/play/json_out.h"

namespace kiln::play {

// What a snapshot adds to the engine's own state: the game's sections and the
// test ad network's "ads". Either may be null, and its part is left out.
struct SnapshotExtras {
    const GameDescription* game = nullptr;
    ads::TestAdNetwork* ads = nullptr;
};

// A behaviour field's value as JSON: numbers, text, [x, y, z], [r, g, b, a],
// or an object reference as its name (null when unset).
Json field_json(const FieldValue& v);

// One object's entry of "objects".
Json object_json(Engine& engine, SceneObject& o);

// The whole snapshot: "label", "t", "scene", "objects", the game's sections,
// "prefs" and "ads".
Json snapshot(Engine& engine, std::string_view label, const SnapshotExtras& extras = {});

}  // namespace kiln::play
