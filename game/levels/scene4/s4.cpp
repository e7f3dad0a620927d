// The choreography of Scene4, step by step, in the order the level plays it.
// Every request names its completion step, which comes back to "Scene4".
#include "game/levels/scene4/s4.h"

#include <array>

#include "engine/engine.h"
#include "game/effects/attention.h"
#include "game/interaction/touch_button.h"
#include "game/shell/game_state.h"

namespace kiln::game {

namespace {

// The scoop's home, in world space, where it waits to be dragged.
constexpr Vec2 kScoopHome{0.5370672f, 0.7067036f};
// Where the camera looks: at the heap, and at the wheel.
constexpr float kAtHeap = -1.96f, kAtWheel = 3.5f;
// Where the scoop is put away: past the right edge of the view at the wheel
// (3.5 + 8.89), with the whole picture (2.6 wide) out of sight.
constexpr float kScoopAside = 14.2f;

}  // namespace

const BehaviourClass& s4::klass() {
    static const BehaviourClass c = BehaviourClass::of<s4>(
        "s4",
        {step("backobject", &s4::backobject), step("objD", &s4::objD), step("movebowl", &s4::movebowl),
         step("objectmove", &s4::objectmove), step("move2", &s4::move2), step("backrot", &s4::backrot),
         step("clayhide", &s4::clayhide), step("getoutobject", &s4::getoutobject),
         step("platebtntrue", &s4::platebtntrue), step("platebtn", &s4::platebtn),
         step("endscene", &s4::endscene), step("nexteffect", &s4::nexteffect), step("next", &s4::next),
         step("homebuton", &s4::homebuton)},
        {field("counter", &s4::counter), field("xvalue", &s4::xvalue), field("yvalue", &s4::yvalue),
         field("xvalue1", &s4::xvalue1), field("yvalue1", &s4::yvalue1),
         field("btnfalsecounter", &s4::btnfalsecounter), field("btncounter", &s4::btncounter),
         field("homebtn", &s4::homebtn)});
    return c;
}


// The scoop bounces in; the handle's arrow starts bobbing, unseen for now.
void s4::start() {
    btnfalsecounter = 0;
    btncounter = 0;
    xvalue = 0;
    yvalue = 0;
    xvalue1 = 1;
    yvalue1 = 1;
    GameManager::Instance().a1 = false;
    counter = 0;
    shaping = {};
    disable_collider("col");
    disable("plate");
    call("backobject");
    tween("Arrow4", {.kind = Move, .y = -1.052622f, .local = true, .time = 1, .ease = Linear, .loop = Loop});
    hide("Arrow4");
}

// --- Scooping -------------------------------------------------------------------

// The scoop comes (back) home.
void s4::backobject() {
    tween("obj", {.kind = Move, .x = kScoopHome.x, .y = kScoopHome.y, .time = 1, .ease = EaseOutBounce,
                  .then = "objD"});
}

// The scoop is offered: empty, for the heap, or full, for the wheel. Both
// arrows are hidden here; the grab shows them, and their scale decides which
// one can be seen.
void s4::objD() {
    set_orders({{"obj", 5}, {"objfront", 6}});
    random_voice();
    hide("Arrow1");
    hide("Arrow2");
    counter = counter + 1;
    if (counter % 2 == 1) {
        find("Arrow1").set_local_scale({1, 1, 0});
        find("Arrow2").set_local_scale({0, 0, 0});
        disable_collider("col");
        GameManager::Instance().a1 = false;
    } else {
        find("Arrow1").set_local_scale({0, 0, 0});
        find("Arrow2").set_local_scale({1, 1, 0});
        enable_collider("col");
    }
    offer("obj");
    enable_collider("obj");
}

// The scoop was filled at the heap: the heap shrinks, the scoop springs home
// and the view pans over to the wheel.
void s4::movebowl() {
    xvalue1 = xvalue1 - 0.1f;
    yvalue1 = yvalue1 - 0.1f;
    tween("obj", {.kind = Move, .x = kScoopHome.x, .y = kScoopHome.y, .time = 1, .ease = Spring});
    tween(kCameraName, {.kind = Move, .x = kAtWheel, .time = 1.5f, .ease = Linear, .then = "objD"});
    tween("stone", {.kind = Scale, .x = xvalue1, .y = yvalue1, .time = 0.5f, .ease = Linear});
    random_voice();
}

// The full scoop touched the wheel: it tips over.
void s4::objectmove() {
    tween("obj", {.kind = Rotate, .z = 25.59f, .time = 1, .ease = EaseInOutElastic, .then = "move2"});
}

// The load slides out onto the wheel.
void s4::move2() {
    tween("objfront", {.kind = Move, .x = -2.844648f, .y = -1.18703f, .local = true, .time = 1, .ease = Linear,
                       .then = "backrot"});
    tween("objfront", {.kind = Rotate, .z = -24.72f, .local = true, .time = 1, .ease = Linear});
}

// The clay on the wheel grows by a third.
void s4::backrot() {
    xvalue = xvalue + 0.33f;
    yvalue = yvalue + 0.33f;
    tween("firstani", {.kind = Scale, .x = xvalue, .y = yvalue, .time = 0.5f, .ease = Spring, .then = "clayhide"});
}

// The load is used up: the scoop tilts back, and for the first two loads the
// view pans back to the heap while the scoop comes home; after the third the
// scoop leaves.
void s4::clayhide() {
    random_voice();
    hide("objfront");
    find("objfront").set_local_position({-0.5637468f, -0.5263056f, 0});
    set_orders({{"obj", 10}, {"objfront", 11}});
    btncounter = btncounter + 1;
    if (btncounter <= 2) {
        tween(kCameraName, {.kind = Move, .x = kAtHeap, .time = 1.5f, .ease = Linear});
        tween("obj", {.kind = Rotate, .z = 0, .time = 1, .ease = EaseInOutElastic, .then = "backobject"});
    } else {
        tween("obj", {.kind = Rotate, .z = 0, .time = 1, .ease = EaseInOutElastic, .then = "getoutobject"});
    }
}

// The scooping is over: the scoop goes aside and the target is gone.
void s4::getoutobject() {
    tween("obj", {.kind = Move, .x = kScoopAside, .time = 1, .ease = Linear, .then = "platebtntrue"});
    engine().destroy(find("col"));
    random_voice();
}

// --- Shaping ----------------------------------------------------------------------

// The wheel can be pressed: after the scooping, and again after the shaping.
void s4::platebtntrue() {
    enable("plate");
    show("Arrow3");
    random_voice();
}

// The wheel was pressed. The first press sets it turning and offers the
// handle; the second stops it and ends the level.
void s4::platebtn() {
    const int presses_before = btnfalsecounter;
    btnfalsecounter = presses_before + 1;
    if (presses_before == 0) {
        find("firstani").set_local_scale({1, 1, 0});
        engine().play_animation(find("firstani"));
        engine().play_animation(find("plate"));
        offer_still("colorbox");
        show("Arrow4");
    }
    if (btnfalsecounter == 2) {
        engine().stop_animation(find("plate"));
        engine().stop_animation(find("sixthani"));
        hide("Arrow4");
        call("endscene");
    }
    disable("plate");
    hide("Arrow3");
}

// --- The end ------------------------------------------------------------------------

// The next button bounces in, with dust and the task sounds.
void s4::endscene() {
    bring_next(1.17f, -0.54f);
    celebrate();
}


// The potter's wheel.
std::span<const std::string_view> s4::machine_parts() const {
    static constexpr std::array<std::string_view, 1> kParts{"plate"};
    return kParts;
}

}  // namespace kiln::game
