#include "game/interaction/focus.h"

#include <algorithm>
#include <cmath>

namespace kiln::game {

namespace {

constexpr float kRingMargin = 0.25f;   // world units around the object's box
constexpr float kRingSmallest = 1.2f;  // world units: a ring never shrinks below this
constexpr float kSpotHalf = 0.8f;      // the half size of a zone that is only a point
constexpr float kTwoPi = 6.2831853f;

bool is_trigger(const SceneObject& o) {
    const BoxCollider* c = o.collider();
    return c && c->enabled && c->trigger;
}

// The world box the ring goes round: the collider's, else a small square.
void bounds_of(const Engine& engine, const SceneObject& o, Vec3& centre, Vec3& half) {
    if (engine.collider_bounds(o, centre, half)) return;
    centre = o.position();
    half = {kSpotHalf, kSpotHalf, 0};
}

}  // namespace

void KeyFocus::prepare(Engine& engine) {
    if (ring_) return;
    actions_.reserve(kChildActionRoom);
    choices_.reserve(kChildActionRoom);
    ring_ = &engine.create("focusring");
    Sprite& s = ring_->add_sprite();
    engine.set_sprite(s, "hint", "ring");
    s.order = 450;  // over the level, under the hint hand
    s.color = {1, 1, 1, 0};
}

void KeyFocus::show() {
    if (shown_) return;
    shown_ = true;
    traced_ = false;
    follow_hint_ = true;
}

void KeyFocus::update(Engine& engine) {
    prepare(engine);
    const InputState& in = engine.input();
    if (in.device_pointer()) {
        // A finger or the mouse: the ring goes, and what the keys held is let go.
        if (state_ != State::Free) release(engine);
        shown_ = false;
        place_ring(engine);
        return;
    }
    const bool keyed = in.keys_went_down != 0;
    if (!keyed && !shown_ && state_ == State::Free) return;  // play by touch: nothing to do
    const bool first = keyed && !shown_;
    if (first) show();
    refresh(engine);
    // The finger's work first, so that what a key starts now begins on the
    // next frame, as a finger's press does.
    drive(engine);
    if (keyed && !busy()) {
        const bool fwd = (in.went_down(Key::Tab) && !in.shifted(Key::Tab)) || in.went_down(Key::Right) ||
                         in.went_down(Key::Down);
        const bool back = (in.went_down(Key::Tab) && in.shifted(Key::Tab)) || in.went_down(Key::Left) ||
                          in.went_down(Key::Up);
        // The first key shows the ring where the focus is; acting needs no look first.
        if (!first && fwd != back) move(engine, fwd ? 1 : -1);
        if (in.went_down(Key::Return) || in.went_down(Key::Space)) act(engine);
        else if (in.went_down(Key::Escape)) cancel(engine);
    } else if (keyed && in.went_down(Key::Escape)) {
        cancel(engine);  // a motion stops
    }
    place_ring(engine);
}

// --- What is focused ------------------------------------------------------------

namespace {

bool on_screen(Vec2 p) {
    const Vec2 on = clamp_to_screen(p);
    return on.x == p.x && on.y == p.y;
}

bool same_zone(const ChildAction& a, ObjectId zone, Vec2 point) {
    if (a.zone) return a.zone->id() == zone;
    return zone == 0 && a.point.x == point.x && a.point.y == point.y;
}

}  // namespace

// What the keys choose among now: each object a finger could reach once, in
// the model's order; or, while one is held, its zones on the screen, those
// that would take it now first.
void KeyFocus::choose(Engine& engine) {
    choices_.clear();
    if (state_ == State::Holding) {
        for (int pass = 0; pass < 2; ++pass)
            for (const ChildAction& a : actions_) {
                if (a.object->id() != object_ || a.kind != ChildAction::Kind::Carry) continue;
                if (!on_screen(engine.world_to_screen({a.point.x, a.point.y, 0}))) continue;
                if (would_accept(a) != (pass == 0)) continue;
                if (choices_.size() < choices_.capacity()) choices_.push_back(a);
            }
        return;
    }
    for (const ChildAction& a : actions_) {
        if (!on_screen(grip(engine, *a.object))) continue;  // parked out of view
        const bool seen = std::any_of(choices_.begin(), choices_.end(),
                                      [&](const ChildAction& c) { return c.object == a.object; });
        if (!seen && choices_.size() < choices_.capacity()) choices_.push_back(a);
    }
}

void KeyFocus::refresh(Engine& engine) {
    child_actions(engine, actions_);
    if (busy()) return;
    choose(engine);
    if (state_ == State::Holding) {
        if (choices_.empty()) return release(engine);  // its zones are gone: it goes home
        for (const ChildAction& a : choices_)
            if (same_zone(a, zone_, point_) && !follow_hint_) return focus_on(engine, a);
        follow_hint_ = true;
        return focus_on(engine, choices_.front());
    }
    if (choices_.empty()) {
        object_ = 0;
        return;
    }
    if (!follow_hint_)
        for (const ChildAction& a : choices_)
            if (a.object->id() == object_) return focus_on(engine, a);
    follow_hint_ = true;
    focus_on(engine, choices_.front());
}

void KeyFocus::focus_on(Engine& engine, const ChildAction& a) {
    const bool holding = state_ == State::Holding;
    object_ = a.object->id();
    kind_ = a.kind;
    zone_ = holding && a.zone ? a.zone->id() : 0;
    point_ = holding ? a.point : Vec2{};
    if (!shown_) return;
    // A zone's object is the zone, wherever it moves; a fixed spot is its point.
    if (traced_ && traced_object_ == object_ && traced_zone_ == zone_ &&
        (zone_ != 0 || (traced_point_.x == point_.x && traced_point_.y == point_.y)))
        return;
    traced_ = true;
    traced_object_ = object_;
    traced_zone_ = zone_;
    traced_point_ = point_;
    if (TraceSink* t = engine.trace())
        t->focus(*a.object, holding ? a.zone : nullptr, holding && !a.zone ? &point_ : nullptr);
}

// The next or previous choice, round the list.
void KeyFocus::move(Engine& engine, int by) {
    if (busy() || choices_.size() < 2) return;
    const bool holding = state_ == State::Holding;
    const int n = static_cast<int>(choices_.size());
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const ChildAction& a = choices_[static_cast<std::size_t>(i)];
        if (holding ? same_zone(a, zone_, point_) : a.object->id() == object_) at = i;
    }
    follow_hint_ = false;
    focus_on(engine, choices_[static_cast<std::size_t>(((at + by) % n + n) % n)]);
}

// --- Acting ----------------------------------------------------------------------

Vec2 KeyFocus::grip(Engine& engine, const SceneObject& o) const {
    Vec3 c, h;
    if (!engine.collider_bounds(o, c, h)) c = o.position();
    return engine.world_to_screen(c);
}

void KeyFocus::act(Engine& engine) {
    if (!shown_ || busy()) return;
    if (state_ == State::Holding) {
        from_ = engine.guided_position();
        state_ = State::Carrying;
        clock_ = 0;
        frames_ = 0;
        return;
    }
    SceneObject* o = object_ ? engine.object_by_id(object_) : nullptr;
    if (!o) return;
    const Vec2 at = grip(engine, *o);
    engine.guide_press(*o, at);
    from_ = at;
    clock_ = 0;
    frames_ = 0;
    switch (kind_) {
        case ChildAction::Kind::Press:
            state_ = State::Pressing;
            break;
        case ChildAction::Kind::Carry:
            state_ = State::Holding;
            offset_ = o->position() - engine.screen_to_world(at);
            // The focus goes to the object's first zone.
            follow_hint_ = true;
            choose(engine);
            if (!choices_.empty()) focus_on(engine, choices_.front());
            break;
        case ChildAction::Kind::Motion:
            state_ = State::Moving;
            offset_ = o->position() - engine.screen_to_world(at);
            for (const ChildAction& a : actions_)
                if (a.object == o && a.kind == ChildAction::Kind::Motion) {
                    point_ = a.point;
                    break;
                }
            break;
    }
}

void KeyFocus::cancel(Engine& engine) {
    if (state_ == State::Holding || state_ == State::Moving || state_ == State::Shaking) release(engine);
}

void KeyFocus::release(Engine& engine) {
    engine.guide_release();
    state_ = State::Free;
    follow_hint_ = true;
    zone_ = 0;
}

// One frame of the finger's work: a press, a carry, a motion.
void KeyFocus::drive(Engine& engine) {
    ++frames_;
    clock_ += engine.dt();
    SceneObject* o = object_ ? engine.object_by_id(object_) : nullptr;
    // The finger's screen point that holds the object at the world point `p`.
    auto holding_at = [&](Vec2 p, bool by_box) {
        Vec3 world{p.x, p.y, 0};
        if (!by_box) world = world - Vec3{offset_.x, offset_.y, 0};
        return engine.world_to_screen(world);
    };
    switch (state_) {
        case State::Free:
            return;
        case State::Pressing:
            // Down, one frame held, lifted: a tap.
            if (frames_ >= 2) release(engine);
            return;
        case State::Holding:
            // The grab did not take (the object stopped taking the finger).
            if (frames_ >= 2 && engine.grabbed_object() != object_) release(engine);
            return;
        case State::Carrying: {
            SceneObject* zone = zone_ ? engine.object_by_id(zone_) : nullptr;
            Vec2 p = point_;
            bool by_box = false;
            if (zone && is_trigger(*zone)) {
                Vec3 c, h;
                bounds_of(engine, *zone, c, h);
                p = {c.x, c.y};
                by_box = true;
            } else if (zone) {
                p = {zone->position().x, zone->position().y};
            }
            const Vec2 to = holding_at(p, by_box);
            const float f = static_cast<float>(std::min(1.0, clock_ / kCarryTime));
            engine.guide_move({from_.x + (to.x - from_.x) * f, from_.y + (to.y - from_.y) * f});
            if (f >= 1) {
                state_ = State::Dropping;
                frames_ = 0;
            }
            return;
        }
        case State::Dropping:
            // One still frame over the zone, then the finger lifts, as a drag ends.
            if (frames_ >= 2) release(engine);
            return;
        case State::Moving: {
            const Vec2 to = holding_at(point_, false);
            const float f = static_cast<float>(std::min(1.0, clock_ / kCarryTime));
            engine.guide_move({from_.x + (to.x - from_.x) * f, from_.y + (to.y - from_.y) * f});
            if (f >= 1) {
                state_ = State::Shaking;
                frames_ = 0;
                clock_ = 0;
            }
            return;
        }
        case State::Shaking: {
            const bool going = o && std::any_of(actions_.begin(), actions_.end(), [&](const ChildAction& a) {
                return a.object == o && a.kind == ChildAction::Kind::Motion;
            });
            if (!going || engine.grabbed_object() != object_) return release(engine);
            // To and fro around where the object stands (its track may hold
            // it away from the finger), on two beats so it always moves.
            if (frames_ == 1) {
                const Vec3 at = o->position();
                from_ = {at.x, at.y};
            }
            const float t = static_cast<float>(clock_);
            const Vec2 p{from_.x + kWiggle * std::sin(kTwoPi * 1.5f * t), from_.y + kWiggle * std::sin(kTwoPi * 1.1f * t)};
            engine.guide_move(holding_at(p, false));
            return;
        }
    }
}

// --- The ring --------------------------------------------------------------------

void KeyFocus::place_ring(Engine& engine) {
    Sprite* s = ring_ ? ring_->sprite() : nullptr;
    if (!s) return;
    SceneObject* o = shown_ && object_ ? engine.object_by_id(object_) : nullptr;
    if (!o || o->destroyed) {
        s->color = {1, 1, 1, 0};
        return;
    }
    Vec3 c, h;
    const bool on_zone = state_ == State::Holding || state_ == State::Carrying || state_ == State::Dropping;
    SceneObject* zone = on_zone && zone_ ? engine.object_by_id(zone_) : nullptr;
    if (zone) {
        bounds_of(engine, *zone, c, h);
    } else if (on_zone) {
        c = {point_.x, point_.y, 0};
        h = {kSpotHalf, kSpotHalf, 0};
    } else {
        bounds_of(engine, *o, c, h);
    }
    const float w = std::max(kRingSmallest, 2 * h.x + 2 * kRingMargin);
    const float ht = std::max(kRingSmallest, 2 * h.y + 2 * kRingMargin);
    ring_->set_position({c.x, c.y, -2});
    if (s->size.x > 0 && s->size.y > 0) ring_->set_local_scale({w / s->size.x, ht / s->size.y, 1});
    s->color = {1, 1, 1, 1};
}

}  // namespace kiln::game
