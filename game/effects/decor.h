// Arrow, button, blink, slide and scroll effects that designers place on
// scene objects (a few are attached by the levels):
//   - tween effects that start a never-ending ping-pong when they begin;
//   - timed effects driven by a waiting routine (blink, slide);
//   - per-frame scrolling of an object or of a background texture.
#pragma once

#include <string>

#include "engine/behaviour.h"

namespace kiln::game {

// The platform's default text for a float: the shortest text that reads back
// as the same float, in fixed notation, switching to "1E-05" style for tiny
// and huge magnitudes.
std::string default_decimal(float v);

// Squeezes the x scale to 0.98 and back at 0.1 per second.
class ArrowEffect : public Behaviour {
    KILN_BEHAVIOUR(ArrowEffect)

public:
    void start() override;
};

// Tilts by 5 degrees, then rocks between there and z -5 at 45 degrees per second.
class ButtonEffect : public Behaviour {
    KILN_BEHAVIOUR(ButtonEffect)

public:
    void start() override;
};

// Nudges 0.2 down and to depth -1, and back, for ever.
class DownArrowEffect : public Behaviour {
    KILN_BEHAVIOUR(DownArrowEffect)

public:
    void start() override;
};

// Pulses the scale to (1.1, 1.1) and back with an elastic overshoot.
class ScaleBtnEffect : public Behaviour {
    KILN_BEHAVIOUR(ScaleBtnEffect)

public:
    void start() override;
};

// Flickers the own sprite: hidden, then shown, each for a random time of at
// most one second, for as long as the behaviour is enabled.
class BlinkEffect : public Behaviour {
    KILN_BEHAVIOUR(BlinkEffect)

public:
    void start() override;
    void on_disable() override;
    Routine blinkEffect();

private:
    float time = 0;
};

// A one-off turn about one axis that removes itself afterwards. Nothing starts
// it by itself; a caller runs `slide` (or starts `slideEffect` as a routine).
class SlideEffect : public Behaviour {
    KILN_BEHAVIOUR(SlideEffect)

public:
    SlideEffect() = default;
    SlideEffect(float angle, float time, float speed, std::string axis)
        : angle(angle), time(time), speed(speed), axis(std::move(axis)) {}

    static inline bool isSlideEffectDone = false;

    Routine slideEffect(float angle, float time, float speed, std::string axis);
    // Starts the slide routine with the values given at construction.
    void slide();
    void rotateDone();

private:
    float angle = 0;
    float time = 0;
    float speed = 0;
    std::string axis;
};

// Moves the object along its own axes by speed * direction per second.
class ScrollScript : public Behaviour {
    KILN_BEHAVIOUR(ScrollScript)

public:
    Vec3 speed{3, 0, 0};       // x and y used
    Vec3 direction{-1, 0, 0};  // x and y used

    void update() override;
};

// Scrolls the own sprite's texture with game time, logs the offset each frame
// and starts the "collision" particles; the offset is put back when disabled.
class bgScrollling : public Behaviour {
    KILN_BEHAVIOUR(bgScrollling)

public:
    float speed = 0;

    void start() override;
    void update() override;
    void on_disable() override;

private:
    Vec2 savedOffset{};
};

}  // namespace kiln::game
