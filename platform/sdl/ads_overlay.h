// The test ad network drawn over the game: banners as strips at their places
// and sizes, a full-screen ad as a panel with a close button that the player
// presses. While a full-screen ad is up it takes every press.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "platform/data/options.h"
#include "platform/sdl/overlay.h"

namespace kiln::sdl {

// Null when the run has no test ad network.
std::unique_ptr<Overlay> make_ads_overlay(Engine& engine, const Options& options);

}  // namespace kiln::sdl
