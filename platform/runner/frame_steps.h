// How a backend with a screen turns the real time between two display frames
// into engine steps, so that game time follows real time whatever the
// display's rate:
//
// - following the display (no fixed step): one step per display frame, as
//   long as the frame lasted; a frame longer than kMaxStep is cut into equal
//   steps of at most kMaxStep, so a slow frame never hands the game a step
//   longer than two 60-a-second updates;
// - a fixed step (--fps N, ?fps=N): steps of 1/N as real time accumulates,
//   several in one display frame or one spanning several.
//
// Either way a frame's real time counts for at most kMaxFrame (or one fixed
// step, if that is longer): after a stall (a debugger, a tab in the
// background, a machine asleep) the game goes on where it stopped instead of
// racing through the time it missed.
#pragma once

namespace kiln::runner {

class FrameSteps {
public:
    static constexpr double kMaxStep = 1.0 / 30;
    static constexpr double kMaxFrame = 0.25;

    // fps 0 follows the display; fps N steps 1/N game seconds at a time.
    explicit FrameSteps(int fps = 0);

    struct Steps {
        int count = 0;
        double dt = 0;
    };
    // The steps to run for a display frame that lasted `real_seconds`. With
    // a fixed step the first frame runs one step at once.
    Steps advance(double real_seconds);

    bool fixed() const { return step_ > 0; }

private:
    double step_ = 0;     // the fixed step, or 0
    double pending_ = 0;  // real time not yet stepped (fixed step only)
};

}  // namespace kiln::runner
