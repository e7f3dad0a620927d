/*
 * Carries out the verbs a level controller uses on its scene's objects, and watches each frame for
 * presses that cannot be taken yet. Objects are looked up by name at each call, so a verb keeps no
 * pointer to them afterwards. In the finale, `bring_next` switches the button off and moves it,
 * and the move's completion step, `nexteffect`, switches it on again.
 */
#include "game/levels/level.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "game/common/catalogue.h"
#include "game/effects/attention.h"
#include "game/effects/feedback.h"
#include "game/interaction/draggable.h"
#include "game/interaction/touch_button.h"
#include "game/interaction/voice.h"
#include "game/shell/game_state.h"

namespace kiln::game {

void Level::next() { go_through_loading(engine(), catalogue::next_level(engine().level_index()).scene); }

void Level::homebuton() { go_home(engine()); }

// The other half of `bring_next`: a level that uses that verb must list this step in its class
// table, or the button stays switched off after landing.
void Level::nexteffect() {
    if (auto* b = find("next").get<TouchButton>()) b->set_enabled(true);
    attach<LeftArrowEffect>("next");
}

// Builds the rules on the first call and never resets them, so the reference holds as long as the
// controller does. It calls a virtual function, so it must not run from a constructor.
const DragRules& Level::drag_rules() const {
    if (!rules_) rules_ = make_drag_rules();
    return *rules_;
}

void Level::offer(std::string_view object) const { make_draggable(engine(), find(object)); }

void Level::offer_wobbling_anew(std::string_view object) const {
    SceneObject& o = find(object);
    engine().attach<dg>(o);
    engine().attach<jellyeffect>(o);
}

void Level::offer_still(std::string_view object) const { attach<dg>(object); }

// Only the drag controller goes; a wobble attached by `offer_wobbling_anew` is left on the object.
void Level::withdraw(std::string_view object) const {
    if (dg* d = find(object).get<dg>()) engine().destroy(*d);
}

namespace {

// This helper and the two after it throw with the object's name and the part it lacks, so their
// callers can use the result without a null check.
TouchButton& button_of(SceneObject& o) {
    if (auto* b = o.get<TouchButton>()) return *b;
    throw MissingPart{o.name(), "touch button"};
}

BoxCollider& collider_of(SceneObject& o) {
    if (BoxCollider* c = o.collider()) return *c;
    throw MissingPart{o.name(), "box collider"};
}

Sprite& sprite_of(SceneObject& o) {
    if (Sprite* s = o.sprite()) return *s;
    throw MissingPart{o.name(), "sprite"};
}

constexpr float kDim = 109.0f / 255;

}  // namespace

void Level::enable(std::string_view object) const { button_of(find(object)).set_enabled(true); }
void Level::disable(std::string_view object) const { button_of(find(object)).set_enabled(false); }
void Level::enable_collider(std::string_view object) const { collider_of(find(object)).enabled = true; }
void Level::disable_collider(std::string_view object) const { collider_of(find(object)).enabled = false; }

void Level::dim(std::string_view object) const { tint(object, kDim); }
void Level::tint(std::string_view object, float alpha) const { sprite_of(find(object)).color = {1, 1, 1, alpha}; }

// The name is copied into a string because the routine outlives this call, and the caller's view
// may not.
void Level::fade_out(std::string_view object, float seconds) { start_routine(fading_out(std::string(object), seconds)); }

// From alpha 1 over 0.5 s the step is (1/60) / 0.5 = 1/30, so 30 waits of normal length empty it.
// With `seconds` at 0 or below, the step is the whole alpha and the sprite vanishes after the
// first wait.
Routine Level::fading_out(std::string object, float seconds) {
    constexpr float kWait = 1.0f / 60;
    Sprite* s = &sprite_of(find(object));
    // Taken off at the end of each wait, scaled by how long it lasted.
    const float step = seconds > 0 ? s->color.a * kWait / seconds : s->color.a;
    while (s->color.a > 0) {
        const float share = paced(co_await wait(kWait), kWait);
        s = &sprite_of(find(object));  // found again: the scene may have changed while waiting
        // The clamp at 0 is what ends the loop; a long wait may take off more than is left.
        s->color.a = std::max(0.0f, s->color.a - step * share);
    }
}

void Level::destroy(std::string_view object) const { engine().destroy(find(object)); }

void Level::stop(std::string_view object) const { engine().stop_audio(find(object)); }
void Level::stop_particles(std::string_view object) const { engine().stop_particles(find(object)); }

void Level::bring_next(std::optional<float> x, std::optional<float> y) const {
    // It takes a press once it has landed, not while it falls past the banners.
    if (auto* b = find("next").get<TouchButton>()) b->set_enabled(false);
    tween("next", {.kind = Move, .x = x, .y = y, .time = 1, .ease = EaseOutBounce, .then = "nexteffect"});
}

void Level::celebrate(bool dust_heard) const {
    play_particles("KYdustD");
    if (dust_heard) play("KYdustD");  // the dust's own puff of sound
    play("task5");
    play("task4");
    feedback::cheer(engine());
}

namespace {

// Names must match exactly, and a rule without names matches nothing.
bool named_in(const std::vector<DragRule>& rules, std::string_view name) {
    for (const DragRule& r : rules)
        for (const auto& n : r.names)
            if (n == name) return true;
    return false;
}

}  // namespace

void Level::update() {
    if (!prepared_) {
        feedback::prepare(engine());
        prepared_ = true;
    }
    hint_.update(engine());
    scan_.update(engine(), focus_);
    focus_.update(engine());
    if (engine().input().guided) return;  // the keys' own finger presses only what is open
    Vec2 at;
    bool down = false, went_down = false, went_up = false;
    if (!engine().input().pointer(at, down, went_down, went_up) || !went_down) return;
    SceneObject* hit = engine().first_hit(at);
    if (!hit) return;
    SceneObject& o = *hit;
    // A button counts as waiting only while switched off, and its name is then not looked up in
    // the rules. An object with a drag controller is already on offer and gets no nudge. One
    // without is nudged if a grab or drop rule names it; scenery that no rule names stays silent.
    bool waiting = false;
    if (const auto* b = o.get<TouchButton>())
        waiting = !b->enabled();
    else if (!o.get<dg>()) {
        const DragRules& rules = drag_rules();
        waiting = named_in(rules.grab, o.name()) || named_in(rules.drop, o.name());
    }
    if (waiting) feedback::not_yet(engine(), o);
}

void Level::set_orders(std::initializer_list<Order> orders) const {
    for (const Order& o : orders) set_order(o.object, o.order);
}

void Level::random_voice() const { game::random_voice(engine()); }

// Both ends are included: 3 and 5 resume "g3", "g4" and "g5", while a last number below the first
// touches no gear. The rotations are resumed here, not created, so they must have been set up
// before.
void Level::start_belt(std::string_view belt, int first_gear, int last_gear) const {
    engine().play_animation(find(belt));
    for (int g = first_gear; g <= last_gear; ++g) resume_tweens("g" + std::to_string(g));
}

void Level::stop_belt(std::string_view belt, int first_gear, int last_gear) const {
    engine().stop_animation(find(belt));
    for (int g = first_gear; g <= last_gear; ++g) pause_tweens("g" + std::to_string(g));
}

}  // namespace kiln::game
