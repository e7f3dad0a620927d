// The drag controller's generic handlers, the per-level rule registry and the
// rule vocabulary.
#include "game/interaction/drag.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "game/common/catalogue.h"
#include "game/interaction/draggable.h"
#include "game/interaction/touch_area.h"

namespace kiln::game {

namespace {

// Registered rules are replaced, never changed in place, so that a run of
// them stays whole while one of its rules registers others (or a test clears them).
std::map<int, std::shared_ptr<const DragRules>>& registry() {
    static std::map<int, std::shared_ptr<const DragRules>> rules;
    return rules;
}

std::shared_ptr<const DragRules> registered(int level) {
    auto it = registry().find(level);
    return it == registry().end() ? nullptr : it->second;
}

const DragRules* controller_rules(const Engine& engine, int level) {
    const std::string_view scene = catalogue::level_scene(level);
    if (const SceneObject* controller = scene.empty() ? nullptr : engine.find(scene))
        if (const auto* source = controller->get<LevelDragRules>()) return &source->drag_rules();
    return nullptr;
}

bool matches(const DragRule& r, std::string_view name) {
    for (const auto& n : r.names)
        if (n == name) return true;
    return false;
}

void run_rules(dg& d, std::vector<DragRule> DragRules::*list) {
    const std::shared_ptr<const DragRules> rules = held_drag_rules(d.engine(), d.level());
    if (!rules) return;
    for (const auto& r : *rules.*list)
        if (matches(r, d.object().name()) && r.action) r.action(d);
}

constexpr int kGrabOrder = 50;
constexpr int kChildLift = 50;

// Orders come from scene files; one at the edge of the int range stays there
// instead of wrapping round behind everything.
int shifted(int order, int by) {
    long long v = static_cast<long long>(order) + by;
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
constexpr float kHeldDepth = -1;

// Whether the level's rules leave this object's sorting order alone.
bool keeps_order(const dg& d) {
    const DragRules* rules = level_drag_rules(d.engine(), d.level());
    return rules && std::find(rules->keep_order.begin(), rules->keep_order.end(), d.object().name()) != rules->keep_order.end();
}

}  // namespace

const BehaviourClass& dg::klass() {
    static const BehaviourClass c = BehaviourClass::of<dg>(
        "dg", {},
        {field("Pos", &dg::Pos), field("flag1", &dg::flag1), field("flag2", &dg::flag2),
         field("flagb", &dg::flagb), field("screenPoint", &dg::screenPoint), field("offset", &dg::offset),
         field("myPos", &dg::myPos), field("Sortorder", &dg::Sortorder)});
    return c;
}

// --- Generic handlers ---------------------------------------------------------

void dg::on_enable() {
    // The finger needs a collider to find the object.
    if (!object().collider()) object().add_collider();
}

void dg::start() {
    if (!object().collider()) object().add_collider();
    ensure_touch_area(object());
    myPos = object().local_position();
    if (!keeps_order(*this)) Sortorder = object().sprite() ? object().sprite()->order : 0;
}

int dg::level() const { return engine().level_index(); }

Vec3 dg::finger() const {
    Vec2 pos;
    bool down = false, went_down = false, went_up = false;
    engine().input().pointer(pos, down, went_down, went_up);
    return engine().screen_to_world(pos, screenPoint.z);
}

void dg::on_grab() {
    // The grab's own follow updates the latch once.
    latch_at_ = engine().time() - 1.0 / kReferenceRate;
    Vec3 p = object().position();
    Vec3 w = finger();
    offset = p - w;
    engine().tweens().pause(object());
    if (!keeps_order(*this))
        if (Sprite* s = object().sprite()) s->order = kGrabOrder;
    play("btndownsound");
    run_rules(*this, &DragRules::grab);
    ActionDownEvent.raise();
}

void dg::on_follow() {
    Vec3 w = finger();
    float x = w.x + offset.x, y = w.y + offset.y;
    object().set_position({x, y, kHeldDepth});

    // Movement latch: flag2 is cleared whenever the object has moved since
    // the position last recorded, so zone rules can fire again. It is updated
    // on the game's 60-a-second clock, not once per frame, so that a
    // repeating zone rule fires as often in a second at any frame rate.
    for (int i = latch_updates(); i > 0; --i) {
        if (flag1 == 0) {
            Pos = object().position();
            flag1 = 1;
        }
        if (sqr_distance(Pos, object().position()) >= 1e-10f) {
            flag1 = 0;
            flag2 = 0;
        }
    }

    run_rules(*this, &DragRules::hold);
    run_rules(*this, &DragRules::drop);
    ActionMoveEvent.raise();
}

int dg::latch_updates() {
    const double t = engine().time();
    const double due = std::floor((t - latch_at_) * kReferenceRate + 1e-6);
    if (due <= 0) return 0;
    if (due > 2) {  // a long frame: two updates bring the latch to rest where the object is
        latch_at_ = t;
        return 2;
    }
    latch_at_ += due / kReferenceRate;
    return static_cast<int>(due);
}

void dg::on_release() {
    engine().tweens().resume(object());
    object().set_local_position(myPos);
    if (!keeps_order(*this))
        if (Sprite* s = object().sprite()) s->order = Sortorder;
    run_rules(*this, &DragRules::release);
    ActionUpEvent.raise();
}

// --- Verbs ----------------------------------------------------------------------

void dg::end_drag() {
    engine().destroy(*this);
    object().remove_collider();
}

void dg::end_drag_keeping_collider() {
    engine().destroy(*this);
    if (BoxCollider* c = object().collider()) c->enabled = false;
}

void dg::level_step(std::string_view step) { send(catalogue::level_scene(level()), step); }

void dg::level_step(std::string_view step, std::string_view arg) { send(catalogue::level_scene(level()), step, arg); }

void dg::raise_children() {
    for (std::size_t i = 0; i < 2; ++i)
        if (SceneObject* c = object().child(i))
            if (Sprite* s = c->sprite()) s->order = shifted(s->order, kChildLift);
}

void dg::lower_children() {
    for (std::size_t i = 0; i < 2; ++i)
        if (SceneObject* c = object().child(i))
            if (Sprite* s = c->sprite()) s->order = shifted(s->order, -kChildLift);
}

// --- Where the rules come from -----------------------------------------------------

std::shared_ptr<const DragRules> held_drag_rules(const Engine& engine, int level) {
    // A controller's own rules are not owned here: it makes them once and
    // outlives the frame. Nothing is copied: a follow frame allocates nothing.
    if (const DragRules* rules = controller_rules(engine, level)) return {std::shared_ptr<const DragRules>(), rules};
    return registered(level);
}

const DragRules* level_drag_rules(const Engine& engine, int level) {
    if (const DragRules* rules = controller_rules(engine, level)) return rules;
    return drag_rules(level);
}

void register_drag_rules(int level, DragRules rules) {
    auto& slot = registry()[level];
    auto r = std::make_shared<DragRules>(slot ? *slot : DragRules{});
    for (auto& x : rules.grab) r->grab.push_back(std::move(x));
    for (auto& x : rules.drop) r->drop.push_back(std::move(x));
    for (auto& x : rules.hold) r->hold.push_back(std::move(x));
    for (auto& x : rules.release) r->release.push_back(std::move(x));
    for (auto& x : rules.contact) r->contact.push_back(std::move(x));
    for (auto& x : rules.keep_order) r->keep_order.push_back(std::move(x));
    for (auto& x : rules.view_buttons) r->view_buttons.push_back(std::move(x));
    slot = std::move(r);
}

const DragRules* drag_rules(int level) { return registered(level).get(); }

void clear_drag_rules() { registry().clear(); }

// --- Vocabulary -----------------------------------------------------------------

DragRule on(std::string name, DragAction action) { return DragRule{{std::move(name)}, std::move(action)}; }

DragRule on(std::string name, ZonedAction action) {
    DragZone zone = action.zone;
    return DragRule{{std::move(name)}, std::move(action), std::move(zone)};
}

DragRule on_any(std::vector<std::string> names, DragAction action) {
    return DragRule{std::move(names), std::move(action)};
}

DragRule on_any(std::vector<std::string> names, ZonedAction action) {
    DragZone zone = action.zone;
    return DragRule{std::move(names), std::move(action), std::move(zone)};
}

DragZone in_rect(float left, float right, float bottom, float top) {
    return {[=](const dg& d) {
                Vec3 p = d.world();
                return left < p.x && p.x < right && bottom < p.y && p.y < top;
            },
            ZoneSpot{.centre = {(left + right) / 2, (bottom + top) / 2},
                     .half = {(right - left) / 2, (top - bottom) / 2}}};
}

DragZone in_box(std::string target, float dx, float dy) {
    ZoneSpot spot{.target = target, .half = {dx, dy}};
    return {[target = std::move(target), dx, dy](const dg& d) {
                Vec3 t = d.find(target).position();
                Vec3 p = d.world();
                return t.x - dx < p.x && p.x < t.x + dx && t.y - dy < p.y && p.y < t.y + dy;
            },
            std::move(spot)};
}

ZonedAction when(DragZone zone, DragAction action) { return {std::move(zone), std::move(action)}; }

// The latch is part of the zone's test: a zone that has fired holds no more
// until the object moves (flag2 back to 0).
ZonedAction when_latched(DragZone zone, DragAction action) {
    ZoneSpot spot = zone.spot;
    spot.repeating = true;
    DragZone latched{[zone = std::move(zone)](const dg& d) { return d.flag2 == 0 && zone(d); }, std::move(spot)};
    return {std::move(latched), [action = std::move(action)](dg& d) {
                d.flag2 = 1;
                action(d);
            }};
}

DragAction all(std::vector<DragAction> actions) {
    return [actions = std::move(actions)](dg& d) {
        for (const auto& a : actions)
            if (a) a(d);
    };
}

DragAction show_marker(std::string name) {
    return [name = std::move(name)](dg& d) { d.show(name); };
}

DragAction hide_marker(std::string name) {
    return [name = std::move(name)](dg& d) { d.hide(name); };
}

DragAction raise_children() {
    return [](dg& d) { d.raise_children(); };
}

DragAction lower_children() {
    return [](dg& d) { d.lower_children(); };
}

DragAction order(std::string object, int sorting_order) {
    return [object = std::move(object), sorting_order](dg& d) { d.set_order(object, sorting_order); };
}

DragAction level_step(std::string step) {
    return [step = std::move(step)](dg& d) { d.level_step(step); };
}

DragAction end_wobble() {
    return [](dg& d) { end_wobble(d.engine(), d.object()); };
}

DragAction end_drag() {
    return [](dg& d) { d.end_drag(); };
}

DragAction keep_in(float left, float right, float bottom, float top, float z) {
    return [=](dg& d) {
        // The held point, as the follow handler computed it.
        const Vec3 w = d.finger();
        const float x = w.x + d.offset.x, y = w.y + d.offset.y;
        d.object().set_position({clampf(x, left, right), clampf(y, bottom, top), z});
    };
}

DragAction land(std::string target, float time) {
    return [target = std::move(target), time](dg& d) {
        SceneObject& x = d.find(target);
        const Vec3 at = x.local_position();
        x.set_local_position({at.x, -0.09f, 0});
        d.tween(x, {.kind = Move, .y = at.y, .local = true, .time = time, .delay = 0.1f, .ease = EaseOutBounce});
    };
}

DragAction accept(Acceptance a) {
    return [a = std::move(a)](dg& d) {
        if (!a.arrow.empty()) d.hide(a.arrow);
        d.end_drag();
        if (a.order)
            if (Sprite* s = d.object().sprite()) s->order = *a.order;
        if (a.pos) d.object().set_local_position(*a.pos);
        if (a.scale) d.object().set_local_scale(*a.scale);
        if (!a.step.empty()) d.level_step(a.step);
    };
}

}  // namespace kiln::game
