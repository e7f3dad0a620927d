// Scene files: one JSON file per scene, read and checked before anything is
// created, so that a bad file never leaves a half-built scene. The format is
// described in docs/scene-format.md.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/registry.h"
#include "platform/data/scene_desc.h"
#include "platform/data/scene_text.h"

namespace kiln::data {

// A scene file larger than this is refused unread.
inline constexpr std::size_t kMaxSceneBytes = 8u << 20;
// The most objects one scene file may hold, children included; the game's
// busiest scene has a few hundred.
inline constexpr std::size_t kMaxSceneObjects = 10000;

// Reads and checks scene text; returns a factory that builds the scene, or an
// empty one with `error` naming the file, the place and what was expected.
// The factory only creates objects; it cannot fail.
Engine::SceneFactory parse_scene(const std::string& text, const std::string& file_name,
                                 const BehaviourRegistry& registry, std::string& error);

// As above, and the file's "scene" name must be `expected_scene`.
Engine::SceneFactory parse_scene(const std::string& text, const std::string& file_name,
                                 const BehaviourRegistry& registry, std::string& error,
                                 std::string_view expected_scene);

// The first half of parse_scene: the checked description, or null with
// `error`, for a caller that looks at the scene before it is built.
std::shared_ptr<const SceneDesc> check_scene_text(const std::string& text, const std::string& file_name,
                                                  const BehaviourRegistry& registry, std::string& error,
                                                  std::string_view expected_scene = {});
// The second half: a factory that builds a checked description.
Engine::SceneFactory scene_factory(std::shared_ptr<const SceneDesc> desc);

// A scene source that reads <scenes_dir>/<SceneName>.json for each load, with
// the catalogue's spelling of the name. `registry` must outlive the source.
Engine::SceneSource scene_source(std::string scenes_dir, const BehaviourRegistry& registry);

}  // namespace kiln::data
