// Every behaviour class of the interaction primitives and the decorative
// effects, for scene files.
#include "engine/registry.h"
#include "game/effects/attention.h"
#include "game/effects/decor.h"
#include "game/effects/motion.h"
#include "game/interaction/collision.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"

namespace kiln::game {

// Each call hands over nothing but the type, so a class added here needs its definition from one
// of the headers above.
void register_interaction(BehaviourRegistry& registry) {
    registry.add<TouchButton>();
    // ExitDialog finds these behaviours on the menu's buttons by the type string "TouchButton"; a
    // different string would leave the buttons reacting behind the open dialog.
    registry.add<dg>();
    registry.add<CollisionScript>();

    registry.add<jellyeffect>();
    // Scene8 also attaches this effect and ButtonEffect from code, once home and retry stop
    // spinning.
    registry.add<LeftArrowEffect>();

    registry.add<rightarrow>();
    registry.add<arrowneweffect>();
    registry.add<LoopRotate>();
    registry.add<beltrotate>();
    registry.add<Rotation>();
    registry.add<scale2>();
    registry.add<zigzag>();
    registry.add<TimeHandler>();

    registry.add<ArrowEffect>();
    registry.add<ButtonEffect>();
    registry.add<DownArrowEffect>();
    registry.add<ScaleBtnEffect>();
    registry.add<BlinkEffect>();
    registry.add<SlideEffect>();
    registry.add<ScrollScript>();
    registry.add<bgScrollling>();
}

}  // namespace kiln::game
