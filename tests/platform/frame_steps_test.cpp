// How the window and the page turn display frames into engine steps: game
// time follows real time at the display's rate or at a fixed step, slow
// frames are cut into short steps, and a stall is dropped, not raced through.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runner/frame_steps.h"

namespace kiln::runner {
namespace {

struct Played {
    double game = 0;
    long long steps = 0;
    double longest = 0;
};

// Plays `frames` display frames of `frame` real seconds each.
Played play(FrameSteps& s, double frame, int frames) {
    Played p;
    for (int i = 0; i < frames; ++i) {
        FrameSteps::Steps d = s.advance(frame);
        p.game += d.count * d.dt;
        p.steps += d.count;
        if (d.count > 0) p.longest = std::max(p.longest, d.dt);
    }
    return p;
}

TEST(FrameSteps, FollowingTheDisplayOneStepAFrameOfItsLength) {
    for (int hz : {30, 60, 90, 120, 144}) {
        SCOPED_TRACE(hz);
        FrameSteps s;
        Played p = play(s, 1.0 / hz, hz * 2);
        EXPECT_EQ(p.steps, hz * 2);
        EXPECT_NEAR(p.game, 2.0, 1e-9);
    }
}

TEST(FrameSteps, ASlowFrameIsCutAndAStallIsDropped) {
    struct Case {
        double frame;
        int count;
        double dt;
    };
    for (Case c : {Case{0.1, 3, 0.1 / 3}, Case{1.0 / 30, 1, 1.0 / 30}, Case{0.04, 2, 0.02},
                   Case{10, 8, FrameSteps::kMaxFrame / 8}, Case{0, 1, 0}, Case{-1, 1, 0},
                   Case{std::numeric_limits<double>::quiet_NaN(), 1, 0}}) {
        SCOPED_TRACE(c.frame);
        FrameSteps s;
        FrameSteps::Steps d = s.advance(c.frame);
        EXPECT_EQ(d.count, c.count);
        EXPECT_NEAR(d.dt, c.dt, 1e-12);
        EXPECT_LE(d.dt, FrameSteps::kMaxStep + 1e-12);
    }
}

// A fixed step keeps game time to real time whatever the display's rate:
// several steps to a frame, or one step across several frames.
TEST(FrameSteps, AFixedStepFollowsRealTimeAtAnyDisplayRate) {
    for (int fps : {1, 30, 60, 144, 1000}) {
        for (int hz : {30, 60, 144}) {
            SCOPED_TRACE(testing::Message() << fps << " steps a second on a " << hz << " Hz display");
            FrameSteps s(fps);
            EXPECT_EQ(s.advance(0).count, 1) << "the first frame steps at once";
            Played p = play(s, 1.0 / hz, hz * 4);
            EXPECT_NEAR(p.game, 4.0, 1.0 / fps + 1e-9);
            EXPECT_DOUBLE_EQ(p.longest, 1.0 / fps);
        }
    }
}

TEST(FrameSteps, AFixedStepDropsAStallButNotItsOwnLength) {
    FrameSteps sixty(60);
    sixty.advance(0);
    Played p = play(sixty, 10, 1);
    EXPECT_LE(p.game, FrameSteps::kMaxFrame + 1.0 / 60);
    EXPECT_GE(p.game, FrameSteps::kMaxFrame - 1.0 / 60);

    FrameSteps one(1);  // a step longer than the stall limit still comes once its time is up
    one.advance(0);
    EXPECT_EQ(play(one, 0.5, 1).steps, 0);
    EXPECT_EQ(play(one, 0.5, 1).steps, 1);
    EXPECT_EQ(play(one, 30, 1).steps, 1);
}

}  // namespace
}  // namespace kiln::runner
