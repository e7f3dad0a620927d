// xoshiro256** seeded through splitmix64: small, fast and the same everywhere.
#include "engine/random.h"

namespace kiln {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
// k must lie in 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

// splitmix advances the local `seed` at each call, so the four words differ and cannot all be
// zero, a state the generator would never leave.
void Random::reseed(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t Random::next_u64() {
    std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int lo, int hi) {
    if (hi < lo) return lo;
    // Widened first, since hi - lo can overflow an int; the full int range gives a span of 2^32.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Rejection keeps the draw uniform for spans that do not divide 2^64.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t v;
    do v = next_u64();
    while (v >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(v % span));
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, just under 1.
float Random::unit() { return static_cast<float>(next_u64() >> 40) * (1.0f / 16777216.0f); }

float Random::range(float lo, float hi) {
    float f = static_cast<float>(next_u64() >> 40) * (1.0f / 16777215.0f);  // [0, 1]
    return lo + (hi - lo) * f;
}

}  // namespace kiln
