// Level Scene3: the stone is made ready for clay. A garden tool bounces in and
// the child clears the three plants growing on the stone; a hammer springs in
// and, dropped on the stone, knocks two cracks into it; the machine's press comes
// in over it and two presses of the machine button crush the stone in two stages;
// then the view pans, a cart brings a bowl of water, and the bowl, dropped at
// the stone, pours until the stone is wet clay. The next button bounces in.
//
// `s3` sits on the scene object "Scene3" and plays the level as one chain of
// steps whose completion steps come back to "Scene3". The child's actions
// enter it three ways: the trigger responder on the tool calls `objectmove` at
// each plant contact, the drag rules (scene3_rules.cpp) call `moveitem` and
// `movebowl`, and the machine button sends `machinebtn`. The fades of the
// cracks and the stone stages are waiting routines that step sprite alphas
// every 0.05 s.
#pragma once

#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "game/levels/level.h"

namespace kiln::game {

class s3 : public Level {
    KILN_BEHAVIOUR(s3)

public:
    // Fields, in declared order.
    int counter = 0;         // swing ends of the hammer seen by `incrasescale`
    int machinecounter = 0;  // presses of the machine button
    int objectcounter = 0;   // runs of `objectmove`
    ObjectRef homebtn;       // the home button; no step uses it

    void start() override;

    // The plants.
    void objectmove();
    void objectD();
    // The cracks.
    void itemmove();
    void item1D();
    void moveitem();
    void incrasescale();
    // The machine.
    void machinein();
    void machinebtntrue();
    void machinebtn();
    // The water.
    void cameramoveside();
    void rodein();
    void bowlD();
    void movebowl();
    void dropwater();
    void endwater();
    void backbowl();
    void outrode();
    // The end.
    void endscene();

private:
    DragRules make_drag_rules() const override;
    std::span<const std::string_view> machine_parts() const override;

    // The waiting routines.
    Routine grow_cracks();     // one run of `incrasescale`
    Routine changestones();    // first machine stage: "stone" into "stone1", cracks away
    Routine changestones2();   // second machine stage: "stone1" into "stone2"
    Routine startwater();      // the pour: "stone2" into "stone3"

    // The machine's press and zigzag part stop, back in their resting places.
    void rest_machine() const;
    // Enables or disables the touch button behaviour of "machine".
    // Sprite alphas: read, and step by d (white, never clamped).
    float alpha(std::string_view object) const;
    void add_alpha(std::string_view object, float d) const;
};

// The level's contact rules: its trigger responder's answers.
std::vector<ContactRule> scene3_contact_rules();

}  // namespace kiln::game
