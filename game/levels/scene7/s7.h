// Level Scene7: the child picks a colour, pours it, rubs the piece with the
// tool, places the items and colours them.
//
// First half: a row of six colour buttons ("s1".."s6", under "objectsparent")
// sits on the board "wood1" behind a window; "nextbtn" and "backbtn" scroll
// it by 2. The buttons wake at the first press of "nextbtn"; a colour button
// chooses the colour, the board rises away, the view pans to the trough and
// the "bowl" is offered. Dropped over the trough it pours the chosen colour;
// then the "tool" comes in and the child rubs with it until 50 movements have
// been counted.
// Second half: the pot "item1" rides in on belt 1 three times (renamed "item2"
// and "item3" on its way back) to be put on its places "hint1".."hint3"; the
// coloured pots "changehint1".."changehint3" fade in over them and, one by
// one, are carried to the target on belt 2 ("hintt1", renamed "hintt2" and
// "hintt3"), which rides away. Then the next button bounces in.
//
// `s7` sits on the scene object "Scene7" and plays the level as one chain of
// steps; completion steps come back to "Scene7". Its drag rules
// (scene7_rules.cpp) call `bowlrot`, `toolout`, `backscene` and `outhintt`.
// Its two class-wide values belong to the process, not to the scene: the
// chosen colour `parnum`, which Scene8 reads too, and the rub counter
// `toolcounter`, which the level's tool rule counts up.
#pragma once

#include <string>

#include "engine/registry.h"
#include "engine/routine.h"
#include "game/levels/level.h"

namespace kiln::game {

class s7 : public Level {
    KILN_BEHAVIOUR(s7)

public:
    // Class-wide, kept across scene loads.
    static inline int parnum = 0;       // the chosen colour, 1 to 6; 0 before any choice
    static inline int toolcounter = 0;  // movements of the tool counted inside its working area

    // Fields, per controller.
    int itemcounter = 0;        // items that have arrived on belt 1, 1 to 3
    int changehintcounter = 0;  // colour objects offered, 1 to 3, then 4 for the end

    void start() override;

    // Colour choice.
    void nextbtn();
    void nextBtnfalse();
    void backbtn();
    void backBtnfalse();
    void items(int n);
    // Pouring.
    void cameramove1();
    void bowlmove();
    void bowlD();
    void bowlrot();
    void bowlparstart();
    void bowlstoppar();
    void outbowl();
    // The tool.
    void toolmove();
    void toolD();
    void toolout();
    // The items.
    void cameramove2();
    void objectstartin();
    void stopitem1();
    void backscene();
    // The colour objects.
    Routine changeobject();
    void changehintmove();
    void changehintDg();
    void outhintt();
    // The end.
    void endscene();
    // The belts.
    void beltstart1();
    void beltstop1();
    void beltstart2();
    void beltstop2();

private:
    DragRules make_drag_rules() const override;
    std::span<const std::string_view> machine_parts() const override;

    // A colour has been chosen: nothing on the board acts any more.
    bool chosen() const { return parnum != 0; }

    // A colour button waiting for its turn: half seen.
    void half(std::string_view object) const;
    // A running belt's hum.
    void hum(std::string_view belt, bool running) const;
};

}  // namespace kiln::game
