// The drag rules of "Scene3": the markers while an object is held, and one
// drop zone, the stone, for the hammer and for the bowl. The tool's drops on
// the plants are contacts, recognised by its trigger responder instead.
#include "game/interaction/drag.h"
#include "game/levels/scene3/s3.h"

namespace kiln::game {

namespace {

// The stone, as the child sees it; both drops share it.
DragZone at_stone() { return in_rect(-1.63f, 2.58f, -2.75f, 0.08f); }

}  // namespace

DragRules s3::make_drag_rules() const {
    return {
        .grab = {
            on("item1", show_marker("Arrow1")),
            on("bowl", all({show_marker("Arrow1"), hide_marker("Arrow3"), raise_children()})),
            on("object", all({show_marker("dr1"), show_marker("dr2"), show_marker("dr3")})),
        },
        .drop = {
            // The hammer beside the stone, ready to swing.
            on("item1", when(at_stone(), accept({.arrow = "Arrow1", .pos = Vec3{-2.177165f, -0.9215099f, 0},
                                                  .scale = Vec3{1, 1, 0}, .step = "moveitem"}))),
            // The bowl over the stone, ready to tilt.
            on("bowl", when(at_stone(), accept({.arrow = "Arrow1", .pos = Vec3{-3.937092f, -0.4960716f, 0},
                                                 .scale = Vec3{1, 1, 0}, .step = "movebowl"}))),
        },
        .release = {
            on("item1", hide_marker("Arrow1")),
            on("bowl", all({hide_marker("Arrow1"), show_marker("Arrow3"), lower_children()})),
            on("object", all({hide_marker("dr1"), hide_marker("dr2"), hide_marker("dr3")})),
        },
    };
}

}  // namespace kiln::game
