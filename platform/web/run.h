// `kiln` in a web page: the same engine set-up and frame order as the window,
// with the page's input (mouse, touch, Escape as the back key), Web Audio,
// WebGL drawing and a store kept in the browser. The page's address gives
// the options (page.html turns ?scene=Scene2&fps=60 into --scene Scene2
// --fps 60); with --fps the game steps that fixed time each frame, and with
// --seconds it stops at that game time and holds the picture, so a test can
// compare a given moment with the window's.
#pragma once

#include "platform/data/options.h"
#include "platform/game_description.h"

namespace kiln::web {

// Starts the game and hands the frames to the browser; returns at once.
// Non-zero when the game could not start (the reason is logged).
int run(const Options& options, const GameDescription& game);

}  // namespace kiln::web
