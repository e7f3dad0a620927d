// Every behaviour class of the game shell and the ad manager, for scene files.
#include "engine/registry.h"
#include "game/ads/mob_ads_network.h"
#include "game/shell/consent.h"
#include "game/shell/exit.h"
#include "game/shell/loading_scene.h"
#include "game/shell/logo.h"
#include "game/shell/menu.h"
#include "game/shell/parental_gate.h"
#include "game/shell/parents_corner.h"
#include "game/shell/start_step.h"

namespace kiln::game {

void register_shell(BehaviourRegistry& registry) {
    registry.add<Logo>();
    registry.add<StartStep>();
    registry.add<s1>();
    registry.add<MainMenu>();
    registry.add<mainmenueon>();
    registry.add<privacybtn>();
    registry.add<homebtn>();
    registry.add<BgSoundController>();
    registry.add<ConcentAndPolicy>();
    // Both exit confirmations are registered because the scene decides which it carries. Each
    // polls the back key in its own update, so a scene with both would open both on one press.
    registry.add<ExitDialog>();
    registry.add<ExitPopUp>();
    registry.add<LoadingScene>();
    // The privacy panel and ExitPopUp reach this class through its static instance pointer and
    // test it for null, so both still open and close without an ad manager.
    registry.add<MobAdsNetwork>();
    registry.add<ParentButton>();
    registry.add<ParentalGate>();
    registry.add<ParentsCorner>();
    registry.add<LocalText>();
}

}  // namespace kiln::game
