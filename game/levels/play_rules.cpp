// The four play rules, checked after every frame (see play_rules.h).
#include "game/levels/play_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "game/common/catalogue.h"
#include "game/interaction/actions.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"
#include "game/levels/level.h"

namespace kiln::game {

namespace {

constexpr float kMinTarget = 80;  // px at 1280 x 720
// Where the banners may stand: the strip along the top and the custom banner's
// rectangle in the top right corner, in screen pixels.
struct Rect {
    float x0, y0, x1, y1;
    // Strict comparisons, so rectangles that only share an edge do not meet: a box whose top lies
    // at exactly 50 is clear of the top strip.
    bool meets(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
// The screen rectangle around world points.
template <std::size_t N>
Rect around(const Engine& e, const std::array<Vec3, N>& world) {
    // Starts inside out, so that the first point sets all four sides. The points may come in any
    // order, which also absorbs the flip between world y and screen y.
    Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Vec3& w : world) {
        const Vec2 p = e.world_to_screen(w);
        r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
    }
    return r;
}
constexpr Rect kBanners[] = {{0, 0, kScreenWidth, 50}, {kScreenWidth - 300, 0, kScreenWidth, 250}};
constexpr Rect kScreen{0, 0, kScreenWidth, kScreenHeight};
// How far below an arrow the place it marks may lie, in world units.
constexpr float kMarkerReach = 4, kMarkerStep = 0.05f;

std::string seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", t);
    return buf;
}

// Keeps what must last between frames: the scene last seen, the breaches already logged and the
// list of child actions. It holds the engine by reference, so the engine has to outlive it.
class Watch {
public:
    explicit Watch(Engine& e) : e_(e) { actions_.reserve(kChildActionRoom); }

    void frame() {
        const std::string& scene = e_.scene().name;
        if (scene != scene_) {
            // Must run before `scene_` changes, because `breach` files the report under that name
            // and the leftovers belong to the scene just left. On the first frame the name is
            // empty and there is nothing to have left.
            if (!scene_.empty())
                if (std::string left = e_.orphaned_work(); !left.empty())
                    breach('D', scene_, "left alive after leaving: " + left);
            scene_ = scene;
        }
        // Outside the levels only the leftover check and the size check apply; the banner and
        // arrow checks need a level.
        const bool level = catalogue::level_at(e_.level_index()) != nullptr;
        const float px = px_per_unit();
        for (SceneObject* o : e_.hierarchy()) {
            const BoxCollider* c = o->collider();
            if (!c || !c->enabled || o->destroyed || !o->active_in_hierarchy()) continue;
            Engine::ColliderBox box;
            e_.collider_box(*o, box);
            const Rect r = screen_rect(*o);
            // Objects parked wholly off the screen are skipped, whatever their size.
            if (!r.meets(kScreen)) continue;
            const TouchButton* button = o->get<TouchButton>();
            const dg* drag = o->get<dg>();
            // A behaviour attached this frame takes a finger from its start on;
            // one whose middle lies under another collider takes none there.
            const bool pressable = ((button && button->enabled() && button->started()) ||
                                    (drag && drag->enabled() && drag->started())) &&
                                   !covered(*o, box);
            if (pressable) {
                // `ax` and `ay` are half sides, so their lengths are doubled. Measuring along the
                // box's own sides gives a turned box its true size, not that of the larger
                // rectangle around it. At 72 px per unit, half sides of 0.6 and 0.5 give 86.4 x 72
                // px, and the height is a breach. The half pixel forgives rounding: 79.5 passes.
                const float w = 2 * std::hypot(box.ax.x, box.ax.y) * px, h = 2 * std::hypot(box.ay.x, box.ay.y) * px;
                if (w < kMinTarget - 0.5f || h < kMinTarget - 0.5f)
                    breach('A', o->name(), "hit area " + std::to_string(int(w)) + " x " + std::to_string(int(h)) + " px");
            }
            // Triggers count here even though no finger presses them, so this test is wider than
            // the size check above.
            const bool used = pressable || c->trigger;
            if (level && used && under_banner(r)) breach('C', o->name(), "under a banner's place");
        }
        if (!level) return;
        machine_parts();
        drop_zones();
        markers();
    }

private:
    // Half the camera's height in world units covers half the screen: with 5 units and a 720 px
    // screen, 720 / 10 = 72 px per unit. The same 5 stands in when there is no camera.
    float px_per_unit() const {
        const SceneObject* cam = e_.camera_object();
        const float hh = cam && cam->camera() ? cam->camera()->half_height : 5.0f;
        return kScreenHeight / (2 * hh);
    }

    static bool under_banner(const Rect& r) {
        return std::any_of(std::begin(kBanners), std::end(kBanners), [&](const Rect& b) { return r.meets(b); });
    }

    // The moving parts of the level's machines, as drawn, while they are shown.
    void machine_parts() {
        // The level's controller is looked up on the object that bears the level scene's name;
        // without one there are no parts to check.
        const SceneObject* controller = e_.find(catalogue::level_scene(e_.level_index()));
        const Level* level = controller ? controller->get<Level>() : nullptr;
        if (!level) return;
        for (std::string_view name : level->machine_parts()) {
            const SceneObject* o = e_.find(name);
            const Sprite* s = o ? o->sprite() : nullptr;
            if (!s || o->destroyed || !o->active_in_hierarchy() || s->color.a <= 0) continue;
            const Vec3 scale = o->lossy_scale();
            if (scale.x == 0 || scale.y == 0) continue;  // shrunk away: not seen
            // The pivot is a fraction of the size: a width of 2 with pivot 0.5 spans -1 to 1, with
            // pivot 0 it spans 0 to 2. All four corners are transformed, so a turned part is still
            // enclosed.
            const float x0 = -s->pivot.x * s->size.x, x1 = x0 + s->size.x;
            const float y0 = -s->pivot.y * s->size.y, y1 = y0 + s->size.y;
            const Rect r = around<4>(e_, {o->to_world({x0, y0, 0}), o->to_world({x1, y0, 0}),
                                          o->to_world({x0, y1, 0}), o->to_world({x1, y1, 0})});
            if (r.meets(kScreen) && under_banner(r)) breach('C', std::string(name), "a machine part under a banner's place");
        }
    }

    // Where the level's drag rules take an offered object: each zone as it
    // stands on the screen now, wherever the camera is.
    void drop_zones() {
        child_actions(e_, actions_);
        for (const ChildAction& a : actions_) {
            // Presses have no drop zone, and an action whose half sizes are both zero or less has
            // no area to test.
            if (a.kind == ChildAction::Kind::Press || (a.half.x <= 0 && a.half.y <= 0)) continue;
            const float z = a.object->position().z;
            const Rect r = around<2>(e_, {Vec3{a.point.x - a.half.x, a.point.y - a.half.y, z},
                                          Vec3{a.point.x + a.half.x, a.point.y + a.half.y, z}});
            if (!under_banner(r)) continue;
            // This text becomes part of the key in `breach`, so two zones for the same object are
            // reported separately if their descriptions differ. A long name is cut to fit the
            // buffer.
            char where[96];
            if (a.zone)
                std::snprintf(where, sizeof where, "around %s", a.zone->name().c_str());
            else
                std::snprintf(where, sizeof where, "x %.2f..%.2f, y %.2f..%.2f", a.point.x - a.half.x,
                              a.point.x + a.half.x, a.point.y - a.half.y, a.point.y + a.half.y);
            breach('C', "drop zone for " + a.object->name() + " (" + where + ")", "under a banner's place");
        }
    }

    // Compares distances along the ray through the middle of the box. With the object's own
    // collider at 10, only a hit nearer than 9.99 covers it, so one at the same depth does not. If
    // the ray misses the object itself, it counts as uncovered.
    bool covered(const SceneObject& o, const Engine::ColliderBox& box) const {
        const Vec2 middle = e_.world_to_screen(box.center);
        const auto own = e_.ray_hits(middle, o);
        return own && e_.ray_hits_nearer(middle, *own - 0.01f, o);
    }

    // Uses the upright bounds of the collider, which suit the question of where it stands; its
    // size is judged from the box's own axes instead.
    Rect screen_rect(const SceneObject& o) const {
        Vec3 c, h;
        e_.collider_bounds(o, c, h);
        const Vec2 a = e_.world_to_screen({c.x - h.x, c.y + h.y, c.z}), b = e_.world_to_screen({c.x + h.x, c.y - h.y, c.z});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    // While an object is held, each arrow shown must point at a place that
    // takes it: a point straight below the arrow where one of its drop rules
    // accepts, or inside the collider its contact rules answer.
    void markers() {
        // An id of 0 means that nothing is held, and then no arrow is judged.
        SceneObject* held = e_.grabbed_object() ? e_.object_by_id(e_.grabbed_object()) : nullptr;
        dg* d = held ? held->get<dg>() : nullptr;
        const DragRules* rules = d ? level_drag_rules(e_, e_.level_index()) : nullptr;
        if (!rules) return;
        for (SceneObject* m : e_.hierarchy()) {
            const Sprite* s = m->sprite();
            if (m->name().rfind("Arrow", 0) != 0 || !s || s->color.a <= 0 || !m->active_in_hierarchy()) continue;
            const Vec3 scale = m->lossy_scale();
            if (scale.x == 0 || scale.y == 0) continue;  // shrunk away: not seen
            if (!points_at_a_place(*held, *d, *rules, m->position()))
                breach('B', m->name(), "shown while \"" + held->name() + "\" is held, over no place that takes it");
        }
    }

    // Drop rules judge the held object where it stands, so it is really moved to each trial point,
    // and must be put back before returning. The points run down from the arrow in steps of 0.05
    // over 4 units: from y 2 they go 2, 1.95, 1.9 and on towards -2. The object's own depth is
    // kept throughout.
    bool points_at_a_place(SceneObject& held, dg& d, const DragRules& rules, Vec3 tip) {
        const Vec3 home = held.position();
        bool found = false;
        for (float dy = 0; dy <= kMarkerReach && !found; dy += kMarkerStep) {
            const Vec3 p{tip.x, tip.y - dy, home.z};
            for (const DragRule& r : rules.drop) {
                if (!r.zone || std::find(r.names.begin(), r.names.end(), held.name()) == r.names.end()) continue;
                held.set_position(p);
                // The catch also keeps a throwing zone from skipping the move back home at the
                // end.
                try {
                    found = r.zone(d);
                } catch (...) {
                    found = false;  // a zone around an object the scene lacks
                }
                if (found) break;
            }
            // An empty `own`, `other` or `other_tag` matches anything; those that are filled must
            // all match. The trial point itself has to lie in the other collider, so an overlap of
            // the two boxes is not enough.
            for (const ContactRule& c : rules.contact) {
                if (found || (!c.own.empty() && c.own != held.name())) continue;
                for (SceneObject* o : e_.hierarchy()) {
                    const BoxCollider* oc = o->collider();
                    // The held object is passed over, as a collider that moves along with the
                    // trial point says nothing about the place.
                    if (o == &held || !oc || !oc->enabled || !o->active_in_hierarchy()) continue;
                    if ((!c.other.empty() && o->name() != c.other) || (!c.other_tag.empty() && o->tag() != c.other_tag))
                        continue;
                    Engine::ColliderBox box;
                    e_.collider_box(*o, box);
                    if (box.contains({p.x, p.y})) found = true;
                }
            }
        }
        held.set_position(home);
        return found;
    }

    // Logs a breach once per rule, scene and object, as the checks run every frame and would
    // otherwise repeat it. Rule C for "next" in a scene "scene3" has the key "Cscene3/next".
    // `what` is not in the key, so a second text for the same three stays unlogged.
    void breach(char rule, const std::string& object, const std::string& what) {
        const std::string key = std::string(1, rule) + scene_ + "/" + object;
        if (!reported_.insert(key).second) return;
        e_.log().error(LogItem::PlayRule, std::string("rule ") + rule + ": " + scene_ + " at " + seconds(e_.time()) +
                                              " s, \"" + object + "\": " + what);
    }

    Engine& e_;
    std::vector<ChildAction> actions_;
    std::string scene_;
    std::set<std::string> reported_;
};

}  // namespace

// The callback owns the Watch through a shared pointer, so copies of the callback share one state
// and it lives as long as they do. Call this once per engine: a second call adds a separate Watch,
// which logs each breach again.
void watch_play_rules(Engine& engine) {
    auto watch = std::make_shared<Watch>(engine);
    engine.add_after_frame([watch] { watch->frame(); });
}

}  // namespace kiln::game
