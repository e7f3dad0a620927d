// The game as the backends see it: the scene catalogue and every behaviour
// class that a scene file may name.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"

namespace kiln::game {

// Adds the scenes in build order: "scene1" at 0, the levels "Scene2".."Scene8"
// at 1..7, "loading" at 8.
void add_catalogue(Engine& engine);

// The levels in the order they are played: "Scene2".."Scene8".
std::vector<std::string> levels();

// Registers every behaviour class of the game.
void register_behaviours(BehaviourRegistry& registry);

}  // namespace kiln::game
