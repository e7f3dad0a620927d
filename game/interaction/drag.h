// The drag controller `dg` and the per-level drag rules.
//
// `dg` lets the child pick an object up, carry it under the finger and drop
// it. Its generic part is the same in every level:
//
//   begin    myPos := local position; Sortorder := sprite order (unless kept)
//   grab     offset := object - finger; pause the object's tweens; order 50
//            (unless kept); play "btndownsound"; grab rules; ActionDownEvent
//   follow   object to (finger + offset) at depth -1; movement latch; hold
//            rules; drop rules; ActionMoveEvent
//   release  resume tweens; back to myPos at once; order back to Sortorder
//            (unless kept); release rules; ActionUpEvent
//
// What is special to one level's objects (a handle that runs on a track, an
// order a drag must not touch, the answers to a contact) is in that level's
// rules; the controller knows no level and no object by name.
//
// Attaching a `dg` to an object without a box collider gives it one that
// covers its sprite, so an object whose collider a drop destroyed becomes
// grabbable again.
//
// --- Level rules -------------------------------------------------------------
//
// Each level's rules belong to its level controller (`s2`..`s8`, on the scene
// object of the level's own name), which offers them through `LevelDragRules`;
// the drag controller asks the controller of the loaded level (found through
// the catalogue, game/common/catalogue.h) on every grab, follow and release. A level
// writes them in its own folder (see game/levels/level.h):
//
//   DragRules s2::make_drag_rules() const {
//       return {
//           .grab = {
//               on("obj", show_marker("Arrow1")),
//               on("bowl", all({show_marker("Arrow2"), raise_children()})),
//           },
//           .drop = {
//               on("obj", when(in_rect(-1.5f, 1.2f, -2.0f, 0.3f),
//                              accept({.arrow = "Arrow1", .pos = Vec3{0.2f, -1, 0},
//                                      .step = "moveitem"}))),
//               on("bowl", when(in_box("truck", 0.5f, 0.4f),
//                               accept({.arrow = "Arrow2", .pos = Vec3{3, 1, 0},
//                                       .scale = Vec3{1, 1, 1}, .step = "movebowl"}))),
//           },
//           .release = {
//               on("obj", hide_marker("Arrow1")),
//               on("bowl", all({hide_marker("Arrow2"), lower_children()})),
//           },
//       };
//   }
//
// Small scenes without a level controller (tests, tools) register rules by
// level index with `register_drag_rules` instead.
//
// Only the loaded level's rules run; within a handler they run in the order
// registered (a second registration for the same level appends). The drop
// order across levels is 4 (items 1 to 3), 5, 1, 2, 3, 4 ("item4", "hint3"),
// 6, 7; since only one level's rules can match, that comes down to level 4
// registering its "item1".."item3" drops before its "item4"/"hint3" drop. Each rule
// tests the object's name exactly (`on`, `on_any`) before its action runs.
// Rules run inside the handler, so a later rule sees what an earlier one did,
// and a rule that names an object the scene lacks stops the handler there
// with one error line.
//
// Acceptance destroys the controller: that takes effect at the end of the
// frame. The rest of the follow handler still runs (later rules and
// ActionMoveEvent), but no further follow or release reaches this grab, so
// the object stays where the rule put it, with order 50 and its tweens paused.
//
// Rules that need more than the vocabulary (counters, cross-fades, reading
// GameManager) are plain lambdas `[](dg& d) { ... }` using the verbs of `dg`
// below; the zone latch is `d.flag2` (see `when_latched`).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "game/interaction/notify.h"
#include "game/interaction/voice.h"

namespace kiln::game {

class CollisionScript;

class dg : public Behaviour {
    KILN_BEHAVIOUR(dg)

public:
    // Fields, in declared order.
    Vec3 Pos{};           // position recorded by the movement latch
    int flag1 = 0;        // movement latch: 1 while Pos holds a recorded position
    int flag2 = 0;        // zone latch: 1 once a repeating zone rule fired, until the object moves
    int flagb = 0;        // not used by any rule
    Vec3 screenPoint{};   // its z is the depth at which the finger becomes a world point
    Vec3 offset{};        // object minus finger, taken at grab
    Notify<> ActionDownEvent, ActionMoveEvent, ActionUpEvent;
    Vec3 myPos{};         // home: local position at begin
    int Sortorder = 0;    // sprite order at begin

    void start() override;
    void on_enable() override;
    void on_grab() override;
    void on_follow() override;
    void on_release() override;
    bool wants_pointer() const override { return true; }

    // --- Verbs for the level rules
    using Behaviour::find;
    using Behaviour::hide;
    using Behaviour::pause_tweens;
    using Behaviour::play;
    using Behaviour::play_particles;
    using Behaviour::resume_tweens;
    using Behaviour::send;
    using Behaviour::set_order;
    using Behaviour::show;
    using Behaviour::stop_tweens;
    using Behaviour::swap_sprite;
    using Behaviour::tween;

    void random_voice() const { game::random_voice(engine()); }
    bool named(std::string_view name) const { return object().name() == name; }
    int level() const;
    Vec3 world() const { return object().position(); }
    // The finger's world point at depth screenPoint.z.
    Vec3 finger() const;
    // Ends this grab for good: destroys this controller and the object's box collider.
    void end_drag();
    // The same, but the box collider is only disabled, keeping its shape for
    // when a level step enables it again.
    void end_drag_keeping_collider();
    // Sends `step` (with `arg`) to the loaded level's controller object.
    void level_step(std::string_view step);
    void level_step(std::string_view step, std::string_view arg);
    // Adds (raise) or subtracts (lower) 50 to the sprite orders of children 0 and 1.
    void raise_children();
    void lower_children();

private:
    // How many times this follow updates the movement latch: once for each
    // 1/60 s of game time since the last update (once on the grab's follow),
    // at most twice.
    int latch_updates();
    double latch_at_ = 0;  // game time of the latch's last update
};

// --- Rule vocabulary ---------------------------------------------------------

using DragAction = std::function<void(dg&)>;
// Where a drop zone lies, kept beside its test so that what shows the child
// the way (the hint hand) finds the zones the rules declare.
struct ZoneSpot {
    std::string target{};    // a box around this object (in_box); "" for a fixed rectangle
    Vec2 centre{};           // the fixed rectangle's centre, in world units
    Vec2 half{};             // the zone's half width and half height, in world units
    bool repeating = false;  // a zone latch: the child moves to and fro inside it
};

struct DragZone {
    std::function<bool(const dg&)> test{};
    ZoneSpot spot{};

    DragZone() = default;
    // Any test of a held object; `spot` says where it lies, when the level knows.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, DragZone> && std::is_invocable_r_v<bool, F, const dg&>)
    DragZone(F f, ZoneSpot where = {}) : test(std::move(f)), spot(std::move(where)) {}
    bool operator()(const dg& d) const { return test(d); }
    explicit operator bool() const { return static_cast<bool>(test); }
};

struct DragRule {
    std::vector<std::string> names{};  // the object names the rule is for
    DragAction action{};
    DragZone zone{};  // where a drop rule written with `when` accepts; empty for others
};

// An action guarded by a zone, as `when` makes it. A rule made from one keeps
// the zone, so that a tool can ask where the rule would accept.
struct ZonedAction {
    DragZone zone;
    DragAction action;
    void operator()(dg& d) const {
        if (zone(d)) action(d);
    }
};

// A contact of a dragged object that carries a `CollisionScript` with a
// trigger: the rule answers when the dragged object is `own` (any when
// empty) and the trigger is `other` (any when empty) with the tag
// `other_tag` (any when empty).
using ContactAction = std::function<void(CollisionScript&, SceneObject& other)>;
struct ContactRule {
    std::string own{};
    std::string other{};
    std::string other_tag{};
    ContactAction action{};
};

struct DragRules {
    std::vector<DragRule> grab{};
    std::vector<DragRule> hold{};     // on every follow frame, where the object may be: tracks, bounds
    std::vector<DragRule> drop{};     // on every follow frame, after the hold rules
    std::vector<DragRule> release{};
    std::vector<ContactRule> contact{};
    std::vector<std::string> keep_order{};  // objects whose sorting order a drag leaves alone
    // Buttons that only change the view (scroll a row of choices): open, but
    // not what the level waits for, so what shows the child the way names
    // them only when nothing else is open (see game/interaction/actions.h).
    std::vector<std::string> view_buttons{};
};

// What a level controller offers the drag controller.
class LevelDragRules {
public:
    virtual const DragRules& drag_rules() const = 0;

protected:
    ~LevelDragRules() = default;
};

// The rules in force for a drag in `level`: those of the level's controller
// when the scene has one, else those registered below, else null.
const DragRules* level_drag_rules(const Engine& engine, int level);
// The same, held for a run of them: registered rules stay whole while their
// holder runs them, even when a rule registers others or a test clears them.
std::shared_ptr<const DragRules> held_drag_rules(const Engine& engine, int level);

// Rules for scenes that carry no level controller (small scenes of tests and
// tools), by level index; appends to any registered before for that level.
void register_drag_rules(int level, DragRules rules);
// The registered rules of a level, or null.
const DragRules* drag_rules(int level);
// Forgets every registered level's rules.
void clear_drag_rules();

// Rule heads: the object's name must be `name` (or one of `names`).
DragRule on(std::string name, DragAction action);
DragRule on(std::string name, ZonedAction action);
DragRule on_any(std::vector<std::string> names, DragAction action);
DragRule on_any(std::vector<std::string> names, ZonedAction action);

// Zones, with strict comparisons of the object's world position.
DragZone in_rect(float left, float right, float bottom, float top);
// A box of half size (dx, dy) around `target`'s world position, read at the moment.
DragZone in_box(std::string target, float dx, float dy);

// Runs `action` when the zone holds.
ZonedAction when(DragZone zone, DragAction action);
// Zone latch: runs `action` when the zone holds and flag2 is 0, then sets
// flag2 to 1. Fires once on entering, not while the finger rests, and while
// the object keeps moving inside the zone about every 2/60 s of game time
// (every second frame at 60 frames a second, every frame at 30, every fourth
// at 120).
ZonedAction when_latched(DragZone zone, DragAction action);
// Runs the actions in order.
DragAction all(std::vector<DragAction> actions);

DragAction show_marker(std::string name);   // sprite colour (1, 1, 1, 1)
DragAction hide_marker(std::string name);   // sprite colour (1, 1, 1, 0)
DragAction raise_children();
DragAction lower_children();
DragAction order(std::string object, int sorting_order);
// Destroys the dragged object's jelly effect and stops its tweens.
DragAction end_wobble();
DragAction level_step(std::string step);
// Destroys the controller and the object's box collider (see dg::end_drag).
DragAction end_drag();
// Holds the object on the rectangle, at depth `z`.
DragAction keep_in(float left, float right, float bottom, float top, float z = -1);

// Landing bounce of `target`: it drops at once to local y -0.09, then after
// 0.1 s bounces (easeOutBounce, `time` seconds) back to the local y it had.
DragAction land(std::string target, float time = 1);

// The usual acceptance, in this order: hide `arrow` (when given); destroy the
// controller and the box collider; set the sorting order, the local position
// and the local scale (when given); send `step` to the level controller (when
// given).
struct Acceptance {
    std::string arrow{};
    std::optional<int> order{};
    std::optional<Vec3> pos{};
    std::optional<Vec3> scale{};
    std::string step{};
};
DragAction accept(Acceptance a);

}  // namespace kiln::game
