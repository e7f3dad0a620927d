// The second half of a scene load: objects made from a checked description.
#pragma once

#include "engine/engine.h"
#include "platform/data/scene_desc.h"

namespace kiln::data {

// Creates the scene's objects with their components and behaviours. Cannot fail.
void build_scene(Engine& engine, const SceneDesc& scene);

}  // namespace kiln::data
