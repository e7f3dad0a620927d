// Scanning: play with one switch. While the parents' corner switch "ScanOn"
// is 1, the keyboard focus steps on by itself every kStepEvery seconds of
// game time (as Tab would), and any one key, a press anywhere on the screen
// or a game controller's A acts on what it is on (as Return would). A press
// touches nothing under it: the whole screen is the switch.
//
// It turns the switch into the focus's own keys, so everything the focus
// does (the ring, picking up, carrying along the drag's path, a motion that
// runs by itself) is the same as with a keyboard. Nothing steps while a
// press, a carry or a motion is under way; after an act the clock starts
// again, so the child has the whole step to press once more. When the level
// moves on (its hinted action changes), the focus goes back to the hinted
// action and the clock starts again: what the level waits for comes first.
//
// A level controller owns one and runs it every frame before the focus; the
// action list is made on the first frame it is on.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "game/interaction/actions.h"
#include "game/interaction/focus.h"

namespace kiln::game {

class Scanner {
public:
    static constexpr double kStepEvery = 1.5;  // seconds of game time

    void update(Engine& engine, KeyFocus& focus);

private:
    double clock_ = 0;     // seconds since the last step or act
    ObjectId hinted_ = 0;  // the object of the hinted action, 0 for none
    std::vector<ChildAction> actions_;
};

}  // namespace kiln::game
