// Attention effects the levels attach at run time: the jelly wobble of an
// object that can be dragged next, and the sideways swing of the "next" and
// "home" buttons. Both work through tween requests issued when they begin,
// so pausing, resuming or stopping the object's tweens acts on them too.
#pragma once

#include "engine/behaviour.h"

namespace kiln::game {

// Wobbles the local scale between about (0.9, 1) and (1, 0.9). The targets are
// absolute scales; the z scale is left alone. Removing the wobble takes both
// destroying this behaviour and stopping the object's tweens.
class jellyeffect : public Behaviour {
    KILN_BEHAVIOUR(jellyeffect)

public:
    void start() override;
    void scaleeffect();
};

// Swings the object 0.2 to the right and to depth -1, and back, for ever.
class LeftArrowEffect : public Behaviour {
    KILN_BEHAVIOUR(LeftArrowEffect)

public:
    void start() override;
};

}  // namespace kiln::game
