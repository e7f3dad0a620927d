#include "game/interaction/hint.h"

#include <algorithm>
#include <cmath>

#include "game/common/prefs_keys.h"

namespace kiln::game {

namespace {

constexpr float kHandWidthPx = 96, kHandHeightPx = 120;
// The banner areas, in screen pixels (origin top left, y down).
constexpr float kStripHeight = 50, kBoxLeft = kScreenWidth - 300, kBoxBottom = 250;

// A key counts as a touch: a child playing by keys has the ring to follow.
bool touched(const InputState& in) {
    return !in.touches.empty() || in.mouse_held || in.mouse_went_down || in.keys_went_down != 0;
}

// The fingertip's screen point moved so that the hand, which hangs below and
// to the right of it, covers no banner area.
Vec2 clear_of_banners(Vec2 tip) {
    tip = clamp_to_screen(tip);
    if (tip.y < kStripHeight) tip.y = kStripHeight;
    if (tip.y < kBoxBottom && tip.x + kHandWidthPx > kBoxLeft) tip.y = kBoxBottom;
    tip.y = std::min(tip.y, kScreenHeight - kHandHeightPx);
    return tip;
}

}  // namespace

void IdleHint::update(Engine& engine) {
    if (!hand_) {
        actions_.reserve(kChildActionRoom);
        hand_ = &engine.create("hinthand");
        Sprite& s = hand_->add_sprite();
        engine.set_sprite(s, "hint", "hand");
        s.order = 500;
        s.color = {1, 1, 1, 0};
    }
    if (touched(engine.input()) || engine.prefs().get_int(kHintsOn, 1) == 0) {
        idle_ = 0;
        look_at_ = kFirstAfter;
        next_ = 0;
        last_ = 0;
        hide();
        return;
    }
    idle_ += engine.dt();
    if (shown_at_ >= 0) {
        if (idle_ - shown_at_ >= kShowFor) hide();
        else place(engine, idle_ - shown_at_);
    }
    if (idle_ < look_at_) return;
    look_at_ = idle_ + kLookAgain;
    child_actions(engine, actions_);
    if (actions_.empty()) return;  // nothing to do yet: look again shortly
    // A new hinted action (the level moved on) shows at once; the same one
    // again after kAgainEvery.
    const ObjectId front = actions_.front().object->id();
    if (front == last_ && idle_ < next_) return;
    last_ = front;
    next_ = idle_ + kAgainEvery;
    show(engine, actions_.front());
}

void IdleHint::show(Engine& engine, const ChildAction& a) {
    kind_ = a.kind;
    object_ = a.object->id();
    has_zone_ = a.zone != nullptr;
    if (a.zone) zone_ = a.zone->id();
    point_ = a.point;
    shown_at_ = idle_;
    if (TraceSink* t = engine.trace()) {
        const bool press = a.kind == ChildAction::Kind::Press;
        t->hint(*a.object, press ? nullptr : a.zone, press || a.zone ? nullptr : &a.point);
    }
    place(engine, 0);
}

// Where the hand is `since` seconds into a showing, and how clearly it shows.
void IdleHint::place(Engine& engine, double since) {
    SceneObject* object = engine.object_by_id(object_);
    SceneObject* zone = has_zone_ ? engine.object_by_id(zone_) : nullptr;
    if (!object || (has_zone_ && !zone)) return hide();
    const float u = static_cast<float>(since / kShowFor);
    Vec3 from = object->position();
    Vec3 to = zone ? zone->position() : Vec3{point_.x, point_.y, from.z};
    Vec3 at = from;
    float alpha = 1;
    switch (kind_) {
        case ChildAction::Kind::Carry: {
            const float m = std::clamp((u - 0.15f) / 0.6f, 0.0f, 1.0f);
            const float e = m * m * (3 - 2 * m);
            at = {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e, from.z};
            if (u > 0.8f) {  // lifts off the zone
                alpha = (1 - u) / 0.2f;
                at.y += 0.5f * (u - 0.8f) / 0.2f;
            }
            break;
        }
        case ChildAction::Kind::Motion:
            at = {to.x + 0.8f * std::sin(u * 6 * 3.14159265f), to.y, from.z};
            break;
        case ChildAction::Kind::Press:
            at.y -= 0.15f * std::fabs(std::sin(u * 3 * 3.14159265f));
            break;
    }
    Vec2 tip = clear_of_banners(engine.world_to_screen(at));
    Vec3 world = engine.screen_to_world(tip, 0);
    hand_->set_position({world.x, world.y, -2});
    if (Sprite* s = hand_->sprite()) s->color = {1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)};
}

void IdleHint::hide() {
    shown_at_ = -1;
    if (hand_)
        if (Sprite* s = hand_->sprite()) s->color = {1, 1, 1, 0};
}

}  // namespace kiln::game
