// What the seven level controllers `s2`..`s8` share: the navigation steps of
// their buttons, offering an object to the child, sets of sorting orders, the
// voice line, the conveyor belts, and their drag rules.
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
#include <string_view>

#include "engine/behaviour.h"
#include "game/interaction/drag.h"

namespace kiln::game {

class Level : public Behaviour, public LevelDragRules {
public:
    // Steps the level's buttons send.
    // Through the loading screen into the following level of the chain.
    void next();
    // Straight back to the start scene, with no loading screen and no ad.
    void homebuton();

    // Built on first use, once per controller.
    const DragRules& drag_rules() const final;

protected:
    // The level's drop zones, markers and acceptances; none by default.
    virtual DragRules make_drag_rules() const { return {}; }

    // Offers `object` to the child: a drag controller, and its jelly wobble
    // resumed (or attached the first time).
    void offer(std::string_view object) const;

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
    mutable std::optional<DragRules> rules_;
};

}  // namespace kiln::game
