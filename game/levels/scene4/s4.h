// Level Scene4: the child scoops clay from the heap and shapes it on the
// potter's wheel. Three times the scoop "obj" is dragged into the heap
// "stone", fills, and is carried over to the wheel, where it tips its load
// onto the shape "firstani", which grows by a third. Then the wheel "plate"
// is pressed: it turns, and moving the handle "colorbox" up and down works
// the clay through six stages, "firstani" to "sixthani". A second press of
// the wheel stops it and the next button bounces in.
//
// `s4` sits on the scene object "Scene4" and plays the level as one chain of
// steps; completion steps come back to "Scene4". Its drag rules
// (scene4_rules.cpp) fill the scoop at the heap and advance the shaping; the
// contact of the full scoop with the target "col" comes through the trigger
// responder on "obj" (game/interaction/collision.cpp). GameManager's `a1`
// tells the drag rules whether the scoop is full.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "game/levels/level.h"

namespace kiln::game {

class s4 : public Level {
    KILN_BEHAVIOUR(s4)

public:
    // Fields, in declared order.
    int counter = 0;          // runs of objD; odd: the scoop is empty, even: full
    float xvalue = 0;         // scale target of "firstani", 0.33 more per load delivered
    float yvalue = 0;
    float xvalue1 = 1;        // scale target of the heap "stone", 0.1 less per load taken
    float yvalue1 = 1;
    int btnfalsecounter = 0;  // presses of "plate"
    int btncounter = 0;       // loads delivered
    ObjectRef homebtn;        // the home button; no step uses it

    // The shaping's own count, apart from the pictures. `alphas` are the six
    // stages' alphas as the shaping's ticks move them (unclamped), taken from
    // the stages' sprites at the first tick; the shaping is done when they
    // say so, `total` ticks after it began. The stages' sprites show a
    // cross-fade spread evenly over those ticks, so that the pot changes at
    // every tick up to the last one instead of looking done two thirds in.
    struct Shaping {
        std::array<float, 6> alphas{};
        int done = 0;   // ticks so far
        int total = 0;  // ticks from the first to the last; 0 until the first
    };
    Shaping shaping;

    void start() override;

    // Scooping.
    void backobject();
    void objD();
    void movebowl();
    void objectmove();
    void move2();
    void backrot();
    void clayhide();
    void getoutobject();
    // Shaping.
    void platebtntrue();
    void platebtn();
    // The end (`next` and `homebuton` come with every level).
    void endscene();

private:
    DragRules make_drag_rules() const override;
    std::span<const std::string_view> machine_parts() const override;
};

// The level's contact rules: its trigger responder's answers.
std::vector<ContactRule> scene4_contact_rules();

}  // namespace kiln::game
