// `MoveTo`: issues one world-space move of any object on request. It has no
// fields and no per-frame work. Its one step, `Moveto`, takes eight arguments,
// more than a step sent by name can carry, so it is called directly.
#pragma once

#include <string>

#include "engine/behaviour.h"

namespace kiln::game {

class MoveTo : public Behaviour {
    KILN_BEHAVIOUR(MoveTo)
public:
    void Moveto(SceneObject& object, float x, float y, float duration, float delay, int ease,
                const std::string& then, SceneObject* receiver);
};

}  // namespace kiln::game
