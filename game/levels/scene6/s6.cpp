// The choreography of Scene6, step by step, in the order a pass plays it.
// Every request that names a completion step sends it back to "Scene6".
#include "game/levels/scene6/s6.h"

#include <array>

#include "engine/engine.h"
#include "game/effects/attention.h"
#include "game/interaction/drag.h"

namespace kiln::game {

namespace {

// Where the camera looks: at the belt and the holder, at the delivery spot,
// and at the delivered copy riding away.
constexpr float kAtHolder = -4.75f, kAtDelivery = 1.97f, kAtDeparture = 4.61f;
// How far "item1" leans on the belt's slope as it rides in.
constexpr float kTilt = 18.42f;
constexpr int kPasses = 3;

}  // namespace

const BehaviourClass& s6::klass() {
    static const BehaviourClass c = BehaviourClass::of<s6>(
        "s6",
        {step("itemmove", &s6::itemmove), step("secondmove", &s6::secondmove), step("itemDg", &s6::itemDg),
         step("backscene", &s6::backscene), step("objD", &s6::objD), step("drill", &s6::drill),
         step("stopdril", &s6::stopdril), step("hintD", &s6::hintD), step("clonegone", &s6::clonegone),
         step("changeorder", &s6::changeorder), step("camerabackmove", &s6::camerabackmove),
         step("resetscene", &s6::resetscene), step("endscene", &s6::endscene),
         step("nexteffect", &s6::nexteffect), step("beltstart2", &s6::beltstart2),
         step("beltstop2", &s6::beltstop2), step("next", &s6::next), step("homebuton", &s6::homebuton)},
        {field("endcounter", &s6::endcounter)});
    return c;
}

void s6::start() {
    endcounter = 0;
    call("itemmove");
}

// --- The arrival ---------------------------------------------------------------

// The part rides up the belt.
void s6::itemmove() {
    tween("item1", {.kind = Move, .x = -8.17247f, .y = 0.5940666f, .time = 1, .ease = Linear, .then = "secondmove"});
    call("beltstart2");
}

// At the top of the slope the part straightens up and slides to its resting place.
void s6::secondmove() {
    tween("item1", {.kind = Move, .x = -7.4f, .time = 0.5f, .ease = Linear, .then = "itemDg"});
    tween("item1", {.kind = Rotate, .z = 0, .time = 0.2f, .ease = Linear});
}

// The part is offered: it wobbles on the stopped belt until the child drags it
// into the holder.
void s6::itemDg() {
    offer("item1");
    call("beltstop2");
    find("hintclone1").set_local_scale({1, 1, 0});
    random_voice();
}

// --- Placing -------------------------------------------------------------------

// The part sits in the holder: the drill springs in beside it. Under the
// last part, the holder's dashed spot fades: no part comes there again.
void s6::backscene() {
    tween("obj", {.kind = Move, .x = -4.752728f, .y = -1.590975f, .time = 1, .ease = Spring, .then = "objD"});
    if (endcounter == kPasses - 1) fade_out("holderspot", 1);
}

// The drill is offered: it wobbles until the child drops it on the piece.
void s6::objD() { offer_afresh("obj"); }

// --- Drilling ------------------------------------------------------------------

// The drill whirs and shakes on the piece for 3 s.
void s6::drill() {
    tween("obj", {.kind = Shake, .z = -2, .time = 0.01f, .ease = Linear, .loop = PingPong});
    after(3, "stopdril");
    play("drillsound");
}

// The drill falls quiet, stands upright and rises away, and the piece shows
// its hole; the view pans to the delivery side.
void s6::stopdril() {
    stop_tweens("obj");
    swap_sprite("hint1", "piecedrilled");
    find("obj").set_local_rotation({0, 0, 0});
    tween("obj", {.kind = Move, .y = 4.57f, .time = 1, .ease = Linear});
    tween(kCameraName, {.kind = Move, .x = kAtDelivery, .time = 2.5f, .ease = Linear, .then = "hintD"});
    random_voice();
    stop("drillsound");
}

// The drilled piece is offered: it wobbles until the child drags it onto the
// delivery spot.
void s6::hintD() { offer_afresh("hint1"); }

// --- Delivery ------------------------------------------------------------------

// The view follows the delivered copy, which waits a moment and then travels
// away, shrinking into the distance. Under the last copy, the delivery
// table's dashed spot fades while it waits: no piece comes there again.
void s6::clonegone() {
    if (endcounter == kPasses - 1) fade_out("deliveryspot", 0.5f);
    tween(kCameraName, {.kind = Move, .x = kAtDeparture, .time = 2, .ease = Linear});
    tween("hintclone1", {.kind = Move, .x = 6.436472f, .y = -0.5672473f, .time = 2, .delay = 0.5f, .ease = Linear,
                         .then = "changeorder"});
    tween("hintclone1", {.kind = Scale, .x = 0.3f, .y = 0.3f, .time = 2, .delay = 0.5f, .ease = Linear});
    random_voice();
}

// The copy drops behind the crate's front and shrinks on while it sinks in.
void s6::changeorder() {
    tween("hintclone1",
          {.kind = Move, .x = 6.545862f, .y = -0.9318784f, .time = 1, .ease = Linear, .then = "camerabackmove"});
    set_order("hintclone1", 4);
    tween("hintclone1", {.kind = Scale, .x = 0.2f, .y = 0.2f, .time = 2, .ease = Linear});
    random_voice();
}

// --- The reset between passes ----------------------------------------------------

// A pass is done: every piece goes back to its start, and the view pans back
// to the belt for the next pass; after the third the level ends where it is.
void s6::camerabackmove() {
    endcounter = endcounter + 1;

    SceneObject& item = find("item1");
    item.set_local_position({-10.71539f, -0.2059516f, 0});
    show("item1");
    item.set_local_scale({1, 1, 0});
    find("hint1").set_local_position({-1.763218f, -1.540445f, 0});
    item.set_local_rotation({0, 0, 0});
    hide("hint1");
    swap_sprite("hint1", "piece");  // the next piece comes undrilled
    hide("hintfront");
    set_orders({{"hint1", 6}, {"hintfront", 8}});
    find("hint1").set_local_scale({1, 1, 0});
    SceneObject& copy = find("hintclone1");
    copy.set_local_position({3.755131f, -0.7365915f, 0});
    copy.set_local_rotation({0, 0, 0});
    hide("hintclone1");
    set_order("hintclone1", 8);

    if (endcounter > kPasses - 1) {
        call("endscene");
        return;
    }
    tween(kCameraName, {.kind = Move, .x = kAtHolder, .time = 2.5f, .ease = Linear, .then = "resetscene"});
    random_voice();
}

// The next part waits at the foot of the belt, leaning on its slope.
void s6::resetscene() {
    find("item1").set_local_rotation({0, 0, kTilt});
    call("itemmove");
}

// --- The end -------------------------------------------------------------------

// The next button bounces in with dust and the task sounds.
void s6::endscene() {
    bring_next(6.566374f, -2.328708f);
    celebrate();
}


// --- The belt ------------------------------------------------------------------

// The belt runs with its three gear wheels, and halts with them.
void s6::beltstart2() { start_belt("belt2", 1, 3); }

void s6::beltstop2() { stop_belt("belt2", 1, 3); }

// --- Helpers -------------------------------------------------------------------

void s6::offer_afresh(std::string_view object) const {
    offer_wobbling_anew(object);
    random_voice();
    resume_tweens(object);
}

// The belt that brings the parts. (The drill is offered to the child: its
// collider is checked as such.)
std::span<const std::string_view> s6::machine_parts() const {
    static constexpr std::array<std::string_view, 1> kParts{"belt2"};
    return kParts;
}

}  // namespace kiln::game
