// The idle hint: after 5 s without a touch, and again every 8 s while none
// comes, a hand shows the child the action the level waits for (the first of
// `child_actions`): it moves from the object to its zone and lifts, presses
// the button, or wiggles over a motion's area. It looks every half second
// while idle: when the hinted action changes (the level moved on), the new
// one shows at once. Any touch (or key) hides it at once.
// It takes no touch (no collider), keeps clear of the banner areas (the top
// strip and the box at the top right) and is off while the parents' corner
// switch "HintsOn" is 0. Each showing is one trace line ("hint").
//
// A level controller owns one and runs it every frame; the hand object
// ("hinthand") and the action list are made on the first frame.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "game/interaction/actions.h"

namespace kiln::game {

class IdleHint {
public:
    static constexpr double kFirstAfter = 5;   // seconds without a touch
    static constexpr double kAgainEvery = 8;
    static constexpr double kShowFor = 2;      // one showing
    static constexpr double kLookAgain = 0.5;  // while there is nothing to show

    void update(Engine& engine);

private:
    void show(Engine& engine, const ChildAction& a);
    void place(Engine& engine, double since);
    void hide();

    SceneObject* hand_ = nullptr;
    std::vector<ChildAction> actions_;
    double idle_ = 0;       // seconds since the last touch
    double look_at_ = kFirstAfter;  // idle time of the next look at the actions
    double next_ = 0;               // idle time the same action may show again
    ObjectId last_ = 0;             // the object of the last showing; 0 for none
    double shown_at_ = -1;  // idle time the showing began; -1 when none shows
    // What shows, by id: the objects may go while the hand moves.
    ChildAction::Kind kind_ = ChildAction::Kind::Press;
    ObjectId object_{}, zone_{};
    bool has_zone_ = false;
    Vec2 point_{};
};

}  // namespace kiln::game
