// The voice line: every level praises the child with one of the fourteen
// audio objects "random1".."random14", chosen uniformly, on the voice
// channel, in the player's language.
#pragma once

#include "engine/engine.h"

namespace kiln::game {

// Plays one voice line. A scene without the chosen object stops the running
// step, as any missing object does.
void random_voice(Engine& engine);

}  // namespace kiln::game
