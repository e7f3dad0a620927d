// Level Scene6: the drilling station, worked through three times. In each
// pass a part "item1" rides in on the belt "belt2"; the child drags it into
// the holder, where it becomes the placed piece "hint1"; the drill "obj"
// comes in and the child drops it on the piece, which is drilled for 3 s;
// the view pans to the delivery side, the child drags the piece onto the
// delivery spot "hintclone1", and the delivered copy travels away shrinking.
// Then every piece goes back to its start and the view pans back. After the
// third pass the view stays and the next button bounces in.
//
// `s6` sits on the scene object "Scene6" and plays the level as one chain of
// steps: each step issues its tween requests, listed in the order the child
// sees them, and names the step that follows; completion steps come back to
// "Scene6". Its drag rules (scene6_rules.cpp) call `backscene`, `drill` and
// `clonegone` when the child drops the part, the drill and the piece.
#pragma once

#include <string_view>

#include "engine/registry.h"
#include "game/levels/level.h"

namespace kiln::game {

class s6 : public Level {
    KILN_BEHAVIOUR(s6)

public:
    int endcounter = 0;  // passes completed; the level ends when it exceeds 2

    void start() override;

    // The arrival.
    void itemmove();
    void secondmove();
    void itemDg();
    // Placing.
    void backscene();
    void objD();
    // Drilling.
    void drill();
    void stopdril();
    void hintD();
    // Delivery.
    void clonegone();
    void changeorder();
    // The reset between passes.
    void camerabackmove();
    void resetscene();
    // The end.
    void endscene();
    // The belt.
    void beltstart2();
    void beltstop2();

private:
    DragRules make_drag_rules() const override;
    std::span<const std::string_view> machine_parts() const override;
    // A drag controller and a fresh jelly wobble on `object`, whatever it carries
    // already, then its paused tweens resumed.
    void offer_afresh(std::string_view object) const;
};

}  // namespace kiln::game
