// The drag rules of "Scene2": arrows while the scoop or the bowl is
// held, and the two drop zones, the pile for the scoop and the truck's bed
// for the bowl. A drop inside a zone places the object for the step that
// follows and calls `moveitem` or `movebowl` of `s2`.
#include "game/interaction/drag.h"
#include "game/levels/scene2/s2.h"

namespace kiln::game {

DragRules s2::make_drag_rules() const {
    return {
        .grab = {
            on("bowl", all({show_marker("Arrow2"), raise_children()})),
            on("obj", show_marker("Arrow1")),
        },
        .drop = {
            // The pile.
            on("obj", when(in_rect(-7.91f, -3.62f, -3.17f, -1.11f),
                           accept({.arrow = "Arrow1", .pos = Vec3{-4.02646f, -2.432582f, 0},
                                   .scale = Vec3{1, 1, 0}, .step = "moveitem"}))),
            // The truck's bed.
            on("bowl", when(in_rect(2.34f, 6.01f, -1.49f, 1.18f),
                            accept({.arrow = "Arrow2", .pos = Vec3{2.026952f, 1.222963f, 0},
                                    .scale = Vec3{0.9f, 0.9f, 0}, .step = "movebowl"}))),
        },
        .release = {
            on("bowl", all({hide_marker("Arrow2"), lower_children()})),
            on("obj", hide_marker("Arrow1")),
        },
    };
}

}  // namespace kiln::game
