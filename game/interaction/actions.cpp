#include "game/interaction/actions.h"

#include <algorithm>
#include <cmath>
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

// How far across from a zone's point (or an object without a collider) a
// marker may stand, in world units.
constexpr float kPointHalfWidth = 0.8f;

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
            a.test = &r.zone;
            a.half = spot.half;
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

// A finger can press `o`: the middle of its collider lies on the screen and
// under no collider nearer the camera (Scene7's colour buttons behind the
// board's sides are not).
bool reachable(const Engine& engine, const SceneObject& o) {
    Engine::ColliderBox box;
    if (!engine.collider_box(o, box)) return true;
    const Vec2 middle = engine.world_to_screen(box.center);
    if (middle.x < 0 || middle.x > kScreenWidth || middle.y < 0 || middle.y > kScreenHeight) return false;
    const auto own = engine.ray_hits(middle, o);
    return !own || !engine.ray_hits_nearer(middle, *own - 0.01f, o);
}

void enabled_buttons(const Engine& engine, std::vector<ChildAction>& out) {
    engine.for_each_object([&](SceneObject& o) {
        const TouchButton* b = o.get<TouchButton>();
        if (!b || !b->enabled() || !live(o) || b->targetObject.empty()) return;
        if (b->TouchUp.empty() && b->TouchDown.empty()) return;
        if (b->TouchUp == "homebuton" || b->TouchDown == "homebuton") return;
        const BoxCollider* box = o.collider();
        if (box && !box->enabled) return;
        if (!reachable(engine, o)) return;
        if (out.size() == out.capacity()) return;
        Vec3 p = o.position();
        out.push_back({ChildAction::Kind::Press, &o, nullptr, {p.x, p.y}});
    });
}

// A marker (an "Arrow..." shown) points at the world point `at` when it
// stands straight above it, as the levels' arrows do: within `half_width`
// across and at most kMarkerReach above.
constexpr float kMarkerReach = 4;

bool marked(const Engine& engine, Vec3 at, float half_width) {
    bool found = false;
    engine.for_each_object([&](SceneObject& m) {
        if (found || m.name().rfind("Arrow", 0) != 0 || !live(m)) return;
        const Sprite* s = m.sprite();
        if (!s || s->color.a <= 0) return;
        const Vec3 scale = m.lossy_scale();
        if (scale.x == 0 || scale.y == 0) return;  // shrunk away: not seen
        const Vec3 p = m.position();
        found = std::fabs(p.x - at.x) <= half_width && p.y >= at.y && p.y - at.y <= kMarkerReach;
    });
    return found;
}

bool marked(const Engine& engine, const SceneObject& o) {
    Vec3 centre, half;
    if (!engine.collider_bounds(o, centre, half)) return marked(engine, o.position(), kPointHalfWidth);
    return marked(engine, centre, std::max(half.x, kPointHalfWidth));
}

bool marked(const Engine& engine, const ChildAction& a) {
    if (marked(engine, *a.object)) return true;
    if (a.zone) return marked(engine, *a.zone);
    return a.kind == ChildAction::Kind::Carry && marked(engine, {a.point.x, a.point.y, 0}, kPointHalfWidth);
}

// What the level waits for comes first: carrying or moving an object, then
// pressing a button, then a button that only changes the view.
int precedence(const ChildAction& a, const DragRules* rules) {
    if (a.kind != ChildAction::Kind::Press) return 0;
    if (rules && std::find(rules->view_buttons.begin(), rules->view_buttons.end(), a.object->name()) !=
                     rules->view_buttons.end())
        return 2;
    return 1;
}

}  // namespace

bool would_accept(const ChildAction& a) {
    if (!a.test || !a.object) return true;
    const dg* d = a.object->get<dg>();
    if (!d) return false;
    SceneObject& o = *a.object;
    const Vec3 was = o.local_position();
    o.set_position({a.point.x, a.point.y, o.position().z});
    const bool yes = (*a.test)(*d);
    o.set_local_position(was);
    return yes;
}

void child_actions(const Engine& engine, std::vector<ChildAction>& out) {
    out.clear();
    const DragRules* rules = level_drag_rules(engine, engine.level_index());
    offered_objects(engine, rules, out);
    enabled_buttons(engine, out);
    for (ChildAction& a : out) a.marked = marked(engine, a);
    // A stable insertion sort: few actions, and no buffer to allocate.
    auto before = [&](const ChildAction& x, const ChildAction& y) {
        const int px = precedence(x, rules), py = precedence(y, rules);
        return px != py ? px < py : x.marked && !y.marked;
    };
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

}  // namespace kiln::game
