/*
 * Defines looping effects as tween requests made in start(), with no per-frame code. Each klass()
 * builds its class record once, in a local static, and returns that same record afterwards. The
 * steps listed in a record tie a name to a method, and a tween's `then` uses such a name to go on:
 * scale2 reaches its second stage this way and zigzag keeps itself going. The arrows work out
 * their targets from the position at start, so an object has to be in its place by then.
 */
#include "game/effects/motion.h"

#include "engine/engine.h"

namespace kiln::game {

// --- arrows -------------------------------------------------------------------

const BehaviourClass& rightarrow::klass() {
    static const BehaviourClass c = BehaviourClass::of<rightarrow>("rightarrow", {});
    return c;
}

void rightarrow::start() {
    Vec3 p = object().position();
    tween(object(), {.kind = Move, .x = p.x - 0.2f, .y = p.y, .z = -1, .time = 0.5f, .ease = EaseOutSine,
                     .loop = PingPong});
}

const BehaviourClass& arrowneweffect::klass() {
    static const BehaviourClass c = BehaviourClass::of<arrowneweffect>("arrowneweffect", {});
    return c;
}

void arrowneweffect::start() {
    Vec3 p = object().position();
    tween(object(), {.kind = Move, .x = p.x - 0.2f, .y = p.y - 0.2f, .z = 0, .time = 0.5f, .ease = EaseOutSine,
                     .loop = PingPong});
}

// --- spinners -------------------------------------------------------------------

const BehaviourClass& LoopRotate::klass() {
    static const BehaviourClass c = BehaviourClass::of<LoopRotate>("LoopRotate", {});
    return c;
}

// Whole turns, so each loop ends where it began and the spin is seamless.
void LoopRotate::start() {
    // At 900 degrees per second the 1080 degrees of one loop take 1.2 s.
    tween(object(), {.kind = Rotate, .z = 1080, .speed = 900, .ease = Linear, .loop = Loop});
}

const BehaviourClass& beltrotate::klass() {
    static const BehaviourClass c = BehaviourClass::of<beltrotate>("beltrotate", {});
    return c;
}

void beltrotate::start() {
    // Also three whole turns, so the loop has no visible jump; at 300 degrees per second one takes
    // 3.6 s.
    tween(object(), {.kind = Rotate, .z = -1080, .speed = 300, .ease = Linear, .loop = Loop});
}

const BehaviourClass& Rotation::klass() {
    static const BehaviourClass c = BehaviourClass::of<Rotation>("Rotation", {});
    return c;
}

void Rotation::start() {
    Vec3 r = object().local_rotation();
    // Set before the tween is requested, so that the turn begins from the tilted angle.
    object().set_local_rotation({r.x, r.y, r.z + 5});
    // No loop here: from a tilt of 5 the turn covers 15005 degrees at 20 per second and ends after
    // about 750 s.
    tween(object(), {.kind = Rotate, .z = -15000, .speed = 20, .ease = Linear});
}

// --- scale2 ---------------------------------------------------------------------

const BehaviourClass& scale2::klass() {
    // The step name has to match the `then` text in start() exactly, since the tween refers to the
    // method by that string.
    static const BehaviourClass c = BehaviourClass::of<scale2>("scale2", {step("scaleeffect", &scale2::scaleeffect)});
    return c;
}

void scale2::start() {
    tween(object(), {.kind = Scale, .x = 0.85f, .y = 1, .time = 0.8f, .ease = Spring, .loop = PingPong,
                     .then = "scaleeffect"});
}

// This request has no `then`, so the chain ends with it.
void scale2::scaleeffect() {
    tween(object(), {.kind = Scale, .x = 1, .y = 0.85f, .time = 0.8f, .ease = Spring, .loop = PingPong});
}

// --- zigzag ---------------------------------------------------------------------

const BehaviourClass& zigzag::klass() {
    static const BehaviourClass c = BehaviourClass::of<zigzag>(
        "zigzag", {step("itemmove", &zigzag::itemmove), step("itemmove2", &zigzag::itemmove2)});
    return c;
}

void zigzag::start() { itemmove(); }

void zigzag::itemmove() {
    float x = engine().random().range(0.29f, 2.93f);
    // The time is fixed, not the speed, so a longer dart is a faster one: 2 units in 0.4 s is 5
    // units per second.
    tween(object(), {.kind = Move, .x = x, .time = 0.4f, .ease = Linear, .then = "itemmove2"});
}

// Closes the circle through the tween: itemmove only requests the next move and returns, so the
// repetition does not deepen the call stack.
void zigzag::itemmove2() { itemmove(); }

// --- TimeHandler ----------------------------------------------------------------

const BehaviourClass& TimeHandler::klass() {
    static const BehaviourClass c = BehaviourClass::of<TimeHandler>(
        "TimeHandler", {},
        {field("f_Seconds", &TimeHandler::f_Seconds), field("f_Munites", &TimeHandler::f_Munites),
         field("f_Miliseconds", &TimeHandler::f_Miliseconds)});
    return c;
}

// Until this has run, timer_mesh() returns null.
void TimeHandler::start() { timer = object().text(); }

}  // namespace kiln::game
