// The drag rules of "Scene4": arrows while the scoop or the handle is held,
// the heap that fills the empty scoop, and the shaping, in which every
// movement of the handle "colorbox" works the clay a little further through
// its six stages, on the track the handle keeps to, at the order it keeps.
// The scoop's drop in the wheel is a contact, recognised by its trigger
// responder.
#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>

#include "game/common/catalogue.h"
#include "game/effects/feedback.h"
#include "game/interaction/collision.h"
#include "game/interaction/drag.h"
#include "game/levels/scene4/s4.h"
#include "game/shell/game_state.h"

namespace kiln::game {

namespace {

// The shape on the wheel, from the lump the loads made to the finished pot.
constexpr std::array<std::string_view, 6> kStages{"firstani", "secondani", "thirdani",
                                                   "fourthani", "fifthani", "sixthani"};

Sprite& sprite_of(const dg& d, std::string_view stage) {
    SceneObject& o = d.find(stage);
    if (Sprite* s = o.sprite()) return *s;
    throw MissingPart{o.name(), "sprite"};
}

// Where the shaping's meter stands: beside the wheel, right of the handle.
constexpr Vec3 kMeterAt{8.3f, 0.4f, 0};

// The stages' alphas, in the order of kStages.
using Alphas = std::array<float, kStages.size()>;
static_assert(std::is_same_v<Alphas, decltype(s4::Shaping::alphas)>);

Alphas sprite_alphas(const dg& d) {
    Alphas a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = sprite_of(d, kStages[i]).color.a;
    return a;
}

// Whether every stage before `stage` is at most half visible.
bool earlier_half_faded(const Alphas& a, std::size_t stage) {
    for (std::size_t i = 0; i < stage; ++i)
        if (!(a[i] <= 0.5f)) return false;
    return true;
}

// One tick of the shaping on the alphas: each stage fades out by 0.015 while
// the next fades in by 0.02, once all the stages before it are at most half
// visible; each line sees the alphas as the lines before it left them.
void tick(Alphas& a) {
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] >= 0 && earlier_half_faded(a, i)) {
            a[i] = a[i] - 0.015f;
            a[i + 1] = a[i + 1] + 0.02f;
        }
}

// Done when the fifth stage is nearly gone.
bool shaped(const Alphas& a) { return static_cast<double>(a[4]) <= 0.1 && earlier_half_faded(a, 4); }

// How many more ticks the shaping needs from where it stands.
int ticks_left(Alphas a) {
    constexpr int kLimit = 100000;  // a scene whose alphas never get there
    int left = 0;
    for (; !shaped(a) && left < kLimit; ++left) tick(a);
    return left;
}

// What the stages show when `fraction` of the shaping is done: the six
// pictures one after another, each of the five changes taking a fifth of the
// count. The coming stage is fully in a third of the way through its change,
// over the going one, which fades out to its end; the two together hide what
// lies behind them all the while, the going one moves at every tick, and the
// finished pot stands alone only at the last one.
Alphas cross_fade(float fraction) {
    Alphas a{};
    const float at = std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(a.size() - 1);
    const std::size_t from = std::min(static_cast<std::size_t>(at), a.size() - 2);
    const float t = at - static_cast<float>(from);
    a[from] = 1 - t;
    a[from + 1] = std::min(1.0f, 3 * t);
    return a;
}

s4::Shaping& shaping_of(dg& d) {
    SceneObject& level = d.find(catalogue::level_scene(d.level()));
    if (s4* s = level.get<s4>()) return s->shaping;
    throw MissingPart{level.name(), "s4"};
}

// The empty scoop dips into the heap: it fills, and the level takes it away
// to the wheel. Its collider waits, disabled, for the next offer.
void fill_scoop(dg& d) {
    d.hide("Arrow1");
    d.show("objfront");
    GameManager::Instance().a1 = true;
    d.end_drag_keeping_collider();
    d.object().set_local_position({-0.892023f, -1.11091f, 0});
    d.find("objfront").set_local_rotation({0, 0, -54.75f});
    d.object().set_local_scale({1, 1, 0});
    d.level_step("movebowl");
}

// One tick of the shaping. The count starts from the stages' alphas as the
// scene set them; the stages show how much of it is done, and so does the
// meter. When the fifth stage is nearly gone, the shaping is done and the
// handle goes.
void shape_clay(dg& d) {
    s4::Shaping& work = shaping_of(d);
    if (work.total == 0) work.alphas = sprite_alphas(d);
    tick(work.alphas);
    work.done = work.done + 1;
    if (work.total == 0) work.total = work.done + ticks_left(work.alphas);
    const float done = static_cast<float>(work.done) / static_cast<float>(work.total);
    const Alphas shown = cross_fade(done);
    for (std::size_t i = 0; i < shown.size(); ++i) sprite_of(d, kStages[i]).color = {1, 1, 1, shown[i]};
    if (shaped(work.alphas)) {
        feedback::end_progress(d.engine());
        d.level_step("platebtntrue");
        d.engine().destroy(d.find("colorbox"));
        d.hide("Arrow4");
        return;
    }
    feedback::show_progress(d.engine(), kMeterAt, done);
}

// The filled scoop touches the wheel's spot "col": it tips its clay in.
void scoop_on_wheel(CollisionScript& c, SceneObject& col) {
    SceneObject& own = c.object();
    c.set_order("obj", 3);
    c.set_order("objfront", 4);
    c.end_drag();
    if (BoxCollider* b = col.collider()) b->enabled = false;
    own.set_local_scale({1, 1, 0});
    if (Sprite* s = own.sprite()) s->order = 3;
    c.random_voice();
    c.hide("Arrow2");
    own.set_local_position({7.39f, 0.5410489f, 0});
    c.level_step("objectmove");
}

}  // namespace

std::vector<ContactRule> scene4_contact_rules() { return {{.own = "obj", .other = "col", .action = scoop_on_wheel}}; }

DragRules s4::make_drag_rules() const {
    const DragZone heap = in_rect(-3.7f, 0.93f, -3.05f, -1.03f);
    return {
        .grab = {
            on("obj", all({show_marker("Arrow1"), order("objfront", 51), show_marker("Arrow2")})),
            on("colorbox", hide_marker("Arrow4")),
        },
        // The handle runs up and down its slot only.
        .hold = {on("colorbox", keep_in(5.08f, 5.08f, 0.24f, 0.9f, 0))},
        .drop = {
            // The heap takes only an empty scoop.
            on("obj", when({[heap](const dg& d) { return !GameManager::Instance().a1 && heap(d); }, heap.spot}, fill_scoop)),
            // The handle's slot, which the handle never leaves.
            on("colorbox", when_latched(in_rect(4.04f, 6.5f, -1.75f, 1.25f), shape_clay)),
        },
        .release = {
            on("obj", all({hide_marker("Arrow1"), hide_marker("Arrow2"), order("objfront", 6)})),
            on("colorbox", show_marker("Arrow4")),
        },
        .contact = scene4_contact_rules(),
        .keep_order = {"colorbox"},
    };
}

}  // namespace kiln::game
