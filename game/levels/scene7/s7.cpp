// The choreography of Scene7, step by step, in the order the level plays it.
// Every request names its completion step, which comes back to "Scene7".
#include "game/levels/scene7/s7.h"

#include <array>

#include <string>

#include "engine/engine.h"
#include "game/effects/attention.h"
#include "game/effects/feedback.h"
#include "game/interaction/touch_button.h"

namespace kiln::game {

namespace {

// The sprite alpha of a colour button waiting for its turn.
constexpr float kHalf = 0.5f;
// Where the camera looks: at the trough, at belt 1, at belt 2.
constexpr float kAtTrough = -0.74f, kAtBelt1 = -3.59f, kAtBelt2 = 1.89f;
// Belt 1: where an item starts and where it stops.
constexpr Vec3 kBelt1Start{-10.44f, -0.8941786f, 0};
constexpr float kBelt1End = -7.297981f;
// Belt 2: where the target waits and where it rides to.
constexpr Vec3 kBelt2Start{5.091707f, -1.015862f, 0};
constexpr float kBelt2End = 7.99f;

std::string numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

}  // namespace

const BehaviourClass& s7::klass() {
    static const BehaviourClass c = BehaviourClass::of<s7>(
        "s7",
        {step("nextbtn", &s7::nextbtn), step("nextBtnfalse", &s7::nextBtnfalse), step("backbtn", &s7::backbtn),
         step("backBtnfalse", &s7::backBtnfalse), step("items", &s7::items),
         step("cameramove1", &s7::cameramove1), step("bowlmove", &s7::bowlmove), step("bowlD", &s7::bowlD),
         step("bowlrot", &s7::bowlrot), step("bowlparstart", &s7::bowlparstart),
         step("bowlstoppar", &s7::bowlstoppar), step("outbowl", &s7::outbowl), step("toolmove", &s7::toolmove),
         step("toolD", &s7::toolD), step("toolout", &s7::toolout), step("cameramove2", &s7::cameramove2),
         step("objectstartin", &s7::objectstartin), step("stopitem1", &s7::stopitem1),
         step("backscene", &s7::backscene), step("changehintmove", &s7::changehintmove),
         step("changehintDg", &s7::changehintDg), step("outhintt", &s7::outhintt),
         step("endscene", &s7::endscene), step("nexteffect", &s7::nexteffect),
         step("beltstart1", &s7::beltstart1), step("beltstop1", &s7::beltstop1),
         step("beltstart2", &s7::beltstart2), step("beltstop2", &s7::beltstop2), step("next", &s7::next),
         step("homebuton", &s7::homebuton)},
        {shared_field("parnum", &s7::parnum), shared_field("toolcounter", &s7::toolcounter),
         field("itemcounter", &s7::itemcounter), field("changehintcounter", &s7::changehintcounter)});
    return c;
}

// The colour buttons wait, half seen and locked, for the first press of
// "nextbtn"; the belts stand still; the glaze's shine waits for the rubbing.
void s7::start() {
    itemcounter = 0;
    changehintcounter = 0;
    toolcounter = 0;
    parnum = 0;
    for (int n = 1; n <= 6; ++n) {
        disable(numbered("s", n));
        half(numbered("s", n));
    }
    call("beltstop1");
    call("beltstop2");
    feedback::prepare_shine(engine());
}

// --- Colour choice ---------------------------------------------------------------

// The row slides 2 to the right; the colour buttons wake up. Both arrows are
// locked while the row moves, so that it always stops on a button.
void s7::nextbtn() {
    if (chosen()) return;
    disable("nextbtn");
    disable("backbtn");
    const float x = find("objectsparent").position().x;
    tween("objectsparent", {.kind = Move, .x = x + 2, .time = 0.2f, .ease = Linear, .then = "nextBtnfalse"});
    hide("Arrow3");
    for (int n = 1; n <= 6; ++n) {
        enable(numbered("s", n));
        show(numbered("s", n));
    }
}

// Both arrows usable again, unless the row has reached its right end. A
// scroll that ends after a colour was chosen (a quick second tap) leaves the
// board locked.
void s7::nextBtnfalse() {
    if (chosen()) return;
    enable("backbtn");
    show("backbtn");
    enable("nextbtn");
    if (find("objectsparent").position().x >= 9) {
        dim("nextbtn");
        show("backbtn");
        disable("nextbtn");
        enable("backbtn");
    }
}

// The row slides 2 to the left.
void s7::backbtn() {
    if (chosen()) return;
    enable("backbtn");
    show("backbtn");
    disable("backbtn");
    disable("nextbtn");
    const float x = find("objectsparent").position().x;
    tween("objectsparent", {.kind = Move, .x = x - 2, .time = 0.2f, .ease = Linear, .then = "backBtnfalse"});
}

// Both arrows usable again, unless the row is back at its left end; the
// board stays locked once a colour is chosen.
void s7::backBtnfalse() {
    if (chosen()) return;
    enable("backbtn");
    show("nextbtn");
    enable("nextbtn");
    const float x = find("objectsparent").position().x;
    if (x >= -0.81f && x <= 0.81f) {
        dim("backbtn");
        show("nextbtn");
        disable("backbtn");
        enable("nextbtn");
    }
}

// Colour n is chosen: the board goes dim and still, the bowl's content and
// the trough's pool take the colour, and the board rises away with the row.
// Only the first choice counts: the board is locked from then on.
void s7::items(int n) {
    if (chosen()) return;
    parnum = n;
    for (int k = 1; k <= 6; ++k) {
        disable(numbered("s", k));
        dim(numbered("s", k));
    }
    disable("nextbtn");
    dim("nextbtn");
    disable("backbtn");
    dim("backbtn");
    swap_sprite("bowllayer", numbered("color", n));
    swap_sprite("traylayer", numbered("pool", n));
    SceneObject& row = find("objectsparent");
    const Vec3 at = row.position();
    row.set_parent(&find("wood1"));
    row.set_position(at);
    tween("wood1", {.kind = Move, .y = 6.03f, .time = 1, .delay = 0.2f, .ease = Linear, .then = "cameramove1"});
}

// --- Pouring -------------------------------------------------------------------------

void s7::cameramove1() {
    tween(kCameraName, {.kind = Move, .x = kAtTrough, .time = 2, .ease = Linear, .then = "bowlmove"});
}

// The bowl drops in with a bounce.
void s7::bowlmove() {
    tween("bowl", {.kind = Move, .x = 2.828532f, .y = -1.610293f, .time = 1, .ease = EaseOutBounce, .then = "bowlD"});
}

// The bowl is offered: it wobbles until the child drags it over the trough.
void s7::bowlD() {
    offer_wobbling_anew("bowl");
    random_voice();
}

// The bowl was dropped over the trough: it tilts.
void s7::bowlrot() {
    tween("bowl", {.kind = Rotate, .z = 58.8f, .time = 1, .ease = EaseInOutElastic, .then = "bowlparstart"});
}

// The colour pours out while the bowl's content shrinks to nothing.
void s7::bowlparstart() {
    set_orders({{"bowl", 7}, {"bowlfront", 10}, {"bowllayer", 8}});
    const std::string pour = numbered("waterpar", parnum);
    play_particles(pour);
    play(pour);  // the pouring's own sound
    tween("bowllayer", {.kind = Scale, .x = 0, .y = 0, .time = 3, .ease = Linear, .then = "bowlstoppar"});
    random_voice();
}

// The bowl is empty: the pouring stops and the bowl tilts back.
void s7::bowlstoppar() {
    const std::string pour = numbered("waterpar", parnum);
    stop_particles(pour);
    stop(pour);
    tween("bowl", {.kind = Rotate, .z = 0, .time = 1, .ease = EaseInOutElastic, .then = "outbowl"});
}

// The empty bowl leaves to the right, drawn in front of everything.
void s7::outbowl() {
    tween("bowl", {.kind = Move, .x = 11.48f, .y = 0.22f, .time = 1, .ease = Linear, .then = "toolmove"});
    set_orders({{"bowl", 50}, {"bowlfront", 52}, {"bowllayer", 51}});
    random_voice();
}

// --- The tool --------------------------------------------------------------------------

// The tool drops into the trough with a bounce.
void s7::toolmove() {
    tween("tool", {.kind = Move, .x = -1.334049f, .y = -1.18012f, .time = 1, .ease = EaseOutBounce, .then = "toolD"});
}

// The tool is offered; the covers over the pool go, so the colour shows.
void s7::toolD() {
    offer_wobbling_anew("tool");
    destroy("DepthMask1");
    destroy("DepthMask2");
    random_voice();
}

// Fifty rubs: the tool lets go of the finger and rises away.
void s7::toolout() {
    SceneObject& tool = find("tool");
    withdraw("tool");
    tool.remove_collider();
    tween(tool, {.kind = Move, .y = 4.41f, .time = 1, .ease = Linear, .then = "cameramove2"});
}

// --- The items ---------------------------------------------------------------------------

void s7::cameramove2() {
    tween(kCameraName, {.kind = Move, .x = kAtBelt1, .time = 2, .ease = Linear, .then = "objectstartin"});
}

// The first item rides in on belt 1.
void s7::objectstartin() {
    tween("item1", {.kind = Move, .x = kBelt1End, .time = 2, .ease = Linear, .then = "stopitem1"});
    call("beltstart1");
}

// The item has arrived: the belt stops and the item is offered.
void s7::stopitem1() {
    itemcounter = itemcounter + 1;
    call("beltstop1");
    offer_wobbling_anew(numbered("item", itemcounter));
}

// The item was put on its place: the pot goes back to the start of belt 1
// and comes in again under the next name; after the third, the coloured pots
// take the chosen colour and fade in.
void s7::backscene() {
    random_voice();
    SceneObject& item = find(numbered("item", itemcounter));
    item.set_local_position(kBelt1Start);
    item.set_local_scale({1, 1, 0});
    show(item.name());
    if (itemcounter == 1 || itemcounter == 2) {
        const std::string next = numbered("item", itemcounter + 1);
        item.set_name(next);
        tween(next, {.kind = Move, .x = kBelt1End, .time = 2, .ease = Linear, .then = "stopitem1"});
        call("beltstart1");
    }
    if (itemcounter == 3) {
        for (int k = 1; k <= 3; ++k) swap_sprite(numbered("changehint", k), numbered("object", parnum));
        swap_sprite("hintt1", numbered("object", parnum));
        start_routine(changeobject());
    }
}

// --- The colour objects ------------------------------------------------------------------

// The coloured pots fade in one after the other over the placed ones; then
// the places go and the view pans to belt 2.
Routine s7::changeobject() {
    constexpr float kStep = 0.01f, kWait = 0.01f;
    float share = 1;  // each step scaled by the game time the wait before it lasted
    for (int k = 1; k <= 3; ++k) {
        const std::string name = numbered("changehint", k);
        for (;;) {
            Sprite* s = find(name).sprite();
            if (!s || !(s->color.a <= 1)) break;
            s->color = {1, 1, 1, s->color.a + kStep * share};
            share = paced(co_await wait(kWait), kWait);
        }
    }
    for (int k = 1; k <= 3; ++k) destroy(numbered("hint", k));
    tween(kCameraName, {.kind = Move, .x = kAtBelt2, .time = 2, .ease = Linear, .then = "changehintmove"});
    random_voice();
}

// The next coloured pot rises out of the trough, with the target back at the
// start of belt 2 under its next name; after the third, the level ends.
void s7::changehintmove() {
    changehintcounter = changehintcounter + 1;
    call("beltstop2");
    const auto rise = [this] {
        tween(numbered("changehint", changehintcounter),
              {.kind = Move, .y = 0.34f, .time = 1, .ease = Linear, .then = "changehintDg"});
    };
    if (changehintcounter == 1) rise();
    if (changehintcounter == 2 || changehintcounter == 3) {
        const std::string next = numbered("hintt", changehintcounter);
        SceneObject& target = find(numbered("hintt", changehintcounter - 1));
        target.set_name(next);
        target.set_local_position(kBelt2Start);
        rise();
        hide(next);
    }
    if (changehintcounter == 4) call("endscene");
}

// The risen pot is offered.
void s7::changehintDg() {
    offer_wobbling_anew(numbered("changehint", changehintcounter));
    random_voice();
}

// The pot is on the target: belt 2 starts after 1 s and carries it away.
// Under the third, the target's dashed spot fades: no pot comes there again.
void s7::outhintt() {
    tween(numbered("hintt", changehintcounter),
          {.kind = Move, .x = kBelt2End, .time = 1.5f, .delay = 1.1f, .ease = Linear, .then = "changehintmove"});
    after(1, "beltstart2");
    if (changehintcounter == 3) fade_out("hinttspot", 1);
}

// --- The end ---------------------------------------------------------------------------------

// The next button bounces in, with dust and the task sounds.
void s7::endscene() {
    bring_next(std::nullopt, -0.3f);
    celebrate(true);
}


// --- The belts -------------------------------------------------------------------------------

void s7::beltstart1() {
    start_belt("belt1", 1, 6);
    hum("belt1", true);
}
void s7::beltstop1() {
    stop_belt("belt1", 1, 6);
    hum("belt1", false);
}
void s7::beltstart2() {
    start_belt("belt2", 7, 12);
    hum("belt2", true);
}
void s7::beltstop2() {
    stop_belt("belt2", 7, 12);
    hum("belt2", false);
}

// A running belt hums on its own audio source.
void s7::hum(std::string_view belt, bool running) const {
    if (!find(belt).audio()) return;
    if (running)
        play(belt);
    else
        stop(belt);
}

// --- Helpers ---------------------------------------------------------------------------------

void s7::half(std::string_view object) const { tint(object, kHalf); }

// The two belts.
std::span<const std::string_view> s7::machine_parts() const {
    static constexpr std::array<std::string_view, 2> kParts{"belt1", "belt2"};
    return kParts;
}

}  // namespace kiln::game
