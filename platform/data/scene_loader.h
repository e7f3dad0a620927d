// Scene files: one JSON file per scene, read and checked before anything is
// created, so that a bad file never leaves a half-built scene.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/registry.h"

namespace kiln::data {

// Reads and checks scene text; returns a factory that builds the scene, or an
// empty one with `error` naming the file, the place and what was expected.
Engine::SceneFactory parse_scene(const std::string& text, const std::string& file_name,
                                 const BehaviourRegistry& registry, std::string& error);

// A scene source that reads <scenes_dir>/<SceneName>.json for each load.
Engine::SceneSource scene_source(std::string scenes_dir, const BehaviourRegistry& registry);

}  // namespace kiln::data
