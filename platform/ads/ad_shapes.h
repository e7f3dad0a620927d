// The test ad network as it looks over the game: banners as striped strips at
// their places and sizes, a full-screen ad as a panel with a close button,
// each with the "Ad" label (white letters on a dark pill), so that a parent
// (and a child) can always tell an ad from the game.
// Every backend with a screen draws these same rectangles, in logical
// 1280x720 pixels, origin top-left, y down, in the order given, blended over
// the scene; and a press on a full-screen ad goes to the ad, never the game.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "platform/ads/test_network.h"

namespace kiln::ads {

struct AdShape {
    ScreenRect rect;
    std::uint8_t r, g, b, a;
    // Drawn only inside this rectangle (a banner's stripes keep within it).
    bool clipped = false;
    ScreenRect clip{};
    // Not a filled rectangle but the label's letters: kAdLabel in the
    // colour, centred in the rectangle, kLabelHeight of its height.
    bool letters = false;
};

inline constexpr const char* kAdLabel = "Ad";
inline constexpr float kLabelHeight = 0.8f;

// What the network shows now, back to front.
std::vector<AdShape> ad_shapes(const TestAdNetwork& network);
// The same into `out`, whose room is kept from frame to frame.
void ad_shapes(const TestAdNetwork& network, std::vector<AdShape>& out);

// A press at `p` (logical pixels): true when the ad takes it (a full-screen
// ad is up; a press on its close button closes it).
bool ad_takes_press(TestAdNetwork& network, Vec2 p, bool down);

}  // namespace kiln::ads
