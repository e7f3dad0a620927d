// The seedable random source. The mapping from raw bits to ranges is our own,
// so the same seed gives the same numbers with every standard library.
#pragma once

#include <cstdint>

namespace kiln {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next_u64();
    // A whole number in [lo, hi], both included.
    int range(int lo, int hi);
    // A float in [lo, hi].
    float range(float lo, float hi);
    // A float in [0, 1).
    float unit();

private:
    std::uint64_t s_[4]{};
};

}  // namespace kiln
