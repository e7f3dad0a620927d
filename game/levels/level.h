// What the seven level controllers `s2`..`s8` share: the navigation steps of
// their buttons and of the finale, one vocabulary of verbs for what a level
// does to its objects (below, grouped by what the child sees), and their drag
// rules. A level reaches for `engine()` only where no verb fits.
//
//   class s3 : public Level {
//       KILN_BEHAVIOUR(s3)
//       ...
//       DragRules make_drag_rules() const override;  // in scene3_rules.cpp
//   };
//   // in its class table:  step("next", &s3::next), step("homebuton", &s3::homebuton)
//
// A level's drag rules belong to its controller: the drag controller asks
// the controller of the loaded level for them (see game/interaction/drag.h),
// so they live and die with the scene and nothing registers them globally.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "engine/behaviour.h"
#include "game/interaction/focus.h"
#include "game/interaction/hint.h"
#include "game/interaction/scan.h"
#include "game/interaction/drag.h"

namespace kiln::game {

class Level : public Behaviour, public LevelDragRules {
public:
    // Steps the level's buttons send.
    // Through the loading screen into the following level of the chain.
    void next();
    // Straight back to the start scene, with no loading screen and no ad.
    void homebuton();
    // The next button, landed, beckons.
    void nexteffect();

    // Built once per controller, when it comes to life with its scene, so
    // that the first drag of play allocates nothing.
    const DragRules& drag_rules() const final;
    void on_enable() override { drag_rules(); }

    // The moving parts of the level's machines, which the child watches at
    // work: no banner may stand over them (the play rules check it, see
    // play_rules.h). None by default.
    virtual std::span<const std::string_view> machine_parts() const { return {}; }

    // Watches for presses the level cannot take yet: a switched-off button,
    // an object that is not offered. They get a "not yet" nudge. Runs the
    // idle hint hand and the keyboard focus too.
    void update() override;

protected:
    // The level's drop zones, markers and acceptances; none by default.
    virtual DragRules make_drag_rules() const { return {}; }

    // --- What the child may pick up
    // Offers `object` to the child: a drag controller, and its jelly wobble
    // resumed (or attached the first time).
    void offer(std::string_view object) const;
    // A drag controller and a new wobble, whatever it had before.
    void offer_wobbling_anew(std::string_view object) const;
    // A drag controller only.
    void offer_still(std::string_view object) const;
    // Takes the drag controller away (when it has one); the object stays where it is.
    void withdraw(std::string_view object) const;

    // --- Buttons and what the finger touches
    // The object's touch button answers the finger, or not; the object must have one.
    void enable(std::string_view object) const;
    void disable(std::string_view object) const;
    // The object's box collider is switched on or off; the object must have one.
    void enable_collider(std::string_view object) const;
    void disable_collider(std::string_view object) const;

    // --- Looks (`show` and `hide` are every behaviour's)
    // Greys the sprite (alpha 109/255), as a button that cannot be pressed yet.
    void dim(std::string_view object) const;
    // White, at alpha `alpha`.
    void tint(std::string_view object, float alpha) const;
    // The sprite fades from its alpha to nothing over `seconds` of game time,
    // at any frame rate: a routine of the level's, no step. For a place that
    // nothing will be dropped on any more, so that it stops inviting a drop.
    void fade_out(std::string_view object, float seconds);

    // --- Sounds and particles (`play` and `play_particles` are every behaviour's)
    void stop(std::string_view object) const;  // its audio source
    void stop_particles(std::string_view object) const;

    // --- Objects and behaviours
    // The object goes, at the end of the frame.
    void destroy(std::string_view object) const;
    template <class B>
    B& attach(std::string_view object) const {
        return engine().attach<B>(find(object));
    }

    // --- The finale
    // The next button bounces in to (x, y), pressable once it has landed, then
    // beckons ("nexteffect").
    void bring_next(std::optional<float> x, std::optional<float> y) const;
    // The dust puffs (heard too, where the level wants it), the two cheers
    // play, and confetti bursts behind the next button.
    void celebrate(bool dust_heard = false) const;

    struct Order {
        std::string_view object;
        int order;
    };
    // Sets the sorting orders in the order given.
    void set_orders(std::initializer_list<Order> orders) const;

    // One of the fourteen voice lines.
    void random_voice() const;

    // A conveyor belt runs or stands: its sprite animation plays or stops, and
    // its gear wheels "g"+first_gear .. "g"+last_gear, each turned by a looping
    // rotation, resume or pause.
    void start_belt(std::string_view belt, int first_gear, int last_gear) const;
    void stop_belt(std::string_view belt, int first_gear, int last_gear) const;

private:
    Routine fading_out(std::string object, float seconds);

    mutable std::optional<DragRules> rules_;
    bool prepared_ = false;  // the feedback's objects are made
    IdleHint hint_;
    KeyFocus focus_;
    Scanner scan_;
};

}  // namespace kiln::game
