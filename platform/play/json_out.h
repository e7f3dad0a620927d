// Number formatting for the trace and the snapshots. Floats are written in
// their shortest round-trip form (0.1f as 0.1, not 0.10000000149), and game
// time is rounded to the microsecond, so identical runs give identical bytes.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace kiln::play {

using Json = nlohmann::ordered_json;

Json num(float v);
Json game_time(double t);
Json vec(Vec3 v);
Json vec(Vec2 v);
Json colour(Color c);

}  // namespace kiln::play
