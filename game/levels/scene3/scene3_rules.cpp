// The drag rules of "Scene3": the markers while an object is held, and one
// drop zone, the stone, for the hammer and for the bowl. The tool's drops on
// the plants are contacts, recognised by its trigger responder instead.
#include "engine/engine.h"
#include "game/interaction/collision.h"
#include "game/interaction/drag.h"
#include "game/levels/scene3/s3.h"

namespace kiln::game {

namespace {

// The stone, as the child sees it; both drops share it.
DragZone at_stone() { return in_rect(-1.63f, 2.58f, -2.75f, 0.08f); }

// The tool touches a plant (each answers once): the plant's marker goes, the
// tool rests at that plant's place and the plant sinks. One drag clears one
// plant, even when the tool reaches two at once.
void plant_touched(CollisionScript& c, SceneObject& plant) {
    SceneObject& own = c.object();
    if (!own.get<dg>()) return;  // this drag has already answered
    c.end_drag();
    plant.remove_collider();
    if (SceneObject* c0 = plant.child(0)) {
        SceneObject& marker = c.find(c0->name());
        c.engine().tweens().stop(marker);
        marker.set_local_position({100, 100, 100});
        if (Sprite* s = marker.sprite()) s->color = kHidden;
    }
    own.set_local_scale({1, 1, 0});
    if (Sprite* s = own.sprite()) s->order = 3;
    c.random_voice();
    const std::string& name = plant.name();
    if (name == "plant1") own.set_local_position({2.261217f, -1.39975f, 0});
    else if (name == "plant2") own.set_local_position({-0.9319205f, -1.43384f, 0});
    else if (name == "plant3") own.set_local_position({-0.5910162f, -0.1156762f, 0});
    c.tween(plant, {.kind = Move, .y = -3.93f, .time = 2, .ease = Linear});
    c.level_step("objectmove");
}

}  // namespace

std::vector<ContactRule> scene3_contact_rules() { return {{.other_tag = "plants", .action = plant_touched}}; }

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
        .contact = scene3_contact_rules(),
    };
}

}  // namespace kiln::game
