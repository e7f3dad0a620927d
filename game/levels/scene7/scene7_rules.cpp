// The drag rules of "Scene7": the bowl's drop over the trough, the tool's
// rubbing count, the items on their places and the coloured pots on the
// target of belt 2, with the arrows shown while each is held.
#include "game/effects/feedback.h"
#include "game/interaction/drag.h"
#include "game/levels/scene7/s7.h"

#include <string>
#include <vector>

namespace kiln::game {

namespace {

std::string numbered(const char* stem, int n) { return stem + std::to_string(n); }

std::vector<std::string> three(const char* stem) { return {numbered(stem, 1), numbered(stem, 2), numbered(stem, 3)}; }

// One rub: counted once per movement inside the working area; the fiftieth
// sends the tool away. Every rub brings more shine to the glaze in the trough.
void rub(dg& d) {
    constexpr int kRubs = 50;
    constexpr Vec3 kMeterAt{-4.4f, -0.9f, 0};  // left of the trough
    s7::toolcounter = s7::toolcounter + 1;
    const float done = static_cast<float>(s7::toolcounter) / kRubs;
    feedback::show_shine(d.engine(), "traylayer", done);
    if (s7::toolcounter < kRubs) feedback::show_progress(d.engine(), kMeterAt, done);
    if (s7::toolcounter == kRubs) {
        feedback::end_progress(d.engine());
        d.level_step("toolout");
    }
}

// The dragged object, near its target by 0.8, is put there: the target shows
// it with the object's own voice and a landing bounce.
DragRule place(const char* object, const char* target, int n, const char* arrow, const char* step) {
    const std::string own = numbered(object, n), at = numbered(target, n);
    return on(own, when(in_box(at, 0.8f, 0.8f),
                        all({[own, at, n](dg& d) {
                                 d.hide(own);
                                 d.show(at);
                                 d.end_drag();
                                 d.play(numbered("random", n));
                             },
                             land(at), hide_marker(arrow), level_step(step)})));
}

}  // namespace

DragRules s7::make_drag_rules() const {
    DragRules rules{
        .grab = {
            on("bowl", all({show_marker("Arrow1"), raise_children()})),
            on("tool", [](dg& d) { d.set_order(d.object().name(), 9); }),
            // Each item's arrow stands over its own place.
            on("item1", show_marker("Arrow4")),
            on("item2", show_marker("Arrow1")),
            on("item3", show_marker("Arrow5")),
            on_any(three("changehint"), show_marker("Arrow7")),
        },
        // The tool keeps to the working area.
        .hold = {on("tool", keep_in(-2.43f, 0.14f, -1.35f, -0.42f))},
        .drop = {
            // Over the trough.
            on("bowl", when(in_rect(-3.46f, 0.56f, -2.52f, 0.48f),
                            accept({.arrow = "Arrow1", .pos = Vec3{0.4005362f, 1.056848f, -1}, .step = "bowlrot"}))),
            // Rubbing inside the working area, once per movement.
            on("tool", when_latched(in_rect(-1.63f, 2.58f, -2.75f, 0.08f), rub)),
        },
        .release = {
            on("bowl", all({hide_marker("Arrow1"), lower_children()})),
            on("item1", hide_marker("Arrow4")),
            on("item2", hide_marker("Arrow1")),
            on("item3", hide_marker("Arrow5")),
            on_any(three("changehint"), hide_marker("Arrow7")),
        },
        // The arrows scroll the row of colours; the level waits for a colour.
        .view_buttons = {"nextbtn", "backbtn"},
    };
    // Each item on its own place, then each coloured pot on the target.
    const char* item_arrows[] = {"Arrow4", "Arrow1", "Arrow5"};
    for (int n = 1; n <= 3; ++n) rules.drop.push_back(place("item", "hint", n, item_arrows[n - 1], "backscene"));
    for (int n = 1; n <= 3; ++n) rules.drop.push_back(place("changehint", "hintt", n, "Arrow7", "outhintt"));
    return rules;
}

}  // namespace kiln::game
