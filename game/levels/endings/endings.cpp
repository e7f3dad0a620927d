/*
 * Ends a scene by bouncing the "next" object into view, and lists for each controller which named
 * steps it answers. `endscene` leads to `finish`, which starts a one-second move and, without
 * waiting for it, the particles and sounds. When the move completes it sends `nexteffect` by name,
 * so the class tables at the end decide what follows the landing.
 */
#include "game/levels/endings/endings.h"

#include <vector>

#include "engine/engine.h"
#include "game/effects/attention.h"
#include "game/interaction/voice.h"

namespace kiln::game {

namespace {

// One table serves six classes. The entries point at non-virtual members of VoicedEnding, so a
// function of the same name declared in s9, say, would not be called through it.
std::vector<StepDef> voiced_steps() {
    return {step("endscene", &VoicedEnding::endscene), step("nexteffect", &VoicedEnding::nexteffect),
            step("next", &VoicedEnding::next)};
}

}  // namespace

// The button bounces to its place, keeping its depth; the completion comes
// back to this controller's object.
void SceneEnding::finish(bool burst) {
    tween("next", {.kind = Move, .x = 8.91f, .y = -1.14f, .time = 1, .ease = EaseOutBounce, .then = "nexteffect"});
    if (burst) {
        play_particles("subpar1");
        play_particles("subpar2");
    }
    play("task5");
    play("task4");
}

// The scene needs all of the numbered voice objects, because a pick that is absent throws
// MissingObject out of `start`.
void VoicedEnding::start() { random_voice(engine()); }
void VoicedEnding::endscene() { finish(true); }
// Waits for the landing, since the bounce and the sideways swing both act on the button's place.
void VoicedEnding::nexteffect() { engine().attach<LeftArrowEffect>(find("next")); }
void VoicedEnding::next() {}

void s15::endscene() { finish(true); }
void s15::stoptruck() {}
void s15::stopbtn() {}
void s15::home() {}
void s15::retry() {}
void s15::rateus() {}

void scenefinish::endscene() { finish(false); }
// Receives the completion of the bounce and leaves the button at rest where it landed.
void scenefinish::nexteffect() {}
void scenefinish::next() {}

const BehaviourClass& s9::klass() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const BehaviourClass c = BehaviourClass::of<s9>("s9", voiced_steps());
    return c;
}
const BehaviourClass& s10::klass() {
    static const BehaviourClass c = BehaviourClass::of<s10>("s10", voiced_steps());
    return c;
}
const BehaviourClass& s11::klass() {
    static const BehaviourClass c = BehaviourClass::of<s11>("s11", voiced_steps());
    return c;
}
const BehaviourClass& s12::klass() {
    static const BehaviourClass c = BehaviourClass::of<s12>("s12", voiced_steps());
    return c;
}
const BehaviourClass& s13::klass() {
    static const BehaviourClass c = BehaviourClass::of<s13>("s13", voiced_steps());
    return c;
}
const BehaviourClass& s14::klass() {
    static const BehaviourClass c = BehaviourClass::of<s14>("s14", voiced_steps());
    return c;
}
const BehaviourClass& s15::klass() {
    static const BehaviourClass c = BehaviourClass::of<s15>(
        "s15", {step("endscene", &s15::endscene), step("stoptruck", &s15::stoptruck), step("stopbtn", &s15::stopbtn),
                step("home", &s15::home), step("retry", &s15::retry), step("rateus", &s15::rateus)});
    return c;
}
const BehaviourClass& scenefinish::klass() {
    static const BehaviourClass c = BehaviourClass::of<scenefinish>(
        "scenefinish", {step("endscene", &scenefinish::endscene), step("nexteffect", &scenefinish::nexteffect),
                        step("next", &scenefinish::next)});
    return c;
}

}  // namespace kiln::game
