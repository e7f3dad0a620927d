/*
 * Turns the length of a display frame into a count of equal engine steps, carrying leftover time
 * over when the step is fixed.
 */
#include "platform/runner/frame_steps.h"

#include <algorithm>
#include <cmath>

namespace kiln::runner {

FrameSteps::FrameSteps(int fps) : step_(fps > 0 ? 1.0 / fps : 0), pending_(step_) {}

FrameSteps::Steps FrameSteps::advance(double real_seconds) {
    // A clock that went backwards or stood still gives no time.
    double real = std::isfinite(real_seconds) ? std::max(0.0, real_seconds) : 0;
    if (!fixed()) {
        real = std::min(real, kMaxFrame);
        // A 0.05 s frame gives ceil(1.5) = 2 steps of 0.025 s; the 1e-9 keeps rounding from adding
        // a step.
        int n = std::max(1, static_cast<int>(std::ceil(real / kMaxStep - 1e-9)));
        return {n, real / n};
    }
    pending_ += std::min(real, std::max(kMaxFrame, step_));
    int n = static_cast<int>(std::floor(pending_ / step_ + 1e-9));
    pending_ = std::max(0.0, pending_ - n * step_);
    return {n, step_};
}

}  // namespace kiln::runner
