// Scene3 at the engine level, on the real scene file: the plants in every
// order and each answering once, the stone's strict edges for the hammer and
// the bowl, the cracks growing only during every other swing, the machine
// button resting between the stages and the arm frozen after them, and the
// pour's routine ending with the scene. The whole level is played by
// tests/play/scene3_*.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"
#include "game/levels/scene3/s3.h"
#include "game/shell/game_state.h"
#include "platform/data/scene_loader.h"
#include "platform/data/sprite_manifest.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

constexpr double kFrame = 1.0 / 60;

class Scene3Test : public test::LevelFixture {
protected:
    void SetUp() override {
        // Sprite sizes and clip lengths, so that colliders and sounds are those
        // of a run of the game.
        std::string binary = KILN_BINARY, error;
        std::string built = binary.substr(0, binary.find_last_of('/')) + "/assets/sprites/manifest.json";
        ASSERT_TRUE(data::load_sprite_manifest(built, e.sprites(), error)) << error;
        ASSERT_TRUE(data::load_sound_manifest(std::string(KILN_SOURCE_DIR) + "/assets/sounds/manifest.json", e, error))
            << error;
        start_level("Scene3");
        // The start scene is an empty stand-in, so that only Scene3's routines count.
        auto files = data::scene_source(std::string(KILN_SOURCE_DIR) + "/assets/scenes", registry);
        e.set_scene_source([files](Engine& en, const SceneInfo& info, std::string& err) -> Engine::SceneFactory {
            if (info.name == "scene1") return [](Engine&) {};
            return files(en, info, err);
        });
    }

    // Starts the level afresh.
    void restart() {
        ASSERT_TRUE(e.load_scene_now("Scene3")) << e.scene_error();
        e.frame(kFrame);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) e.frame(kFrame);
    }

    s3& level() { return *e.find("Scene3")->get<s3>(); }
    SceneObject& obj(const std::string& name) { return *e.find(name); }
    float alpha(const std::string& name) { return obj(name).sprite()->color.a; }
    bool machine_enabled() { return obj("machine").get<TouchButton>()->enabled(); }
    void step(const char* name) { ASSERT_TRUE(e.send(obj("Scene3"), name)) << name; }

    // The tool, held over the middle of a plant (0.54 above its root) for one frame.
    void touch(const std::string& plant) {
        Vec3 p = obj(plant).position();
        obj("object").set_position({p.x, p.y + 0.54f, -1});
        e.frame(kFrame);
    }
};

struct Plant {
    const char* name;
    const char* marker;
    Vec3 rest;  // where the tool stays while the plant sinks
};
constexpr std::array<Plant, 3> kPlants{{
    {"plant1", "spark1", {2.261217f, -1.39975f, 0}},
    {"plant2", "spark2", {-0.9319205f, -1.43384f, 0}},
    {"plant3", "spark3", {-0.5910162f, -0.1156762f, 0}},
}};

TEST_F(Scene3Test, PlantsAnswerInAnyOrderEachOnce) {
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE("plants " + std::to_string(order[0] + 1) + std::to_string(order[1] + 1) +
                     std::to_string(order[2] + 1));
        restart();
        run(1.1);  // the tool has bounced in and is offered
        SceneObject& tool = obj("object");
        ASSERT_NE(tool.get<dg>(), nullptr);
        for (int k = 0; k < 3; ++k) {
            const Plant& p = kPlants[order[k]];
            touch(p.name);
            EXPECT_EQ(level().objectcounter, k + 2);
            EXPECT_EQ(tool.get<dg>(), nullptr);  // the drag ended with the contact
            EXPECT_FALSE(tool.collider()->enabled);
            EXPECT_EQ(obj(p.name).collider(), nullptr);
            EXPECT_EQ(obj(p.marker).local_position(), (Vec3{100, 100, 100}));
            EXPECT_EQ(obj(p.marker).sprite()->color, kHidden);
            EXPECT_EQ(tool.sprite()->order, 3);
            // The tool rests at the plant's own place until it moves on.
            EXPECT_EQ(tool.local_position(), p.rest);
            run(1.1);
            EXPECT_LT(obj(p.name).position().y, -2.03f);  // sinking
            if (k < 2) {
                // Back at its place and offered again.
                EXPECT_NEAR(tool.position().x, 0.5727654f, 1e-4);
                EXPECT_NEAR(tool.position().y, 1.05354f, 1e-4);
                EXPECT_NE(tool.get<dg>(), nullptr);
                EXPECT_TRUE(tool.collider()->enabled);
            }
        }
        // After the third plant, whichever it was, the tool has left and the hammer comes.
        EXPECT_NEAR(tool.position().x, -10.8f, 1e-4);
        EXPECT_EQ(tool.get<dg>(), nullptr);
        run(1.1);
        EXPECT_NE(obj("item1").get<dg>(), nullptr);
        for (const Plant& p : kPlants) EXPECT_NEAR(obj(p.name).position().y, -3.93f, 1e-4) << p.name;  // sunk
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene3Test, AUsedPlantNoLongerAnswers) {
    run(1.1);
    touch("plant1");
    run(1.1);
    ASSERT_EQ(level().objectcounter, 2);
    // Over the sunken plant and over its old place: nothing happens.
    touch("plant1");
    obj("object").set_position({2.26f, -1.4f, -1});
    e.frame(kFrame);
    EXPECT_EQ(level().objectcounter, 2);
    EXPECT_NE(obj("object").get<dg>(), nullptr);
    // A plant not yet used still answers.
    touch("plant2");
    EXPECT_EQ(level().objectcounter, 3);
}

struct DropCase {
    const char* object;
    float x, y;
    bool accepted;
};

TEST_F(Scene3Test, TheStoneTakesTheHammerAndTheBowlOnlyStrictlyInside) {
    // The stone: -1.63 < x < 2.58, -2.75 < y < 0.08, for both. The hammer is
    // tested exactly on each bound; the bowl hangs on the cart, so its world
    // position passes through the cart's space and is tested just outside.
    std::vector<DropCase> cases;
    for (const char* o : {"item1", "bowl"}) {
        const float out = std::string(o) == "item1" ? 0 : 0.001f;
        const std::vector<DropCase> edges = {
            {o, -1.63f - out, -1, false}, {o, -1.629f, -1, true}, {o, 2.58f + out, -1, false},
            {o, 2.579f, -1, true},        {o, 0.5f, -2.75f - out, false}, {o, 0.5f, -2.749f, true},
            {o, 0.5f, 0.08f + out, false}, {o, 0.5f, 0.079f, true},
        };
        cases.insert(cases.end(), edges.begin(), edges.end());
    }
    for (const DropCase& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        restart();
        bool hammer = std::string(c.object) == "item1";
        obj("Arrow1").sprite()->color = kShown;  // as the grab left it
        drop_at(c.object, c.x, c.y);
        e.frame(kFrame);

        SceneObject& o = obj(c.object);
        EXPECT_EQ(o.get<dg>() == nullptr, c.accepted);
        EXPECT_EQ(o.collider() == nullptr, c.accepted);
        EXPECT_EQ(alpha("Arrow1"), c.accepted ? 0 : 1);
        if (!c.accepted) continue;
        Vec3 place = hammer ? Vec3{-2.177165f, -0.9215099f, 0} : Vec3{-3.937092f, -0.4960716f, 0};
        EXPECT_EQ(o.local_position(), place);
        EXPECT_EQ(o.local_scale(), (Vec3{1, 1, 0}));
        // moveitem or movebowl ran: the hammer swings, the bowl tilts.
        EXPECT_GT(e.tweens().count(o), 0);
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene3Test, CracksGrowOnlyWhileEveryOtherSwingKnocks) {
    step("moveitem");
    int last_counter = 0;
    float at_counter_start = alpha("crack1");
    bool grew_this_swing = false;
    for (int f = 0; f < 60 * 6 && level().counter < 10; ++f) {
        e.frame(kFrame);
        const int c = level().counter;
        if (c != last_counter) {
            if (last_counter % 2 == 1) {
                EXPECT_TRUE(grew_this_swing) << "knocking swing " << last_counter;
            }
            last_counter = c;
            at_counter_start = alpha("crack1");
            grew_this_swing = false;
            // A knock sounds as each knocking swing begins and is cut at the next swing end.
            if (alpha("crack1") <= 1) {
                EXPECT_EQ(e.is_playing(obj("hammersound")), c % 2 == 1) << "swing " << c;
            }
            continue;
        }
        if (c == 0) continue;
        if (c % 2 == 0) {
            EXPECT_EQ(alpha("crack1"), at_counter_start) << "quiet swing " << c;
        }
        grew_this_swing = grew_this_swing || alpha("crack1") > at_counter_start;
        EXPECT_EQ(alpha("crack2"), alpha("crack1"));
    }
    // Five knocking swings of six 0.04 steps each: complete in the fifth, at
    // the ninth swing end; the hammer stops there and goes down.
    EXPECT_EQ(level().counter, 9);
    EXPECT_GT(alpha("crack1"), 1);
    EXPECT_FALSE(e.is_playing(obj("hammersound")));
    EXPECT_EQ(obj("item1").local_rotation(), (Vec3{0, 0, 0}));
    run(1.05);
    EXPECT_NEAR(obj("item1").position().y, -7, 1e-4);
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene3Test, TheMachineButtonRestsBetweenStagesAndTheArmFreezesAfter) {
    EXPECT_FALSE(machine_enabled());
    EXPECT_EQ(alpha("Arrow2"), 0);
    step("machinein");
    run(1.05);
    ASSERT_TRUE(machine_enabled());
    EXPECT_EQ(alpha("Arrow2"), 1);

    // The first press: the button rests for the whole first stage (67 steps).
    step("machinebtn");
    EXPECT_FALSE(machine_enabled());
    EXPECT_EQ(alpha("Arrow2"), 0);
    run(3.3);
    EXPECT_FALSE(machine_enabled());
    EXPECT_GE(alpha("stone"), 0);
    run(0.1);
    EXPECT_LT(alpha("stone"), 0);
    EXPECT_TRUE(machine_enabled());
    EXPECT_EQ(obj("rop").local_position(), (Vec3{-0.9400001f, 4.09f, 0}));
    EXPECT_EQ(obj("zigzag").local_position(), (Vec3{1.47f, -1.85f, 0}));
    EXPECT_EQ(level().machinecounter, 1);

    // The second press: the button never comes back; the press stays still.
    step("machinebtn");
    EXPECT_FALSE(machine_enabled());
    run(4.6);
    EXPECT_LT(alpha("stone1"), 0);
    run(1.1);
    EXPECT_NEAR(obj("zigzag").position().x, -10.26f, 1e-4);
    const Vec3 zigzag_gone = obj("zigzag").position();
    for (int k = 0; k < 4; ++k) {
        run(1);
        EXPECT_FALSE(machine_enabled());
        EXPECT_EQ(obj("rop").local_position(), (Vec3{-0.9400001f, 4.09f, 0}));
        EXPECT_EQ(obj("zigzag").position(), zigzag_gone);  // the zigzag motion ended
    }
    EXPECT_EQ(level().machinecounter, 2);
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene3Test, ThePourRunsOnUntilTheSceneIsLeft) {
    const std::size_t before = e.routine_count();
    step("dropwater");
    run(3.05);  // endwater has run: the bowl tilts back, the water stops
    EXPECT_FALSE(e.particles_playing(obj("waterpar")));
    EXPECT_FALSE(e.is_playing(obj("watersound")));
    EXPECT_EQ(obj("water").local_scale().x, 0);
    const float wet = alpha("stone3");
    run(1);
    EXPECT_GT(alpha("stone3"), wet);  // still running, unseen
    EXPECT_GT(e.routine_count(), before);

    step("homebuton");
    run(kFrame);
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_EQ(e.routine_count(), 0u);
    EXPECT_TRUE(LoadingSlots::SceneName.empty());
}

TEST_F(Scene3Test, NextStoresScene4AndAsksForTheLoadingScreen) {
    step("next");
    EXPECT_TRUE(e.load_pending());
    EXPECT_EQ(LoadingSlots::SceneName, "Scene4");
    EXPECT_FALSE(LoadingSlots::loading_bool);
}

}  // namespace
}  // namespace kiln::game
