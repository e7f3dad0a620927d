// Places where other parts of the program plug into headless runs without the
// driver knowing them: the test ad network and game-wide state. Each hook is
// empty until its owner sets it (before the run starts); an empty hook is
// skipped.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"
#include "platform/headless/json_out.h"

namespace kiln::headless {

struct Hooks {
    // Sets up the test ad network for a run; mode is "fill", "fail" or "none".
    std::function<void(Engine&, const std::string& mode)> setup_ads;
    // The player closes the full-screen ad on screen; false when none is showing.
    std::function<bool(Engine&)> close_ad;
    // The ad manager's visible state for a snapshot's "ads"; null leaves it out.
    std::function<Json(Engine&)> ads_state;
    // Extra snapshot sections ("gameManager", "loading") from game code.
    std::function<void(Engine&, Json& snapshot)> add_game_state;
};

// The one set of hooks of the process.
Hooks& hooks();

}  // namespace kiln::headless
