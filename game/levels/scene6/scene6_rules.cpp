// The drag rules of "Scene6": an arrow while the part, the drill or the
// piece is held, and the three drops. The part dropped on the holder becomes
// the placed piece, which lands with a bounce; the drill dropped on the piece
// is parked on it; the piece dropped on the delivery spot becomes the
// delivered copy, which lands with a smaller bounce. Each drop calls the step
// of `s6` that continues the pass.
#include "game/interaction/drag.h"
#include "game/levels/scene6/s6.h"

namespace kiln::game {

DragRules s6::make_drag_rules() const {
    return {
        .grab = {
            on("item1", show_marker("Arrow1")),
            on("obj", show_marker("Arrow1")),
            on("hint1", show_marker("Arrow2")),
        },
        .drop = {
            // The holder.
            on("item1", when(in_box("hint1", 0.5f, 0.5f),
                             all({hide_marker("item1"), show_marker("hint1"), show_marker("hintfront"), end_drag(),
                                  land("hint1", 1), hide_marker("Arrow1"), level_step("backscene")}))),
            // The delivery spot.
            on("hint1", when(in_box("hintclone1", 0.5f, 0.5f),
                             all({hide_marker("hint1"), hide_marker("hintfront"), show_marker("hintclone1"),
                                  end_drag(), land("hintclone1", 0.4f), hide_marker("Arrow2"),
                                  level_step("clonegone")}))),
            // The piece in the holder.
            on("obj", when(in_rect(-2.56f, -0.99f, -2.51f, -0.62f),
                           accept({.arrow = "Arrow1", .order = 7, .pos = Vec3{-1.786718f, -1.837685f, 0},
                                   .step = "drill"}))),
        },
        .release = {
            on("item1", hide_marker("Arrow1")),
            on("obj", hide_marker("Arrow1")),
            on("hint1", hide_marker("Arrow2")),
        },
    };
}

}  // namespace kiln::game
