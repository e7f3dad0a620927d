// Level Scene8, the last of the chain: a decorating machine that the child
// works three times. In each pass the plain piece "object1" rides in on the
// first belt; a press of "machine" opens the doors and the child drags the
// piece inside, where it shows as "deco1"; a second press closes the doors
// and the piece is decorated on its way through; a third press opens them
// again and the child drags the decorated piece onto its place "hint1" on
// the second belt, which carries it to the next display spot
// "FinalDeco1".."FinalDeco3". After the third pass the home and retry buttons
// spin in.
//
// `s8` sits on the scene object "Scene8" and plays the level as one chain of
// steps; completion steps come back to "Scene8". Its drag rules
// (scene8_rules.cpp) call `machinebtntrue` and `hintmove` when the child
// drops a piece in the machine or on the belt.
//
// The pieces show the colour chosen in Scene7 (`s7::parnum`, sprites
// "object"+n and "deco"+n); a level started without a choice shows colour 1.
#pragma once

#include <string>

#include "engine/registry.h"
#include "game/levels/level.h"

namespace kiln::game {

class s8 : public Level {
    KILN_BEHAVIOUR(s8)

public:
    // Fields, in declared order.
    int machinecounter = 0;  // presses of "machine" in the open/close cycle: 1 after opening, 0 after closing
    bool a1 = false;         // a decorated piece waits in the machine
    int endcounter = 0;      // passes completed; the display spot of this pass is "FinalDeco"+(endcounter+1)
    ObjectRef homebtn;       // the level's home button, gone from the final screen
    ObjectList finalBtns;    // the final screen, inactive until the level ends

    void start() override;

    // The arrival.
    void itemmove();
    void cameramove1();
    void machinebtntrue();
    // The machine.
    void machinebtn();
    void objDg();
    void decomove();
    void changedeco();
    void decoDg();
    void hintmove();
    // The reset, and the end.
    void resetscene();
    void finalbuttons();
    void stopbtn();
    void endscene();
    // The belts.
    void beltstart1();
    void beltstop1();
    void beltstart2();
    void beltstop2();
    // The final buttons (`homebuton`, the home button during play, comes with every level).
    void home();
    void retry();
    void rateus();

private:
    DragRules make_drag_rules() const override;
    std::span<const std::string_view> machine_parts() const override;

    // "object"+parnum and "deco"+parnum.
    static std::string plain_sprite();
    static std::string decorated_sprite();
    // "FinalDeco"+(endcounter+1).
    std::string display_spot() const;
    void sprite_reset() const;
    // A button is usable when its touch button is on and its collider takes the finger.
};

}  // namespace kiln::game
