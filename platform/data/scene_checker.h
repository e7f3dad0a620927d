// The middle part of a scene load: the parsed file checked key by key, type
// by type, range by range and name by name, into the plain description the
// builder makes objects from. A bad file gets one message naming the file,
// the place (a path such as objects[3] ("truck").sprite.order) and what was
// expected.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/registry.h"
#include "platform/data/scene_desc.h"

namespace kiln::data {

// Checks a parsed scene file; with `expected_scene` not empty the file's
// "scene" name must be it. Null with `error` on the first problem.
std::shared_ptr<const SceneDesc> check_scene(const nlohmann::json& root, const std::string& file_name,
                                             const BehaviourRegistry& registry, std::string_view expected_scene,
                                             std::string& error);

// Text as the messages quote it: as a JSON string, cut after `max` bytes with "...".
std::string quote_text(std::string_view s, std::size_t max = 60);

}  // namespace kiln::data
