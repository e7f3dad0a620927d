// The choreography of Scene3, step by step, in the order the level plays it.
// Every request names its completion step, which comes back to "Scene3".
#include "game/levels/scene3/s3.h"

#include <array>

#include "engine/engine.h"
#include "game/effects/attention.h"
#include "game/effects/motion.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"

namespace kiln::game {

namespace {

// Where the machine's parts rest between and after the two stages, in their
// parents' space. The press rests over the stone, wholly below the banners'
// places, and each pump brings its head 1.33 lower, onto the stone.
constexpr Vec3 kZigzagRest{1.47f, -1.85f, 0};
constexpr Vec3 kRopRest{-0.9400001f, 4.09f, 0};
constexpr float kRopPressed = 2.76f;
// The home of the bowl on the cart, in the cart's space.
constexpr Vec2 kBowlHome{-1.117659f, -1.862973f};
// Each stage of a fade happens every 0.05 s (three frames at 60 frames a
// second); a stage's change is scaled by the game time its wait lasted, so a
// fade keeps its pace at any frame rate.
constexpr float kFadeStep = 0.05f;

}  // namespace

const BehaviourClass& s3::klass() {
    static const BehaviourClass c = BehaviourClass::of<s3>(
        "s3",
        {step("objectmove", &s3::objectmove), step("objectD", &s3::objectD), step("itemmove", &s3::itemmove),
         step("item1D", &s3::item1D), step("moveitem", &s3::moveitem), step("incrasescale", &s3::incrasescale),
         step("machinein", &s3::machinein), step("machinebtntrue", &s3::machinebtntrue),
         step("machinebtn", &s3::machinebtn), step("cameramoveside", &s3::cameramoveside),
         step("rodein", &s3::rodein), step("bowlD", &s3::bowlD), step("movebowl", &s3::movebowl),
         step("dropwater", &s3::dropwater), step("endwater", &s3::endwater), step("backbowl", &s3::backbowl),
         step("outrode", &s3::outrode), step("endscene", &s3::endscene), step("nexteffect", &s3::nexteffect),
         step("next", &s3::next), step("homebuton", &s3::homebuton)},
        {field("counter", &s3::counter), field("machinecounter", &s3::machinecounter),
         field("objectcounter", &s3::objectcounter), field("homebtn", &s3::homebtn)});
    return c;
}

// The machine button waits for the press; the tool comes in.
void s3::start() {
    counter = 0;
    machinecounter = 0;
    objectcounter = 0;
    disable("machine");
    hide("Arrow2");
    call("objectmove");
}

// --- The plants -------------------------------------------------------------------

// The tool bounces in, at the start and after each of the first two plants;
// after the third it leaves to the left.
void s3::objectmove() {
    objectcounter = objectcounter + 1;
    if (objectcounter <= 3)
        tween("object", {.kind = Move, .x = 0.5727654f, .y = 1.05354f, .time = 1, .ease = EaseOutBounce,
                         .then = "objectD"});
    else
        tween("object", {.kind = Move, .x = -10.8f, .time = 1, .ease = Linear, .then = "itemmove"});
}

// The tool is offered. Its contact with a plant (the trigger responder on it)
// continues the level; the wobble is attached once, and a contact leaves it
// paused as the grab left it.
void s3::objectD() {
    SceneObject& tool = find("object");
    offer_still("object");
    if (BoxCollider* c = tool.collider()) c->enabled = true;
    if (!tool.has<jellyeffect>()) attach<jellyeffect>("object");
    random_voice();
}

// --- The cracks -----------------------------------------------------------------------

// The hammer springs up beside the stone.
void s3::itemmove() {
    tween("item1", {.kind = Move, .x = -4.024458f, .y = -2.070638f, .time = 1, .ease = Spring, .then = "item1D"});
}

// The hammer is offered, wobbling, until the child drops it on the stone.
void s3::item1D() {
    offer_wobbling_anew("item1");
    random_voice();
}

// The hammer was dropped on the stone: it swings, and every end of a swing
// comes back as `incrasescale`.
void s3::moveitem() {
    tween("item1", {.kind = Rotate, .z = -60, .local = true, .time = 0.3f, .ease = Linear, .loop = PingPong,
                    .then = "incrasescale"});
}

void s3::incrasescale() { start_routine(grow_cracks()); }

// Every other swing knocks: the cracks grow while the hammer sounds, until the
// next swing end stops this routine. Once the cracks are complete the hammer
// stops and goes down out of the way.
Routine s3::grow_cracks() {
    counter = counter + 1;
    if (counter % 2 == 0) {
        stop("hammersound");
        stop_all_routines();  // the previous swing's routine, and this one
        co_return;
    }
    play("hammersound");
    while (alpha("crack1") <= 1) {
        const float share = paced(co_await wait(kFadeStep), kFadeStep);
        add_alpha("crack1", 0.04f * share);
        add_alpha("crack2", 0.04f * share);
    }
    stop_tweens("item1");  // the swing and the wobble
    find("item1").set_local_rotation({0, 0, 0});
    tween("item1", {.kind = Move, .x = -4.024458f, .y = -7, .time = 1, .ease = Linear, .then = "machinein"});
    stop("hammersound");
    random_voice();
}

// --- The machine ----------------------------------------------------------------------

// The machine's press comes in from the left, under the banners' places, and
// stops over the stone.
void s3::machinein() {
    tween("rop", {.kind = Move, .x = kRopRest.x, .local = true, .time = 1, .ease = Linear, .then = "machinebtntrue"});
}

// The machine button can be pressed.
void s3::machinebtntrue() {
    enable("machine");
    show("Arrow2");
    random_voice();
}

// A press of the machine button: the first starts the press pumping and the
// zigzag part darting while the stone turns into its next stage; the second
// sets them going again for the last stage. The button rests meanwhile.
void s3::machinebtn() {
    const int presses_before = machinecounter;
    machinecounter = presses_before + 1;
    if (presses_before == 0) {
        start_routine(changestones());
        attach<zigzag>("zigzag");
        tween("rop", {.kind = Move, .y = kRopPressed, .local = true, .time = 0.4f, .ease = Linear, .loop = PingPong});
    }
    if (machinecounter == 2) {
        start_routine(changestones2());
        resume_tweens("zigzag");
        resume_tweens("rop");
    }
    disable("machine");
    hide("Arrow2");
}

// First stage: the cracked stone crushes into pieces; then the machine rests
// and the button is offered again.
Routine s3::changestones() {
    while (alpha("stone") >= 0) {
        const float share = paced(co_await wait(kFadeStep), kFadeStep);
        add_alpha("stone", -0.015f * share);
        add_alpha("stone1", 0.02f * share);
        add_alpha("crack1", -0.015f * share);
        add_alpha("crack2", -0.015f * share);
    }
    rest_machine();
    call("machinebtntrue");
}

// Second stage: the pieces grind to grit; then the machine rests for good and
// the zigzag part leaves. Its move replaces the paused zigzag motion, which
// ends with it.
Routine s3::changestones2() {
    while (alpha("stone1") >= 0) {
        const float share = paced(co_await wait(kFadeStep), kFadeStep);
        add_alpha("stone1", -0.015f * share);
        add_alpha("stone2", 0.02f * share);
    }
    rest_machine();
    tween("zigzag", {.kind = Move, .x = -10.26f, .time = 1, .ease = Linear, .then = "cameramoveside"});
    random_voice();
}

void s3::rest_machine() const {
    pause_tweens("zigzag");
    pause_tweens("rop");
    find("zigzag").set_local_position(kZigzagRest);
    find("rop").set_local_position(kRopRest);
}

// --- The water ------------------------------------------------------------------------

// The view pans right, and the cart brings the bowl of water.
void s3::cameramoveside() {
    tween(kCameraName, {.kind = Move, .x = 1.77f, .time = 2, .ease = Linear, .then = "rodein"});
}

void s3::rodein() { tween("rode", {.kind = Move, .x = 6.03f, .time = 2, .ease = Linear, .then = "bowlD"}); }

// The bowl is offered, marked by its arrow.
void s3::bowlD() {
    offer_still("bowl");
    random_voice();
    show("Arrow3");
}

// The bowl was dropped at the stone: it tilts over it.
void s3::movebowl() {
    tween("bowl", {.kind = Rotate, .z = 60.3f, .local = true, .time = 1, .ease = EaseInOutElastic,
                   .then = "dropwater"});
}

// The water pours: it runs out of the bowl onto the stone, which turns wet.
void s3::dropwater() {
    play_particles("waterpar");
    tween("water", {.kind = Scale, .x = 0, .y = 0, .time = 2.5f, .delay = 0.5f, .ease = Linear, .then = "endwater"});
    play("watersound");
    start_routine(startwater());
}

// "stone3" keeps growing past 1, so this runs, unseen once the stone is wet,
// until the scene is left.
Routine s3::startwater() {
    while (alpha("stone3") >= 0) {
        const float share = paced(co_await wait(kFadeStep), kFadeStep);
        add_alpha("stone2", -0.015f * share);
        add_alpha("stone3", 0.02f * share);
    }
}

// The bowl is empty: it tilts back and the water stops.
void s3::endwater() {
    tween("bowl", {.kind = Rotate, .z = 0, .local = true, .time = 1, .ease = EaseInOutElastic, .then = "backbowl"});
    stop_particles("waterpar");
    stop("watersound");
    random_voice();
}

// The bowl goes back onto the cart, and the cart rolls away.
void s3::backbowl() {
    tween("bowl", {.kind = Move, .x = kBowlHome.x, .y = kBowlHome.y, .local = true, .time = 1, .ease = Linear,
                   .then = "outrode"});
}

void s3::outrode() {
    tween("rode", {.kind = Move, .x = 9.3f, .y = 0.86f, .local = true, .time = 1, .ease = Linear, .then = "endscene"});
    random_voice();
}

// --- The end --------------------------------------------------------------------------

// The next button bounces in with dust and the task sounds.
void s3::endscene() {
    bring_next(4.98f, -1.3f);
    celebrate();
}


// --- Helpers --------------------------------------------------------------------------

float s3::alpha(std::string_view object) const {
    const Sprite* s = find(object).sprite();
    return s ? s->color.a : 0;
}

void s3::add_alpha(std::string_view object, float d) const {
    if (Sprite* s = find(object).sprite()) s->color = {1, 1, 1, s->color.a + d};
}

// The machine's press and zigzag part, and the cart that brings the water.
std::span<const std::string_view> s3::machine_parts() const {
    static constexpr std::array<std::string_view, 3> kParts{"rop", "zigzag", "rode"};
    return kParts;
}

}  // namespace kiln::game
