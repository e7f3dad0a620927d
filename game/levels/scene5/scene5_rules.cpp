// The drag rules of "Scene5": arrows while something is held (the outline
// for a part, the bin for the garbage and the broken product, the test spot
// for the hammer), and two drop zones. A part dropped on its outline becomes
// the product, which drops into place, and `backscene` brings the hammer; the
// garbage or the broken product dropped over the bin goes to `garbageout`.
// The hammer has no drop zone: its contact with the test spot is recognised
// by the trigger responder.
#include <string>

#include "game/interaction/collision.h"
#include "game/interaction/drag.h"
#include "game/levels/scene5/s5.h"

namespace kiln::game {

namespace {

// Part j lies on the outline "hint" j: within 2 either side of it, but only
// 0.5 above or below.
DragRule part_rule(int j) {
    const std::string part = "item" + std::to_string(j), outline = "hint" + std::to_string(j);
    return on(part, when(in_box(outline, 2, 0.5f), [j, part, outline, landing = land(outline)](dg& d) {
        d.hide(part);
        d.show(outline);
        d.end_drag();
        d.play("random" + std::to_string(j));  // each part has its own voice line
        landing(d);
        d.hide("Arrow2");
        d.level_step("backscene");
    }));
}

// What falls into the bin is drawn between the bin (order 4) and its front
// "binfront" (order 6), so that it lies inside, behind the front.
constexpr int kInBinOrder = 5;

// The garbage or the broken product, over the bin's mouth.
ZonedAction into_bin() {
    return when(in_rect(-5, -3.21f, 0.48f, 1.99f), [](dg& d) {
        const std::string name = d.object().name();
        d.hide("Arrow4");
        d.end_drag();
        d.set_order(name, kInBinOrder);
        d.object().set_local_position({-3.987611f, 1.285917f, 0});
        d.level_step("garbageout", name);
    });
}

// The hammer touches the test spot: it stays there, and the product is tested.
void hammer_on_spot(CollisionScript& c, SceneObject&) {
    SceneObject& own = c.object();
    c.end_drag();
    if (BoxCollider* b = c.find("checkcol").collider()) b->enabled = false;
    own.set_local_scale({1, 1, 0});
    c.random_voice();
    c.hide("Arrow6");
    own.set_local_position({0.4832938f, 0.7499241f, 0});
    c.level_step("checkobject");
}

}  // namespace

std::vector<ContactRule> scene5_contact_rules() {
    return {{.own = "hammer", .other = "checkcol", .action = hammer_on_spot}};
}

DragRules s5::make_drag_rules() const {
    const std::vector<std::string> parts{"item1", "item2", "item3"}, bin{"item4", "hint3"};
    return {
        .grab = {
            on_any(bin, show_marker("Arrow4")),
            on_any(parts, show_marker("Arrow2")),
            on("hammer", show_marker("Arrow6")),
        },
        .drop = {
            part_rule(1),
            part_rule(2),
            part_rule(3),
            on_any(bin, into_bin()),
        },
        .release = {
            on_any(bin, hide_marker("Arrow4")),
            on_any(parts, hide_marker("Arrow2")),
            on("hammer", hide_marker("Arrow6")),
        },
        .contact = scene5_contact_rules(),
    };
}

}  // namespace kiln::game
