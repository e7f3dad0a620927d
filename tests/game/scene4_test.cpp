// Scene4 at the engine level, on the real scene file: the heap's strict edges
// and its once-per-load latch, the shaping's tick count and its zone latch
// under a resting, a moving and a sideways-moving finger, and the level's way
// out. The whole level is played by tests/play/scene4_*.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"
#include "game/levels/scene4/s4.h"
#include "game/shell/game_state.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

constexpr float kDt = 1.0f / 60;

class Scene4Test : public test::LevelFixture {
protected:
    void SetUp() override {
        prepare();
        start();
    }

    void start() { load_level("Scene4", kDt); }

    s4& level() { return *e.find("Scene4")->get<s4>(); }
    float alpha(const char* name) { return e.find(name)->sprite()->color.a; }
    // A stage's alpha as the shaping's count has it (its sprite shows the
    // share of the count done).
    float counted(int stage) { return level().shaping.alphas[static_cast<std::size_t>(stage)]; }
    bool plate_enabled() { return e.find("plate")->get<TouchButton>()->enabled(); }

    // The handle's drops read the latch of its own drag controller.
    void drop_at(const std::string& name, float x, float y) {
        LevelFixture::drop_at(name, x, y, Controller::Existing);
    }

    // The first press of the wheel: the handle gets its drag controller, which
    // begins on the next frame.
    void start_shaping() {
        ASSERT_TRUE(e.send(*e.find("Scene4"), "platebtn"));
        e.frame(kDt);
        ASSERT_NE(e.find("colorbox")->get<dg>(), nullptr);
    }

    // The finger (the mouse) at a world point.
    void finger(Vec3 w, bool down) {
        auto& in = e.input_mut();
        in.touches.clear();
        in.mouse = e.world_to_screen(w);
        in.mouse_went_down = down && !in.mouse_held;
        in.mouse_went_up = !down && in.mouse_held;
        in.mouse_held = down;
        e.frame(kDt);
        in.mouse_went_down = in.mouse_went_up = false;
    }
};

struct HeapCase {
    float x, y;
    bool full;  // a1 already set: the scoop carries a load
    bool taken;
};

TEST_F(Scene4Test, HeapTakesAnEmptyScoopStrictlyInsideItsBox) {
    const HeapCase cases[] = {
        // -3.7 < x < 0.93 and -3.05 < y < -1.03, on the world position.
        {0.93f, -2, false, false},  {0.929f, -2, false, true},  {-3.7f, -2, false, false},
        {-3.699f, -2, false, true}, {-1.4f, -1.03f, false, false}, {-1.4f, -1.031f, false, true},
        {-1.4f, -3.05f, false, false}, {-1.4f, -3.049f, false, true},
        // A full scoop is not taken, even in the middle of the heap.
        {-1.4f, -2, true, false},
    };
    for (const HeapCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (c.full ? " full" : " empty"));
        start();
        GameManager::Instance().a1 = c.full;
        drop_at("obj", c.x, c.y);

        SceneObject& obj = *e.find("obj");
        EXPECT_EQ(obj.get<dg>() == nullptr, c.taken);
        ASSERT_NE(obj.collider(), nullptr) << "the heap disables the collider, it never destroys it";
        EXPECT_EQ(obj.collider()->enabled, !c.taken);
        EXPECT_EQ(GameManager::Instance().a1, c.full || c.taken);
        if (!c.taken) {
            EXPECT_FLOAT_EQ(level().xvalue1, 1);
            continue;
        }
        EXPECT_EQ(obj.local_position(), (Vec3{-0.892023f, -1.11091f, 0}));
        EXPECT_EQ(obj.local_scale(), (Vec3{1, 1, 0}));
        EXPECT_NEAR(e.find("objfront")->local_rotation().z, 360 - 54.75f, 1e-3f);
        EXPECT_EQ(e.find("objfront")->sprite()->color, kShown);
        EXPECT_EQ(e.find("Arrow1")->sprite()->color, kHidden);
        EXPECT_FLOAT_EQ(level().xvalue1, 0.9f);  // movebowl ran
        EXPECT_FLOAT_EQ(level().yvalue1, 0.9f);
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene4Test, ShapingFromTheFullLumpEndsOnThe513thTick) {
    start_shaping();
    ASSERT_EQ(alpha("firstani"), 1);
    for (const char* s : {"secondani", "thirdani", "fourthani", "fifthani", "sixthani"}) ASSERT_EQ(alpha(s), 0);
    SceneObject& box = *e.find("colorbox");
    dg& d = *box.get<dg>();
    for (int tick = 1; tick <= 513; ++tick) {
        ASSERT_FALSE(box.destroyed) << "done early, at tick " << tick;
        d.flag2 = 0;  // the handle moved since the last tick
        drop_at("colorbox", 5.08f, 0.5f);
        EXPECT_EQ(d.flag2, 1);
    }
    EXPECT_TRUE(box.destroyed);
    EXPECT_TRUE(plate_enabled()) << "platebtntrue ran";
    EXPECT_EQ(e.find("Arrow3")->sprite()->color, kShown);
    EXPECT_EQ(e.find("Arrow4")->sprite()->color, kHidden);
    EXPECT_LE(static_cast<double>(counted(4)), 0.1);
    EXPECT_GT(counted(5), 1) << "alphas are never clamped";
    EXPECT_EQ(level().shaping.done, 513);
    EXPECT_EQ(level().shaping.total, 513);
    // Only now does the finished pot stand alone.
    for (const char* s : {"firstani", "secondani", "thirdani", "fourthani", "fifthani"}) EXPECT_EQ(alpha(s), 0) << s;
    EXPECT_EQ(alpha("sixthani"), 1);
    e.frame(kDt);
    EXPECT_EQ(e.find("colorbox"), nullptr);
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene4Test, OneTickNeedsAClearLatchAndFadesOneStageIntoTheNext) {
    // The latch set means the handle has not moved since the last tick.
    start_shaping();
    dg& d = *e.find("colorbox")->get<dg>();
    d.flag2 = 1;
    drop_at("colorbox", 5.08f, 0.5f);
    EXPECT_EQ(level().shaping.done, 0);
    EXPECT_EQ(alpha("firstani"), 1);
    EXPECT_EQ(alpha("secondani"), 0);
    // One tick: the first stage fades by 0.015, the second comes in by 0.02;
    // the third waits until the first is at most half visible.
    d.flag2 = 0;
    drop_at("colorbox", 5.08f, 0.5f);
    EXPECT_EQ(counted(0), 1 - 0.015f);
    EXPECT_EQ(counted(1), 0.02f);
    EXPECT_EQ(counted(2), 0);
    // The pictures: one 513th of the way, the lump a little less there and
    // the tower coming in over it.
    EXPECT_FLOAT_EQ(alpha("firstani"), 1 - 5.0f / 513);
    EXPECT_FLOAT_EQ(alpha("secondani"), 15.0f / 513);
    EXPECT_EQ(alpha("thirdani"), 0);
}

TEST_F(Scene4Test, RestingHandleDoesNothingAndSidewaysMovementShapes) {
    start_shaping();
    SceneObject& box = *e.find("colorbox");
    EXPECT_EQ(e.find("Arrow4")->sprite()->color, kShown);
    finger({5.08f, 0.8f, 0}, true);  // the grab frame follows too: one tick
    EXPECT_EQ(e.find("Arrow4")->sprite()->color, kHidden);
    const float after_grab = counted(0);
    EXPECT_EQ(after_grab, 1 - 0.015f);
    for (int i = 0; i < 30; ++i) finger({5.08f, 0.8f, 0}, true);
    EXPECT_EQ(counted(0), after_grab) << "a resting finger shapes nothing";
    EXPECT_EQ(level().shaping.done, 1);

    // The finger moves only sideways; the handle cannot, yet it shapes on
    // every second frame.
    for (int i = 1; i <= 20; ++i) {
        finger({5.08f + 0.05f * static_cast<float>(i), 0.8f, 0}, true);
        EXPECT_FLOAT_EQ(box.position().x, 5.08f);
        EXPECT_FLOAT_EQ(box.position().y, 0.8f);
    }
    float expected = after_grab;
    for (int i = 0; i < 10; ++i) expected -= 0.015f;
    EXPECT_EQ(counted(0), expected);
    EXPECT_EQ(level().shaping.done, 11);

    finger({6.5f, 0.8f, 0}, false);
    EXPECT_EQ(e.find("Arrow4")->sprite()->color, kShown) << "released: the arrow marks the handle again";
    EXPECT_EQ(box.local_position(), (Vec3{5.08f, 0.8f, 0}));
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene4Test, NextStoresScene5AndAsksForTheLoadingScreen) {
    LoadingSlots::SceneName.clear();
    ASSERT_TRUE(e.send(*e.find("Scene4"), "next"));
    EXPECT_TRUE(e.load_pending());
    EXPECT_EQ(LoadingSlots::SceneName, "Scene5");
    EXPECT_FALSE(LoadingSlots::loading_bool);
    e.frame(kDt);
    EXPECT_EQ(e.scene().name, "loading");
}

TEST_F(Scene4Test, HomeGoesStraightToTheStartScene) {
    LoadingSlots::SceneName.clear();
    ASSERT_TRUE(e.send(*e.find("Scene4"), "homebuton"));
    e.frame(kDt);
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_TRUE(LoadingSlots::SceneName.empty());
}

}  // namespace
}  // namespace kiln::game
