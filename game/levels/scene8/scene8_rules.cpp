// The drag rules of "Scene8": an arrow over the place a held piece goes
// ("Arrow2" over the open chamber, "Arrow7" over the belt's spot), and the two
// drop zones, the machine's chamber around "deco1" for the plain piece and
// its place "hint1" on the second belt for the decorated one. A drop there
// swaps the dragged piece for the one waiting in that place, ends its wobble
// and calls `machinebtntrue` or `hintmove` of `s8`.
#include "game/interaction/drag.h"
#include "game/levels/scene8/s8.h"

namespace kiln::game {

DragRules s8::make_drag_rules() const {
    return {
        .grab = {
            on("object1", show_marker("Arrow2")),
            on("deco1", show_marker("Arrow7")),
        },
        .drop = {
            // Into the machine.
            on("object1", when(in_box("deco1", 1, 1),
                               all({hide_marker("object1"), show_marker("deco1"), end_wobble(),
                                    accept({.arrow = "Arrow2", .step = "machinebtntrue"})}))),
            // Onto the second belt.
            on("deco1", when(in_box("hint1", 0.5f, 0.5f),
                             all({hide_marker("deco1"), show_marker("hint1"), end_wobble(),
                                  accept({.arrow = "Arrow7", .step = "hintmove"})}))),
        },
        .release = {
            on("object1", hide_marker("Arrow2")),
            on("deco1", hide_marker("Arrow7")),
        },
    };
}

}  // namespace kiln::game
