// Looping motion effects that designers place on scene objects: arrows that
// nudge back and forth, spinners, a scale wobble and an item that darts from
// side to side. Each issues its tween requests when it begins (x0, y0: the
// world position at that moment) and does no work per frame. `TimeHandler`
// holds a timer's numbers and its text mesh but shows nothing.
#pragma once

#include "engine/behaviour.h"

namespace kiln::game {

// Nudges 0.2 to the left and to depth -1, and back, for ever.
class rightarrow : public Behaviour {
    KILN_BEHAVIOUR(rightarrow)

public:
    void start() override;
};

// Nudges 0.2 down and to the left, to depth 0, and back, for ever.
class arrowneweffect : public Behaviour {
    KILN_BEHAVIOUR(arrowneweffect)

public:
    void start() override;
};

// Spins anticlockwise, three turns per loop at 900 degrees per second.
class LoopRotate : public Behaviour {
    KILN_BEHAVIOUR(LoopRotate)

public:
    void start() override;
};

// Spins clockwise, three turns per loop at 300 degrees per second (belts).
class beltrotate : public Behaviour {
    KILN_BEHAVIOUR(beltrotate)

public:
    void start() override;
};

// Tilts by 5 degrees, then turns very slowly towards z -15000 and stops there.
class Rotation : public Behaviour {
    KILN_BEHAVIOUR(Rotation)

public:
    void start() override;
};

// The jelly pattern with the spring ease: (0.85, 1), then (1, 0.85) for ever.
class scale2 : public Behaviour {
    KILN_BEHAVIOUR(scale2)

public:
    void start() override;
    void scaleeffect();
};

// Darts to a fresh random world x in 0.29..2.93 every 0.4 s while its tweens run.
class zigzag : public Behaviour {
    KILN_BEHAVIOUR(zigzag)

public:
    void start() override;
    void itemmove();
    void itemmove2();
};

class TimeHandler : public Behaviour {
    KILN_BEHAVIOUR(TimeHandler)

public:
    float f_Seconds = 50;
    float f_Munites = 0;
    float f_Miliseconds = 0;

    void start() override;
    TextMesh* timer_mesh() const { return timer; }

private:
    TextMesh* timer = nullptr;
};

}  // namespace kiln::game
