// Scene6 at the engine level, on the real scene file: the three drop zones'
// strict edges and what each accepted drop leaves behind, the placed piece's
// landing from the fixed height back to wherever it stood, and the drill's
// stop 3 s after it starts at any frame rate. The whole level is played by
// tests/play/scene6_*.sh.
#include <gtest/gtest.h>

#include <string>

#include "game/levels/scene6/s6.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

class Scene6Test : public test::LevelFixture {
protected:
    void SetUp() override { start_level("Scene6"); }

    bool shown(const char* name) { return e.find(name)->sprite()->color == kShown; }
    void run_for(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    }
};

struct DropCase {
    const char* object;
    float x, y;
    bool accepted;
};

// The edges as the rules compute them, in single precision: a box of 0.5
// around the piece in the holder and around the delivery spot, and the
// drilling rectangle.
constexpr float kHx = -1.763218f, kHy = -1.540445f;  // "hint1"
constexpr float kCx = 3.755131f, kCy = -0.7365915f;  // "hintclone1"
constexpr float kNudge = 0.001f;

TEST_F(Scene6Test, DropZonesAcceptOnlyStrictlyInside) {
    const DropCase cases[] = {
        {"item1", kHx - 0.5f, kHy, false}, {"item1", kHx - 0.5f + kNudge, kHy, true},
        {"item1", kHx + 0.5f, kHy, false}, {"item1", kHx + 0.5f - kNudge, kHy, true},
        {"item1", kHx, kHy - 0.5f, false}, {"item1", kHx, kHy - 0.5f + kNudge, true},
        {"item1", kHx, kHy + 0.5f, false}, {"item1", kHx, kHy + 0.5f - kNudge, true},
        {"hint1", kCx - 0.5f, kCy, false}, {"hint1", kCx - 0.5f + kNudge, kCy, true},
        {"hint1", kCx + 0.5f, kCy, false}, {"hint1", kCx + 0.5f - kNudge, kCy, true},
        {"hint1", kCx, kCy - 0.5f, false}, {"hint1", kCx, kCy - 0.5f + kNudge, true},
        {"hint1", kCx, kCy + 0.5f, false}, {"hint1", kCx, kCy + 0.5f - kNudge, true},
        // The piece in the holder: -2.56 < x < -0.99, -2.51 < y < -0.62.
        {"obj", -2.56f, -1.5f, false}, {"obj", -2.559f, -1.5f, true},
        {"obj", -0.99f, -1.5f, false}, {"obj", -0.991f, -1.5f, true},
        {"obj", -1.8f, -2.51f, false}, {"obj", -1.8f, -2.509f, true},
        {"obj", -1.8f, -0.62f, false}, {"obj", -1.8f, -0.621f, true},
    };
    for (const DropCase& c : cases) {
        const std::string name = c.object;
        SCOPED_TRACE(name + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        ASSERT_TRUE(e.load_scene_now("Scene6"));
        e.frame(1.0 / 60);
        steps.steps.clear();
        drop_at(name, c.x, c.y);

        SceneObject& o = *e.find(name);
        EXPECT_EQ(o.get<dg>() == nullptr, c.accepted);
        EXPECT_EQ(o.collider() == nullptr, c.accepted);
        const char* step = name == "item1" ? "backscene" : name == "hint1" ? "clonegone" : "drill";
        EXPECT_EQ(steps.count(step), c.accepted ? 1 : 0);
        if (!c.accepted) continue;
        if (name == "item1") {
            EXPECT_FALSE(shown("item1"));
            EXPECT_TRUE(shown("hint1"));
            EXPECT_TRUE(shown("hintfront"));
        } else if (name == "hint1") {
            EXPECT_FALSE(shown("hint1"));
            EXPECT_FALSE(shown("hintfront"));
            EXPECT_TRUE(shown("hintclone1"));
        } else {
            EXPECT_EQ(o.sprite()->order, 7);
            EXPECT_EQ(o.local_position(), (Vec3{-1.786718f, -1.837685f, 0}));
            EXPECT_TRUE(e.is_playing(*e.find("drillsound")));
        }
    }
    EXPECT_EQ(errors(), 0);
}

// Wherever the piece stood, it appears at local y -0.09 and bounces back
// to that height. The delivered copy jumps the same way (it is moved on by
// `clonegone` as its bounce ends).
TEST_F(Scene6Test, PlacedPieceLandsFromTheFixedHeightBackToWhereItStood) {
    for (float stood : {kHy, -1.3f, 0.4f}) {
        SCOPED_TRACE(stood);
        ASSERT_TRUE(e.load_scene_now("Scene6"));
        e.frame(1.0 / 60);
        SceneObject& piece = *e.find("hint1");
        piece.set_local_position({kHx, stood, 0});
        drop_at("item1", kHx, stood);
        EXPECT_EQ(piece.local_position(), (Vec3{kHx, -0.09f, 0}));
        run_for(0.05);
        EXPECT_FLOAT_EQ(piece.local_position().y, -0.09f);  // the bounce waits 0.1 s
        run_for(1.1);
        EXPECT_NEAR(piece.local_position().y, stood, 1e-5f);
    }
    ASSERT_TRUE(e.load_scene_now("Scene6"));
    e.frame(1.0 / 60);
    drop_at("hint1", kCx, kCy);
    EXPECT_EQ(e.find("hintclone1")->local_position(), (Vec3{kCx, -0.09f, 0}));
}

class Scene6DrillTest : public test::LevelFixture, public ::testing::WithParamInterface<int> {};

// The drill shakes from `drill` until `stopdril`, 3 s of game time later at
// any frame rate, and is upright when it rises.
TEST_P(Scene6DrillTest, StopsThreeSecondsAfterDrillingUpright) {
    const double dt = 1.0 / GetParam();
    start_level("Scene6", dt);
    SceneObject& drill = *e.find("obj");
    drop_at("obj", -1.8f, -1.5f);
    ASSERT_EQ(steps.count("drill"), 1);
    const double started = steps.steps.back().t;

    bool shook = false;
    while (steps.count("stopdril") == 0 && e.time() < started + 4) {
        e.frame(dt);
        if (steps.count("stopdril") == 0) shook = shook || drill.local_rotation().z != 0;
    }
    ASSERT_EQ(steps.count("stopdril"), 1);
    const double stopped = steps.steps.back().t;
    EXPECT_NEAR(stopped - started, 3.0, 1e-9);
    EXPECT_TRUE(shook);
    EXPECT_EQ(drill.local_rotation(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(e.is_playing(*e.find("drillsound")));
    EXPECT_EQ(errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Scene6DrillTest, ::testing::Values(30, 60, 120));

}  // namespace
}  // namespace kiln::game
