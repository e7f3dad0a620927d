// The choreography of Scene8, step by step, in the order the level plays it.
// Every request that names a completion step sends it back to "Scene8".
#include "game/levels/scene8/s8.h"

#include <array>

#include <string_view>

#include "engine/engine.h"
#include "game/common/catalogue.h"
#include "game/effects/attention.h"
#include "game/effects/decor.h"
#include "game/interaction/touch_button.h"
#include "game/levels/scene7/s7.h"
#include "game/shell/game_state.h"

namespace kiln::game {

namespace {

// Where the camera looks along x: at the machine, at its exit with the second
// belt, at the final screen, and back at the start of the first belt.
constexpr float kAtMachine = -3.14f, kAtExit = 3.68f, kAtEnd = 4.76f, kAtStart = -4.62f;
// The doors, open and closed.
constexpr float kFront1Open = -3.44f, kFront2Open = 1.45f;
constexpr float kFront1Closed = -1.877221f, kFront2Closed = -0.03941619f;
// Homes of the pieces, in their parent's space.
constexpr Vec3 kObjectHome{-10.2f, -1.095841f, 0};
constexpr Vec3 kDecoHome{-1.87f, -1.452095f, 0};
constexpr Vec3 kHintHome{4.450421f, -0.96f, 0};
// The gear wheels of each belt.
constexpr int kBelt1First = 1, kBelt1Last = 6, kBelt2First = 7, kBelt2Last = 12;
constexpr int kPasses = 3;

}  // namespace

const BehaviourClass& s8::klass() {
    static const BehaviourClass c = BehaviourClass::of<s8>(
        "s8",
        {step("itemmove", &s8::itemmove), step("cameramove1", &s8::cameramove1),
         step("machinebtntrue", &s8::machinebtntrue), step("machinebtn", &s8::machinebtn),
         step("objDg", &s8::objDg), step("decomove", &s8::decomove), step("changedeco", &s8::changedeco),
         step("decoDg", &s8::decoDg), step("hintmove", &s8::hintmove), step("resetscene", &s8::resetscene),
         step("finalbuttons", &s8::finalbuttons), step("stopbtn", &s8::stopbtn), step("endscene", &s8::endscene),
         step("beltstart1", &s8::beltstart1), step("beltstop1", &s8::beltstop1),
         step("beltstart2", &s8::beltstart2), step("beltstop2", &s8::beltstop2), step("home", &s8::home),
         step("retry", &s8::retry), step("rateus", &s8::rateus), step("homebuton", &s8::homebuton)},
        {field("machinecounter", &s8::machinecounter), field("a1", &s8::a1), field("endcounter", &s8::endcounter),
         field("homebtn", &s8::homebtn), field("finalBtns", &s8::finalBtns)});
    return c;
}

// The colour chosen in Scene7 carries through; a level started without a
// choice (straight from the command line, or a value out of range) shows
// colour 1.
void s8::start() {
    endcounter = 0;
    a1 = false;
    machinecounter = 0;
    if (s7::parnum < 1 || s7::parnum > 6) s7::parnum = 1;
    call("beltstop2");
    // The final buttons stay unpressable until they have spun into place.
    find("home").remove_collider();
    find("retry").remove_collider();
    disable("home");
    disable("retry");
    for (const ObjectRef& o : finalBtns) find(o.name).set_active(false);
    disable("machine");
    sprite_reset();
    call("itemmove");
}

// --- The arrival -----------------------------------------------------------------

// The plain piece rides in on the first belt.
void s8::itemmove() {
    tween("object1", {.kind = Move, .x = -7.150857f, .time = 2, .ease = Linear, .then = "cameramove1"});
    call("beltstart1");
}

// The belt stops and the view pans to the machine.
void s8::cameramove1() {
    tween(kCameraName, {.kind = Move, .x = kAtMachine, .time = 1, .ease = Linear, .then = "machinebtntrue"});
    call("beltstop1");
    random_voice();
}

// The machine's button is offered, marked by the arrow.
void s8::machinebtntrue() {
    enable("machine");
    show("Arrow1");
    enable_collider("machine");
    call("beltstop1");
    random_voice();
}

// --- The machine -------------------------------------------------------------------

// A press opens the doors (to load the plain piece, or to unload the
// decorated one, when the view also pans to the exit) or closes them. The
// button rests until the next offer.
void s8::machinebtn() {
    const int presses_before = machinecounter;
    machinecounter = presses_before + 1;
    if (presses_before == 0) {
        tween("front1", {.kind = Move, .x = kFront1Open, .time = 1, .ease = Spring});
        tween("front2", {.kind = Move, .x = kFront2Open, .time = 1, .ease = Spring, .then = "objDg"});
        if (a1) tween(kCameraName, {.kind = Move, .x = kAtExit, .time = 2, .ease = Linear, .then = "decoDg"});
    }
    if (machinecounter == 2) {
        tween("front1", {.kind = Move, .x = kFront1Closed, .time = 1, .ease = Spring});
        tween("front2", {.kind = Move, .x = kFront2Closed, .time = 1, .ease = Spring, .then = "decomove"});
        machinecounter = 0;
    }
    disable("machine");
    hide("Arrow1");
    disable_collider("machine");
}

// The doors are open. Only when loading is the plain piece offered; when
// unloading, the decorated piece is offered once the view has panned.
void s8::objDg() {
    if (!a1) offer("object1");
    random_voice();
}

// The doors are closed: the piece travels through the machine and is
// decorated on its way.
void s8::decomove() {
    tween("deco1", {.kind = Move, .x = -0.05f, .time = 2, .ease = Linear, .then = "machinebtntrue"});
    after(0.8f, "changedeco");
}

// Inside the machine, 0.8 s into its ride, the piece takes its decorated
// look, and so does this pass's display spot (still hidden). A new plain
// piece waits at the start of the first belt.
void s8::changedeco() {
    swap_sprite("deco1", decorated_sprite());
    swap_sprite(display_spot(), decorated_sprite());
    a1 = true;
    SceneObject& object1 = find("object1");
    object1.set_local_scale({0.9f, 0.9f, 0});
    object1.set_local_position(kObjectHome);
    show("object1");
    random_voice();
    find("deco1").set_local_scale({1, 1, 0});
}

// The view has reached the machine's exit: the decorated piece is offered.
void s8::decoDg() {
    offer("deco1");
    a1 = false;
    random_voice();
}

// The decorated piece was put on the second belt, which carries it to this
// pass's display spot at 2.5 units a second. After the last one, the ghost
// of its place on the belt fades as it rides off: nothing comes there again.
void s8::hintmove() {
    const float spot_x = find(display_spot()).position().x;
    tween("hint1", {.kind = Move, .x = spot_x, .speed = 2.5f, .ease = Linear, .then = "resetscene"});
    call("beltstart2");
    if (endcounter == kPasses - 1) fade_out("hintspot", 1);
}

// --- The reset, and the end ------------------------------------------------------------

// The piece has arrived and stays on show at its spot; everything else goes
// back to its place and the doors close. After the third pass the final
// screen comes instead of a new pass.
void s8::resetscene() {
    SceneObject& hint1 = find("hint1");
    hint1.set_local_scale({1, 1, 0});
    hint1.set_local_position(kHintHome);
    hide("hint1");
    show(display_spot());
    set_order("hint1", 20);
    call("beltstop2");
    SceneObject& deco1 = find("deco1");
    deco1.set_local_scale({0.9f, 0.9f, 0});
    deco1.set_local_position(kDecoHome);
    hide("deco1");
    set_order("deco1", 2);
    set_order("object1", 20);
    sprite_reset();
    tween("front1", {.kind = Move, .x = kFront1Closed, .time = 1, .delay = 0.2f, .ease = Spring});
    tween("front2", {.kind = Move, .x = kFront2Closed, .time = 1, .delay = 0.2f, .ease = Spring});
    machinecounter = 0;
    endcounter = endcounter + 1;
    if (endcounter >= kPasses) {
        call("finalbuttons");
        tween(kCameraName, {.kind = Move, .x = kAtEnd, .time = 1, .ease = Linear});
        random_voice();
        destroy("DepthMask");
        return;
    }
    tween(kCameraName, {.kind = Move, .x = kAtStart, .time = 2, .ease = Linear, .then = "itemmove"});
    random_voice();
}

// The final screen appears: home and retry slide to their places, spinning
// and shrinking, for about a second.
void s8::finalbuttons() {
    for (const ObjectRef& o : finalBtns) find(o.name).set_active(true);
    find(homebtn.name).set_active(false);
    tween("home", {.kind = Move, .x = 1.22f, .y = 1.45f, .local = true, .time = 1, .ease = Linear});
    tween("retry", {.kind = Move, .x = 1.22f, .y = -0.17f, .local = true, .time = 1, .ease = Linear});
    tween("home", {.kind = Rotate, .z = -1080, .speed = 1000, .ease = Linear, .loop = Loop});
    tween("retry", {.kind = Rotate, .z = -1080, .speed = 1000, .ease = Linear, .loop = Loop});
    tween("home", {.kind = Scale, .x = 0.7f, .y = 0.7f, .time = 1, .ease = Linear});
    tween("retry", {.kind = Scale, .x = 0.6f, .y = 0.6f, .time = 1, .ease = Linear, .then = "stopbtn"});
}

// The buttons stop upright and only now can be pressed; home swings, retry rocks.
void s8::stopbtn() {
    stop_tweens("home");
    stop_tweens("retry");
    find("home").set_local_rotation({0, 0, 0});
    find("retry").set_local_rotation({0, 0, 0});
    random_voice();
    enable("home");
    enable("retry");
    find("home").add_collider();
    find("retry").add_collider();
    attach<LeftArrowEffect>("home");
    attach<ButtonEffect>("retry");
    call("endscene");
}

// Dust and the task sounds.
void s8::endscene() {
    celebrate();
}

// --- The belts ---------------------------------------------------------------------------

void s8::beltstart1() { start_belt("belt1", kBelt1First, kBelt1Last); }
void s8::beltstop1() { stop_belt("belt1", kBelt1First, kBelt1Last); }
void s8::beltstart2() { start_belt("belt2", kBelt2First, kBelt2Last); }
void s8::beltstop2() { stop_belt("belt2", kBelt2First, kBelt2Last); }

// --- The final buttons ---------------------------------------------------------------------

// Straight to the start menu.
void s8::home() { go_home(engine()); }

// The chain again from the first level, through the loading screen and its ad.
void s8::retry() { go_through_loading(engine(), catalogue::next_level(engine().level_index()).scene); }

void s8::rateus() {}

// --- Helpers ---------------------------------------------------------------------------------

std::string s8::plain_sprite() { return "object" + std::to_string(s7::parnum); }
std::string s8::decorated_sprite() { return "deco" + std::to_string(s7::parnum); }
std::string s8::display_spot() const { return "FinalDeco" + std::to_string(endcounter + 1); }

// Each pass starts with plain pieces: "deco1" looks like the plain piece
// until the machine decorates it.
void s8::sprite_reset() const {
    swap_sprite("object1", plain_sprite());
    swap_sprite("hint1", decorated_sprite());
    swap_sprite("deco1", plain_sprite());
}

// The machine's doors, and the two belts.
std::span<const std::string_view> s8::machine_parts() const {
    static constexpr std::array<std::string_view, 4> kParts{"front1", "front2", "belt1", "belt2"};
    return kParts;
}

}  // namespace kiln::game
