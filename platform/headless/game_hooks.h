// The test ad network as headless and windowed runs use it: made per run in
// the mode of --ads, brought up to game time after every frame, its
// operations traced, its state in the snapshots' "ads", and `ad close`.
#pragma once

#include "engine/ads_test_network.h"
#include "engine/engine.h"

namespace kiln::headless {

// Sets the hooks of hooks.h; call once before a run.
void install_game_hooks();

// The test ad network of the current run; null before setup_ads ran.
ads::TestAdNetwork* test_ad_network();

}  // namespace kiln::headless
