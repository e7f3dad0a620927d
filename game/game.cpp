/*
 * Joins the game's content to the engine in two independent calls: one hands the engine to the
 * catalogue, which adds the scenes, and the other puts the behaviour classes into a registry. A
 * new class that scene files should name needs its header included above and an add line in the
 * list. Step names and fields are not given here; they belong to each class's own klass(), so
 * changing them leaves this list alone.
 */
#include "game/game.h"

#include "game/ads/mob_ads_network.h"
#include "game/common/catalogue.h"
#include "game/effects/attention.h"
#include "game/effects/decor.h"
#include "game/effects/motion.h"
#include "game/interaction/collision.h"
#include "game/interaction/drag.h"
#include "game/interaction/move_to.h"
#include "game/interaction/touch_button.h"
#include "game/levels/endings/endings.h"
#include "game/levels/scene2/s2.h"
#include "game/levels/scene3/s3.h"
#include "game/levels/scene4/s4.h"
#include "game/levels/scene5/s5.h"
#include "game/levels/scene6/s6.h"
#include "game/levels/scene7/s7.h"
#include "game/levels/scene8/s8.h"
#include "game/shell/consent.h"
#include "game/shell/exit.h"
#include "game/shell/loading_scene.h"
#include "game/shell/logo.h"
#include "game/shell/menu.h"
#include "game/shell/parental_gate.h"
#include "game/shell/parents_corner.h"
#include "game/shell/start_step.h"

namespace kiln::game {

void add_catalogue(Engine& engine) { catalogue::add_scenes(engine); }

// Every class a scene file may name, in one list, by room.
void register_behaviours(BehaviourRegistry& registry) {
    // Interaction.
    registry.add<MoveTo>();
    // child_actions finds the pressable buttons by this type.
    registry.add<TouchButton>();
    registry.add<dg>();
    // Holds no rules of its own: on_contact asks for those of the loaded level, so one
    // registration serves all levels.
    registry.add<CollisionScript>();

    // Effects.
    registry.add<jellyeffect>();
    registry.add<LeftArrowEffect>();
    registry.add<rightarrow>();
    registry.add<arrowneweffect>();
    registry.add<LoopRotate>();
    registry.add<beltrotate>();
    registry.add<Rotation>();
    registry.add<scale2>();
    registry.add<zigzag>();
    // Its klass() declares three fields and no steps; scale2 and zigzag declare steps and no
    // fields.
    registry.add<TimeHandler>();
    registry.add<ArrowEffect>();
    registry.add<ButtonEffect>();
    registry.add<DownArrowEffect>();
    registry.add<ScaleBtnEffect>();
    registry.add<BlinkEffect>();
    // Built without arguments it has angle, time and speed 0 and an empty axis, and it stays idle
    // until a caller runs slide().
    registry.add<SlideEffect>();
    registry.add<ScrollScript>();
    registry.add<bgScrollling>();

    // The shell and the ad manager.
    registry.add<Logo>();
    registry.add<StartStep>();
    registry.add<s1>();
    registry.add<MainMenu>();
    registry.add<mainmenueon>();
    registry.add<privacybtn>();
    registry.add<homebtn>();
    registry.add<BgSoundController>();
    registry.add<ConcentAndPolicy>();
    registry.add<ExitDialog>();
    registry.add<ExitPopUp>();
    registry.add<LoadingScene>();
    registry.add<MobAdsNetwork>();
    registry.add<ParentButton>();
    registry.add<ParentalGate>();
    registry.add<ParentsCorner>();
    registry.add<LocalText>();

    // The levels' controllers.
    registry.add<s2>();
    registry.add<s3>();
    registry.add<s4>();
    registry.add<s5>();
    registry.add<s6>();
    registry.add<s7>();
    registry.add<s8>();

    // The scene endings.
    registry.add<s9>();
    registry.add<s10>();
    registry.add<s11>();
    registry.add<s12>();
    registry.add<s13>();
    registry.add<s14>();
    registry.add<s15>();
    registry.add<scenefinish>();
}

}  // namespace kiln::game
