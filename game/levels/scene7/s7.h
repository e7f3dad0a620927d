// Level Scene7: the child picks a colour, pours it, rubs the piece with the
// tool, places the items and colours them.
//
// `s7` sits on the scene object "Scene7". Its two class-wide values belong to
// the process, not to the scene: the chosen colour `parnum`, which Scene8
// reads too, and the rub counter `toolcounter`, which the level's tool rule
// counts up.
#pragma once

#include "engine/registry.h"
#include "game/levels/level.h"

namespace kiln::game {

class s7 : public Level {
    KILN_BEHAVIOUR(s7)

public:
    // Class-wide, kept across scene loads.
    static inline int parnum = 0;       // the chosen colour, 1 to 6; 0 before any choice
    static inline int toolcounter = 0;  // movements of the tool counted inside its working area
};

// Registers `s7` for scene files.
void register_scene7(BehaviourRegistry& registry);

}  // namespace kiln::game
