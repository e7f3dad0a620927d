// StartStep: a trigger set in a scene. When the scene starts (after `delay`
// seconds of game time) it sends `step` to `target`, or to its own object when
// no target is set. The start scene uses it to begin the logo sequence.
#pragma once

#include <string>

#include "engine/engine.h"

namespace kiln::game {

class StartStep : public Behaviour {
    KILN_BEHAVIOUR(StartStep)
public:
    void start() override;
    void fire();

    ObjectRef target;
    std::string step;
    float delay = 0;
};

}  // namespace kiln::game
