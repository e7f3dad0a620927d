// Level Scene2: a truck drives in and the child fills it with three loads of
// rock. For each load the scoop "obj" is dragged into the pile "rock" twice,
// tipping a scoop of rock into the bowl each time; then the view pans to the
// truck and the bowl is dragged onto the truck's bed, where it tips its load
// out and goes back. After the third load the truck drives away.
//
// `s2` sits on the scene object "Scene2" and plays the level as one chain of
// steps: each step issues its tween requests, listed in the order the child
// sees them, and names the step that follows; completion steps come back to
// "Scene2". Its drag rules (scene2_rules.cpp) call `moveitem` and `movebowl`
// when the child drops the scoop in the pile or the bowl on the truck.
#pragma once

#include "engine/registry.h"
#include "game/levels/level.h"

namespace kiln::game {

class s2 : public Level {
    KILN_BEHAVIOUR(s2)

public:
    // Fields, in declared order.
    float yvalue = 1;       // target height (local y scale) of the pile; less 0.1 per scoop
    float y1value = 0;      // target height of the load in the bowl; 0.12 more per scoop
    int bowlcounter = 0;    // scoops in the bowl for the current load
    int endcounter = 0;     // loads tipped into the truck
    ObjectRef homebtn;      // the home button; no step uses it
    ObjectRef next_Btn;     // the next button, inactive until `endscene`

    void start() override;

    // The arrival.
    void truckmovein();
    void truckstop();
    void itemsmove();
    // One scoop.
    void objD();
    void moveitem();
    void objmove1();
    void objmove2();
    void objmove3();
    void objmove4();
    // Carrying the load to the truck.
    void cameramove();
    void bowlD();
    void movebowl();
    void endscene();
    void bowlmove1();
    void bowlrot();
    void bowlback();
    // The departure.
    void truckout();
    void truckstop2();
    // The level's buttons (`next` comes with every level).
    void homebuton();
    void showad();

private:
    DragRules make_drag_rules() const override;
    std::span<const std::string_view> machine_parts() const override;
};

}  // namespace kiln::game
