#include "platform/play/json_out.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/charconv.h"

namespace kiln::play {

Json num(float v) {
    if (!std::isfinite(v)) return nullptr;  // JSON has no NaN or infinity
    // The float's shortest decimal, read back as the double nearest to it.
    char buf[32];
    auto [end, ec] = float_to_chars(buf, buf + sizeof buf - 1, v);
    if (ec != std::errc()) return static_cast<double>(v);
    *end = '\0';
    double d = std::strtod(buf, nullptr);
    if (d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<long long>(d);
    return d;
}

Json game_time(double t) {
    double r = std::round(t * 1e6) / 1e6;
    if (r == std::floor(r) && std::fabs(r) < 9.0e15) return static_cast<long long>(r);
    return r;
}

Json vec(Vec3 v) { return Json::array({num(v.x), num(v.y), num(v.z)}); }
Json vec(Vec2 v) { return Json::array({num(v.x), num(v.y)}); }
Json colour(Color c) { return Json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

}  // namespace kiln::play
