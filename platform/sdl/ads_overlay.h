// The test ad network drawn over the game: banners as strips at their places
// and sizes, a full-screen ad as a panel with a close button that the player
// presses. The close button is there from the ad's first frame, and every ad
// carries an "Ad" label (in the font `font_file`). While a full-screen ad is
// up it takes every press. Drawing only reads the network; the run brings it
// up to game time after every frame.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/test_network.h"
#include "platform/sdl/overlay.h"

namespace kiln::sdl {

std::unique_ptr<Overlay> make_ads_overlay(ads::TestAdNetwork& network, const std::string& font_file);

}  // namespace kiln::sdl
