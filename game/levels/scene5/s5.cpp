// The choreography of Scene5, step by step, in the order the level plays it.
// Every request names its completion step, which comes back to "Scene5";
// every move and rotation is in world space.
#include "game/levels/scene5/s5.h"

#include <array>

#include "engine/engine.h"
#include "game/effects/attention.h"
#include "game/effects/decor.h"
#include "game/effects/motion.h"

namespace kiln::game {

namespace {

// Where the camera looks: at the work place, and ahead along the second belt.
constexpr float kAtWork = -1.31f, kAhead = 4.25f;
// Where a passed product waits, hidden, to become the next outline.
constexpr Vec3 kOutlinePlace{1.555449f, -0.9452739f, 0};
// Where the hammer rests for the child, and where it is put away after a test
// (and starts): low enough that it passes below the custom banner's place as
// the line slides in.
constexpr Vec2 kHammerRest{-1.504838f, -1.196086f};
constexpr Vec2 kHammerAway{0.2349216f, 0.787038f};

// Where the broken product comes to lie in the bin: beside the garbage,
// between the bin's walls, whatever angle its spin stops at.
constexpr Vec2 kBrokenInBin{-4.3f, 1.233054f};

// The moving parts of each belt: "g1".."g6" and "g7".."g14".
constexpr int kBelt1First = 1, kBelt1Last = 6, kBelt2First = 7, kBelt2Last = 14;

std::string gear(int n) { return "g" + std::to_string(n); }

}  // namespace

const BehaviourClass& s5::klass() {
    static const BehaviourClass c = BehaviourClass::of<s5>(
        "s5",
        {step("beltstart1", &s5::beltstart1), step("beltstop1", &s5::beltstop1),
         step("beltstart2", &s5::beltstart2), step("beltstop2", &s5::beltstop2),
         step("garbageDg", &s5::garbageDg), step("garbageout", &s5::garbageout),
         step("stopgarbage", &s5::stopgarbage), step("itemD1", &s5::itemD1), step("itemD2", &s5::itemD2),
         step("item3moveforward", &s5::item3moveforward), step("itemD3", &s5::itemD3),
         step("backscene", &s5::backscene), step("stophammer", &s5::stophammer),
         step("checkobject", &s5::checkobject), step("firstcheck", &s5::firstcheck),
         step("hammersoundplay1", &s5::hammersoundplay1), step("secondmove", &s5::secondmove),
         step("secondcheck", &s5::secondcheck), step("breakitem", &s5::breakitem),
         step("endcheck", &s5::endcheck), step("camermoveahead1", &s5::camermoveahead1),
         step("firstitemsucces1", &s5::firstitemsucces1), step("firstitemsucces2", &s5::firstitemsucces2),
         step("firstitemsucces3", &s5::firstitemsucces3), step("cameramoveback1", &s5::cameramoveback1),
         step("breakitemDg", &s5::breakitemDg), step("stopgarbage2", &s5::stopgarbage2),
         step("endscene", &s5::endscene), step("nexteffect", &s5::nexteffect), step("next", &s5::next),
         step("homebuton", &s5::homebuton)},
        {field("itemcounter", &s5::itemcounter), field("hammersoundcounter", &s5::hammersoundcounter),
         field("homebtn", &s5::homebtn)});
    return c;
}

std::string s5::product() const { return "hint" + std::to_string(itemcounter); }

// The scene's content slides into place; belt 2 stands still until a
// product rides on it.
void s5::start() {
    itemcounter = 0;
    hammersoundcounter = 0;
    call("beltstop2");
    tween("maineparent", {.kind = Move, .x = 0, .y = 0, .time = 2.5f, .ease = Linear, .then = "garbageDg"});
}

// --- The belts -------------------------------------------------------------------

void s5::beltstart1() {
    engine().play_animation(find("belt1"));
    for (int n = kBelt1First; n <= kBelt1Last; ++n) resume_tweens(gear(n));
}

void s5::beltstop1() {
    engine().stop_animation(find("belt1"));
    for (int n = kBelt1First; n <= kBelt1Last; ++n) pause_tweens(gear(n));
}

void s5::beltstart2() {
    engine().play_animation(find("belt2"));
    for (int n = kBelt2First; n <= kBelt2Last; ++n) resume_tweens(gear(n));
}

void s5::beltstop2() {
    engine().stop_animation(find("belt2"));
    for (int n = kBelt2First; n <= kBelt2Last; ++n) pause_tweens(gear(n));
}

// --- Clearing the garbage ----------------------------------------------------------

// The garbage is offered; belt 1 stops under it.
void s5::garbageDg() {
    offer("item4");
    call("beltstop1");
    random_voice();
}

// Something landed in the bin (the drag rule put it at the bin's mouth): it
// spins, shrinks and drops in.
void s5::garbageout(std::string_view name) {
    random_voice();
    SceneObject& o = find(name);
    attach<LoopRotate>(name);
    tween(o, {.kind = Scale, .x = 0.3f, .y = 0.3f, .time = 1, .ease = Linear});
    if (name == "item4")
        tween(o, {.kind = Move, .x = -3.665468f, .y = 1.238429f, .time = 1, .ease = Linear, .then = "stopgarbage"});
    if (name == "hint3")
        tween(o, {.kind = Move, .x = kBrokenInBin.x, .y = kBrokenInBin.y, .time = 1, .ease = Linear,
                  .then = "stopgarbage2"});
}

// The garbage lies upright in the bin; the view moves to the work place.
void s5::stopgarbage() {
    SceneObject& garbage = find("item4");
    stop_tweens("item4");  // its spin and its wobble
    garbage.set_local_rotation({0, 0, 0});
    garbage.set_local_scale({0.3f, 0.3f, 0});
    tween(kCameraName, {.kind = Move, .x = kAtWork, .time = 2, .ease = Linear, .then = "itemD1"});
}

// --- Offering the parts -------------------------------------------------------------

void s5::itemD1() {
    offer("item1");
    random_voice();
}

// Only now is the outline called "hint2", so the part's rule finds it.
void s5::itemD2() {
    offer("item2");
    random_voice();
}

// The third part comes along the first belt.
void s5::item3moveforward() {
    call("beltstart1");
    tween("item3", {.kind = Move, .x = -4.12f, .time = 2, .ease = Linear, .then = "itemD3"});
}

void s5::itemD3() {
    call("beltstop1");
    offer("item3");
    random_voice();
}

// --- The hammer test ----------------------------------------------------------------

// A part was placed: a second later the hammer springs in.
void s5::backscene() {
    tween("hammer", {.kind = Scale, .x = 1, .y = 1, .time = 1, .delay = 1, .ease = Spring});
    tween("hammer", {.kind = Move, .x = kHammerRest.x, .y = kHammerRest.y, .time = 1, .delay = 1, .ease = Spring,
                     .then = "stophammer"});
}

// The hammer waits for the child, pulsing; the test spot listens for it.
// Each pass adds a new arrow effect, which acts only when it begins.
void s5::stophammer() {
    stop_tweens("hammer");
    offer_still("hammer");
    enable_collider("hammer");
    enable_collider("checkcol");
    attach<ArrowEffect>("hammer");
    random_voice();
}

// The hammer touched the test spot and stands over the product: it swings down.
void s5::checkobject() {
    tween("hammer", {.kind = Rotate, .z = -159.5f, .time = 0.5f, .ease = Linear, .then = "firstcheck"});
}

// The first striking series; two seconds of it.
void s5::firstcheck() {
    tween("hammer", {.kind = Rotate, .z = -139.3f, .time = 0.2f, .ease = Linear, .loop = PingPong,
                     .then = "hammersoundplay1"});
    after(2, "secondmove");
}

// Every swing end: the knock sounds on odd counts and stops on even ones. The
// count carries on across series and passes.
void s5::hammersoundplay1() {
    hammersoundcounter = hammersoundcounter + 1;
    if (hammersoundcounter % 2 != 0)
        play("hammersound");
    else
        stop("hammersound");
}

// The hammer swings over to the other side of the product, back over the
// top, so that its head passes above the product and not across its front.
// A turn starts from the angle read between 0 and 360 (here about 210), and
// an end more than half a turn below it is moved up by one turn
// (`nearest_turn` in engine/tween.cpp): -413.6 becomes -53.6, reached by
// turning back through the top, where -53.6 itself would become 306.4,
// reached through the bowl.
void s5::secondmove() {
    stop_tweens("hammer");  // ends the first series
    tween("hammer", {.kind = Rotate, .z = -53.6f - 360, .time = 0.5f, .ease = Linear, .then = "secondcheck"});
    stop("hammersound");
    random_voice();
}

// The second striking series; the third product breaks a second into it.
void s5::secondcheck() {
    tween("hammer", {.kind = Rotate, .z = -67.73f, .time = 0.2f, .ease = Linear, .loop = PingPong,
                     .then = "hammersoundplay1"});
    if (itemcounter == 2) after(1, "breakitem");
    after(2, "endcheck");
}

void s5::breakitem() {
    swap_sprite("hint3", "ss");
    play("breaksound");
}

// The test is over: the hammer is put away, small and tilted. A passed
// product rides away; after the broken one the level waits for the child to
// throw it out, and the outline and the test spot fade, as nothing will
// come to them again.
void s5::endcheck() {
    stop("hammersound");
    random_voice();
    stop_tweens("hammer");  // ends the second series
    tween("hammer", {.kind = Rotate, .z = 39.28f, .time = 1, .ease = Linear});
    tween("hammer", {.kind = Scale, .x = 0.4f, .y = 0.4f, .time = 1, .ease = Linear});
    if (itemcounter == 2) {
        fade_out("workspot", 1);  // under the broken product, gone when it is offered
        fade_out("checkcol", 1);  // the test spot
        after(1, "breakitemDg");
        tween("hammer", {.kind = Move, .x = kHammerAway.x, .y = kHammerAway.y, .time = 1, .ease = Linear});
    } else {
        tween("hammer", {.kind = Move, .x = kHammerAway.x, .y = kHammerAway.y, .time = 1, .ease = Linear,
                         .then = "camermoveahead1"});
    }
}

// --- A passed product rides away -------------------------------------------------------

void s5::camermoveahead1() {
    tween(kCameraName, {.kind = Move, .x = kAhead, .time = 1, .ease = Linear, .then = "firstitemsucces1"});
    random_voice();
}

// The product counts as passed and rides along the flat of belt 2.
void s5::firstitemsucces1() {
    itemcounter = itemcounter + 1;
    tween(product(), {.kind = Move, .x = 4.41f, .time = 1, .ease = Linear, .then = "firstitemsucces2"});
    call("beltstart2");
}

// Up the slope, tilting with it.
void s5::firstitemsucces2() {
    const std::string p = product();
    tween(p, {.kind = Move, .x = 7.581483f, .y = 0.4051641f, .time = 2, .ease = Linear, .then = "firstitemsucces3"});
    tween(p, {.kind = Rotate, .z = 31.5f, .time = 1, .ease = Linear});
    random_voice();
}

// Along the top and out, upright again.
void s5::firstitemsucces3() {
    const std::string p = product();
    tween(p, {.kind = Move, .x = 10.73f, .time = 1, .ease = Linear, .then = "cameramoveback1"});
    tween(p, {.kind = Rotate, .z = 0, .time = 0.5f, .ease = Linear});
}

// The product comes back, hidden, as the outline of the next pass under the
// next name, and the view returns to the work place.
void s5::cameramoveback1() {
    random_voice();
    if (itemcounter == 1) {
        find("hint1").set_name("hint2");
        hide("hint2");
        find("hint2").set_local_position(kOutlinePlace);
        tween(kCameraName, {.kind = Move, .x = kAtWork, .time = 2, .ease = Linear, .then = "itemD2"});
    }
    if (itemcounter == 2) {
        find("hint2").set_name("hint3");
        hide("hint3");
        find("hint3").set_local_position(kOutlinePlace);
        tween(kCameraName, {.kind = Move, .x = kAtWork, .time = 2, .ease = Linear, .then = "item3moveforward"});
    }
    call("beltstop2");
}

// --- The broken product and the end --------------------------------------------------

void s5::breakitemDg() {
    offer("hint3");
    random_voice();
}

// The broken product lies in the bin at whatever angle its spin reached.
void s5::stopgarbage2() {
    stop_tweens("hint3");
    call("endscene");
}

void s5::endscene() {
    bring_next(-1.38f, -0.27f);
    celebrate();
}


// The hammer that tests, and the two belts.
std::span<const std::string_view> s5::machine_parts() const {
    static constexpr std::array<std::string_view, 3> kParts{"hammer", "belt1", "belt2"};
    return kParts;
}

}  // namespace kiln::game
