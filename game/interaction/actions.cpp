#include "game/interaction/actions.h"

#include <algorithm>
#include <string_view>

#include "game/interaction/collision.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"

namespace kiln::game {

namespace {

bool names_object(const DragRule& r, std::string_view name) {
    return std::any_of(r.names.begin(), r.names.end(), [&](const std::string& n) { return n == name; });
}

bool live(const SceneObject& o) { return o.active_in_hierarchy(); }

// The triggers that a contact rule answers for `own`, as carry actions.
void contact_zones(const Engine& engine, const DragRules& rules, SceneObject& own, std::vector<ChildAction>& out) {
    if (!own.get<CollisionScript>()) return;
    for (const ContactRule& c : rules.contact) {
        if (!c.own.empty() && c.own != own.name()) continue;
        engine.for_each_object([&](SceneObject& other) {
            if (&other == &own || !live(other)) return;
            const BoxCollider* box = other.collider();
            if (!box || !box->enabled || !box->trigger) return;
            if (!c.other.empty() && c.other != other.name()) return;
            if (!c.other_tag.empty() && c.other_tag != other.tag()) return;
            if (out.size() == out.capacity()) return;
            Vec3 p = other.position();
            out.push_back({ChildAction::Kind::Carry, &own, &other, {p.x, p.y}});
        });
    }
}

void offered_objects(const Engine& engine, const DragRules* rules, std::vector<ChildAction>& out) {
    engine.for_each_object([&](SceneObject& o) {
        const dg* d = o.get<dg>();
        if (!d || !d->enabled() || !live(o)) return;
        if (!rules) return;
        for (const DragRule& r : rules->drop) {
            if (!r.zone || !names_object(r, o.name())) continue;
            const ZoneSpot& spot = r.zone.spot;
            if (out.size() == out.capacity()) return;
            ChildAction a{spot.repeating ? ChildAction::Kind::Motion : ChildAction::Kind::Carry, &o};
            if (!spot.target.empty()) {
                a.zone = engine.find(spot.target);
                if (!a.zone) continue;  // its zone is gone: nothing to carry it to
                Vec3 p = a.zone->position();
                a.point = {p.x, p.y};
            } else {
                a.point = spot.centre;
            }
            out.push_back(a);
        }
        contact_zones(engine, *rules, o, out);
    });
}

void enabled_buttons(const Engine& engine, std::vector<ChildAction>& out) {
    engine.for_each_object([&](SceneObject& o) {
        const TouchButton* b = o.get<TouchButton>();
        if (!b || !b->enabled() || !live(o) || b->targetObject.empty()) return;
        if (b->TouchUp.empty() && b->TouchDown.empty()) return;
        if (b->TouchUp == "homebuton" || b->TouchDown == "homebuton") return;
        const BoxCollider* box = o.collider();
        if (box && !box->enabled) return;
        if (out.size() == out.capacity()) return;
        Vec3 p = o.position();
        out.push_back({ChildAction::Kind::Press, &o, nullptr, {p.x, p.y}});
    });
}

}  // namespace

void child_actions(const Engine& engine, std::vector<ChildAction>& out) {
    out.clear();
    offered_objects(engine, level_drag_rules(engine, engine.level_index()), out);
    enabled_buttons(engine, out);
}

}  // namespace kiln::game
