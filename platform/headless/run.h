// `kiln --headless`: the game at a fixed step with no window and no sound
// device, driven by the input script, writing the trace and the dump.
#pragma once

#include "platform/data/options.h"
#include "platform/game_description.h"

namespace kiln::headless {

// Sets up the engine from the options and the game, plays the script, writes
// the trace and the dump, and returns the exit code (play::kExit*).
int run_headless(const Options& options, const char* argv0, const GameDescription& game);

}  // namespace kiln::headless
