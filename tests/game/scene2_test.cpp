// Scene2 at the engine level, on the real scene file: the drop zones' strict
// edges, one set of drag rules however often the game registers its
// behaviours, and the home step's log line written after the load was asked
// for. The whole level is played by tests/play/scene2_*.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/levels/scene2/s2.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

class Scene2Test : public test::LevelFixture {
protected:
    void SetUp() override { start_level("Scene2"); }

    s2& level() { return *e.find("Scene2")->get<s2>(); }
};

struct DropCase {
    const char* object;
    float x, y;
    bool accepted;
};

TEST_F(Scene2Test, DropZonesAcceptOnlyStrictlyInside) {
    const DropCase cases[] = {
        // The pile: -7.91 < x < -3.62, -3.17 < y < -1.11.
        {"obj", -3.62f, -2.2f, false}, {"obj", -3.621f, -2.2f, true}, {"obj", -7.91f, -2.2f, false},
        {"obj", -7.909f, -2.2f, true}, {"obj", -5.6f, -1.11f, false}, {"obj", -5.6f, -1.111f, true},
        {"obj", -5.6f, -3.17f, false}, {"obj", -5.6f, -3.169f, true},
        // The truck's bed: 2.34 < x < 6.01, -1.49 < y < 1.18.
        {"bowl", 2.34f, 0, false}, {"bowl", 2.341f, 0, true}, {"bowl", 6.01f, 0, false}, {"bowl", 6.009f, 0, true},
        {"bowl", 4, -1.49f, false}, {"bowl", 4, -1.489f, true}, {"bowl", 4, 1.18f, false}, {"bowl", 4, 1.179f, true},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        ASSERT_TRUE(e.load_scene_now("Scene2"));
        e.frame(1.0f / 60);
        bool scoop = std::string(c.object) == "obj";
        drop_at(c.object, c.x, c.y);

        SceneObject& o = *e.find(c.object);
        EXPECT_EQ(o.get<dg>() == nullptr, c.accepted);
        EXPECT_EQ(o.collider() == nullptr, c.accepted);
        if (!c.accepted) continue;
        Vec3 place = scoop ? Vec3{-4.02646f, -2.432582f, 0} : Vec3{2.026952f, 1.222963f, 0};
        Vec3 scale = scoop ? Vec3{1, 1, 0} : Vec3{0.9f, 0.9f, 0};
        EXPECT_EQ(o.local_position(), place);
        EXPECT_EQ(o.local_scale(), scale);
        if (scoop) {
            EXPECT_FLOAT_EQ(level().yvalue, 0.9f);  // moveitem ran
            EXPECT_EQ(e.find("objfront")->sprite()->color, kShown);
        } else {
            EXPECT_TRUE(e.find("next")->active_self());  // movebowl ran, and endscene with it
        }
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene2Test, RegisteringTheGameAgainKeepsOneSetOfRules) {
    BehaviourRegistry again;
    register_behaviours(again);
    again.add<s2>();
    const DragRules* rules = level_drag_rules(e, 1);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules, &level().drag_rules());
    EXPECT_EQ(drag_rules(1), nullptr);  // nothing registered process-wide
    EXPECT_EQ(rules->grab.size(), 2u);
    EXPECT_EQ(rules->drop.size(), 2u);
    EXPECT_EQ(rules->release.size(), 2u);

    drop_at("obj", -5.6f, -2.2f);
    EXPECT_FLOAT_EQ(level().yvalue, 0.9f);  // one scoop, not two
}

TEST_F(Scene2Test, HomeWritesItsLineAfterAskingForTheStartScene) {
    bool pending_when_logged = false;
    e.log().add_sink([&](const LogLine& l) {
        if (l.msg == "load scene1") pending_when_logged = e.load_pending();
    });
    ASSERT_TRUE(e.send(*e.find("Scene2"), "homebuton"));
    EXPECT_TRUE(pending_when_logged);
    EXPECT_EQ(lines.back().msg, "load scene1");
    EXPECT_EQ(lines.back().level, LogLevel::Info);
    EXPECT_TRUE(LoadingSlots::SceneName.empty());
}

TEST_F(Scene2Test, NextStoresScene3AndAsksForTheLoadingScreen) {
    ASSERT_TRUE(e.send(*e.find("Scene2"), "next"));
    EXPECT_TRUE(e.load_pending());
    EXPECT_EQ(LoadingSlots::SceneName, "Scene3");
    EXPECT_FALSE(LoadingSlots::loading_bool);
}

}  // namespace
}  // namespace kiln::game
