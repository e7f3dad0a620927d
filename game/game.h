// The game as the backends see it: the scene catalogue and every behaviour
// class that a scene file may name. The levels themselves, in play order,
// are game/common/catalogue.h's.
#pragma once

#include "engine/engine.h"
#include "engine/registry.h"

namespace kiln::game {

// Adds the scenes of the catalogue (game/common/catalogue.h) under their
// build indexes.
void add_catalogue(Engine& engine);

// Registers every behaviour class of the game.
void register_behaviours(BehaviourRegistry& registry);

}  // namespace kiln::game
