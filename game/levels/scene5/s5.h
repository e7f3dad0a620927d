// Level Scene5: a small production line with two conveyor belts and a hammer
// test. The scene's content slides in; the child throws a piece of garbage
// into the bin, and the view moves to the work place. Then three products are
// made one after another: a clay part dragged onto the outline becomes the
// finished product, and the child drags the hammer onto the test spot, where
// it strikes in two series. The first two products pass and ride away up the
// second belt; the third breaks under the hammer, and the child throws it
// into the bin too. Then the next button bounces in.
//
// One product object serves all three passes: it starts as "hint1" and is
// renamed "hint2" and then "hint3" as each passed product comes back as the
// next outline, so that the drag rule "item" j onto "hint" j finds it.
//
// `s5` sits on the scene object "Scene5" and plays the level as one chain of
// steps; completion steps and delayed steps come back to "Scene5". Its drag
// rules (scene5_rules.cpp) call `backscene` when a part is placed and
// `garbageout` when something lands in the bin; the hammer's contact with the
// test spot comes from the trigger responder, which calls `checkobject`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "game/levels/level.h"

namespace kiln::game {

class s5 : public Level {
    KILN_BEHAVIOUR(s5)

public:
    // Fields, in declared order.
    int itemcounter = 0;         // products that have passed; the passed one is "hint" + itemcounter
    int hammersoundcounter = 0;  // swing ends of the hammer seen so far; never reset
    ObjectRef homebtn;           // the home button; no step uses it

    void start() override;

    // The belts: each belt's animator and the looping tweens of its gears.
    void beltstart1();
    void beltstop1();
    void beltstart2();
    void beltstop2();

    // Clearing the garbage.
    void garbageDg();
    void garbageout(std::string_view name);
    void stopgarbage();
    // Offering the parts.
    void itemD1();
    void itemD2();
    void item3moveforward();
    void itemD3();
    // The hammer test.
    void backscene();
    void stophammer();
    void checkobject();
    void firstcheck();
    void hammersoundplay1();
    void secondmove();
    void secondcheck();
    void breakitem();
    void endcheck();
    // A passed product rides away and comes back as the next outline.
    void camermoveahead1();
    void firstitemsucces1();
    void firstitemsucces2();
    void firstitemsucces3();
    void cameramoveback1();
    // The broken product and the end.
    void breakitemDg();
    void stopgarbage2();
    void endscene();

private:
    // The product of the running pass: "hint" + itemcounter.
    std::string product() const;
    DragRules make_drag_rules() const override;
    std::span<const std::string_view> machine_parts() const override;
};

// The level's contact rules: its trigger responder's answers.
std::vector<ContactRule> scene5_contact_rules();

}  // namespace kiln::game
