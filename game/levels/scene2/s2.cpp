// The choreography of Scene2, step by step, in the order the level plays it.
// Every request names its completion step, which comes back to "Scene2".
#include "game/levels/scene2/s2.h"

#include <array>
#include <string_view>

#include "engine/engine.h"
#include "game/effects/attention.h"

namespace kiln::game {

namespace {

// Where the camera looks: at the pile, and at the truck's bed.
constexpr float kAtPile = -3.24f, kAtTruck = 1.85f;
// Homes of the scoop and the bowl, in their parent's space.
constexpr Vec2 kScoopHome{-1.33174f, -0.8011487f};
constexpr Vec2 kBowlHome{-1.08f, -2.57487f};
constexpr std::array<std::string_view, 3> kWheels{"t1", "t2", "t3"};

}  // namespace

const BehaviourClass& s2::klass() {
    static const BehaviourClass c = BehaviourClass::of<s2>(
        "s2",
        {step("truckmovein", &s2::truckmovein), step("truckstop", &s2::truckstop),
         step("itemsmove", &s2::itemsmove), step("objD", &s2::objD), step("moveitem", &s2::moveitem),
         step("objmove1", &s2::objmove1), step("objmove2", &s2::objmove2), step("objmove3", &s2::objmove3),
         step("objmove4", &s2::objmove4), step("cameramove", &s2::cameramove), step("bowlD", &s2::bowlD),
         step("movebowl", &s2::movebowl), step("endscene", &s2::endscene), step("bowlmove1", &s2::bowlmove1),
         step("bowlrot", &s2::bowlrot), step("bowlback", &s2::bowlback), step("truckout", &s2::truckout),
         step("truckstop2", &s2::truckstop2), step("next", &s2::next), step("homebuton", &s2::homebuton),
         step("nexteffect", &s2::nexteffect), step("showad", &s2::showad)},
        {field("yvalue", &s2::yvalue), field("y1value", &s2::y1value), field("bowlcounter", &s2::bowlcounter),
         field("endcounter", &s2::endcounter), field("homebtn", &s2::homebtn), field("next_Btn", &s2::next_Btn)});
    return c;
}

void s2::start() {
    bowlcounter = 0;
    endcounter = 0;
    yvalue = 1;
    y1value = 0;
    call("truckmovein");
}

// --- The arrival ---------------------------------------------------------------

// The truck drives in with its wheels turning, engine running.
void s2::truckmovein() {
    tween("truck", {.kind = Move, .x = 5.23f, .local = true, .time = 2.5f, .ease = Linear, .then = "truckstop"});
    for (auto wheel : kWheels)
        tween(wheel, {.kind = Rotate, .z = 1080, .speed = 300, .ease = Linear, .loop = Loop});
    play("trucksound");
}

// The truck has stopped; the view pans over to the pile.
void s2::truckstop() {
    stop("trucksound");
    for (auto wheel : kWheels) stop_tweens(wheel);
    tween(kCameraName, {.kind = Move, .x = kAtPile, .local = true, .time = 2, .delay = 0.5f, .ease = Linear,
                        .then = "itemsmove"});
    random_voice();
}

// The scoop drops in and the bowl springs up to their places.
void s2::itemsmove() {
    tween("obj", {.kind = Move, .x = kScoopHome.x, .y = kScoopHome.y, .local = true, .time = 1,
                  .ease = EaseOutBounce, .then = "objD"});
    tween("bowl", {.kind = Move, .x = kBowlHome.x, .y = kBowlHome.y, .local = true, .time = 1, .ease = Spring});
}

// --- One scoop -------------------------------------------------------------------

// The scoop is offered: it wobbles until the child drags it into the pile.
void s2::objD() {
    random_voice();
    offer("obj");
    set_orders({{"obj", 9}, {"objfront", 51}, {"bowl", 4}, {"layer", 5}, {"bowlfront", 7}});
}

// The scoop was dropped in the pile: the pile shrinks and the full scoop
// swings over the bowl.
void s2::moveitem() {
    yvalue = yvalue - 0.1f;
    show("objfront");
    tween("rock", {.kind = Scale, .y = yvalue, .time = 0.5f, .ease = Linear});
    tween("obj", {.kind = Move, .x = -0.4155505f, .y = -1.616807f, .local = true, .time = 1, .ease = Linear,
                  .then = "objmove1"});
    random_voice();
}

// The scoop tilts over the bowl, its load now drawn behind the bowl's front.
void s2::objmove1() {
    set_order("obj", 2);
    set_order("objfront", 6);
    tween("obj", {.kind = Rotate, .z = 64.8f, .local = true, .time = 0.5f, .ease = Spring, .then = "objmove2"});
}

// The load slides off the scoop into the bowl.
void s2::objmove2() {
    tween("objfront", {.kind = Move, .x = -1.238299f, .y = 0.2169496f, .local = true, .time = 0.5f, .ease = Linear,
                       .then = "objmove3"});
}

// The scoop straightens a little; the load on it is gone and the one in the
// bowl grows.
void s2::objmove3() {
    y1value = y1value + 0.12f;
    tween("obj", {.kind = Rotate, .z = 53.56f, .local = true, .time = 0.5f, .ease = Linear, .then = "objmove4"});
    hide("objfront");
    find("objfront").set_local_position({0.01205253f, 0.02590617f, 0});
    tween("layer", {.kind = Scale, .y = y1value, .time = 1, .ease = Spring});
}

// The scoop goes home: offered again after the first scoop of a load, and
// after the second the view pans to the truck. It keeps its tilt.
void s2::objmove4() {
    const int scoops_before = bowlcounter;
    bowlcounter = scoops_before + 1;
    if (scoops_before == 0)
        tween("obj", {.kind = Move, .x = kScoopHome.x, .y = kScoopHome.y, .local = true, .time = 1,
                      .ease = Spring, .then = "objD"});
    if (bowlcounter == 2)
        tween("obj", {.kind = Move, .x = kScoopHome.x, .y = kScoopHome.y, .local = true, .time = 1,
                      .ease = Spring, .then = "cameramove"});
    random_voice();
}

// --- Carrying the load to the truck -------------------------------------------------

void s2::cameramove() {
    tween(kCameraName, {.kind = Move, .x = kAtTruck, .local = true, .time = 2, .ease = Linear, .then = "bowlD"});
}

// The full bowl is offered: it wobbles until the child drags it onto the truck.
void s2::bowlD() {
    offer("bowl");
    random_voice();
}

// The bowl was dropped over the truck's bed: it tips, and the level counts
// as done from the first load on.
void s2::movebowl() {
    tween("bowl", {.kind = Rotate, .z = -117.77f, .local = true, .time = 1, .ease = EaseInOutElastic,
                   .then = "bowlmove1"});
    set_orders({{"bowl", 4}, {"layer", 5}, {"bowlfront", 7}});
    random_voice();
    call("endscene");
}

// Dust, the task sounds, and the next button where it stands. Runs at every
// bowl drop and once more when the truck has left.
void s2::endscene() {
    find(next_Btn.name).set_active(true);
    celebrate(true);
}

// The load slides out of the tipped bowl into the truck.
void s2::bowlmove1() {
    tween("layer", {.kind = Move, .x = 0.4773856f, .y = 2.191744f, .local = true, .time = 1, .ease = Linear,
                    .then = "bowlrot"});
    tween("layer", {.kind = Rotate, .z = -101.8f, .local = true, .time = 0.5f, .ease = Linear});
}

// The bowl rights itself, empty: the load is reset flat inside it and the
// bowl is drawn in front of the truck.
void s2::bowlrot() {
    SceneObject& layer = find("layer");
    layer.set_local_scale({0.3f, 0, 0});
    layer.set_local_position({0.02843839f, 0.2107598f, 0});
    set_orders({{"bowl", 44}, {"layer", 45}, {"bowlfront", 47}});
    random_voice();
    tween("bowl", {.kind = Rotate, .z = 0, .local = true, .time = 1, .ease = EaseInOutElastic, .then = "bowlback"});
}

// The bowl goes home and the view pans back to the pile for the next load;
// after the third load the truck leaves instead. The bowl keeps the scale 0.9
// its drop gave it.
void s2::bowlback() {
    tween("bowl", {.kind = Move, .x = kBowlHome.x, .y = kBowlHome.y, .local = true, .time = 1, .ease = Linear});
    y1value = 0;
    bowlcounter = 0;
    find("layer").set_local_rotation({0, 0, 0});
    random_voice();

    endcounter = endcounter + 1;
    if (endcounter > 2) {
        call("truckout");
        return;
    }
    tween(kCameraName, {.kind = Move, .x = kAtPile, .local = true, .time = 2, .ease = Linear, .then = "objD"});
}

// --- The departure ----------------------------------------------------------------

// The truck drives off with its wheels turning; the scoop leaves and the bowl
// sinks out of the way. The bowl's move replaces the return `bowlback` issued
// just before, so the camera stays at the truck.
void s2::truckout() {
    tween("truck", {.kind = Move, .x = 14.35f, .local = true, .time = 2.5f, .ease = Linear, .then = "truckstop2"});
    for (auto wheel : kWheels)
        tween(wheel, {.kind = Rotate, .z = -1080, .speed = 300, .ease = Linear, .loop = Loop});
    play("trucksound");
    tween("obj", {.kind = Move, .x = -12.29f, .local = true, .time = 1, .ease = Linear});
    tween("bowl", {.kind = Move, .y = -4.35f, .local = true, .time = 1, .ease = Linear});
}

// The truck is gone: the engine falls quiet and the level ends.
void s2::truckstop2() {
    stop("trucksound");
    for (auto wheel : kWheels) stop_tweens(wheel);
    call("endscene");
}

// --- The level's buttons ------------------------------------------------------------

// The load is only asked for here; the line is written while this scene still runs.
void s2::homebuton() {
    Level::homebuton();
    log("load scene1");
}


void s2::showad() {}

// The truck drives in, waits and drives off.
std::span<const std::string_view> s2::machine_parts() const {
    static constexpr std::array<std::string_view, 1> kParts{"truck"};
    return kParts;
}

}  // namespace kiln::game
