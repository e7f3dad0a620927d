// Scene5 at the engine level, on the real scene file: the strict edges of the
// part's box around its outline and of the bin's mouth, the fixed voice of
// each part, and the knock's count carried across series. The whole level is
// played by tests/play/scene5_*.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/effects/motion.h"
#include "game/interaction/drag.h"
#include "game/levels/scene5/s5.h"
#include "game/shell/game_state.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

class Sounds : public TraceSink {
public:
    std::vector<std::string> seen;
    void sound(const SceneObject& o, std::string_view op) override { seen.push_back(o.name() + ":" + std::string(op)); }
};

class Scene5Test : public test::LevelFixture {
protected:
    Sounds sounds;

    void SetUp() override {
        prepare({.trace = &sounds});
        start();
    }

    void start() {
        load_level("Scene5", 1.0f / 60);
        // The line in place, as the slide leaves it.
        e.find("maineparent")->set_position({0, 0, 0});
    }

    s5& level() { return *e.find("Scene5")->get<s5>(); }
};

struct DropCase {
    const char* object;
    float x, y;
    bool accepted;
};

TEST_F(Scene5Test, DropZonesAcceptOnlyStrictlyInside) {
    // The outline "hint1" stands at (1.555449, -0.9452739): 2 either side, 0.5 above and below.
    const float hx = 1.555449f, hy = -0.9452739f;
    const DropCase cases[] = {
        {"item1", hx + 1.999f, hy, true},   {"item1", hx + 2.001f, hy, false},
        {"item1", hx - 1.999f, hy, true},   {"item1", hx - 2.001f, hy, false},
        {"item1", hx, hy + 0.499f, true},   {"item1", hx, hy + 0.501f, false},
        {"item1", hx, hy - 0.499f, true},   {"item1", hx, hy - 0.501f, false},
        {"item1", hx + 1.9f, hy + 0.6f, false},  // wide, but never tall
        // The bin's mouth: -5 < x < -3.21, 0.48 < y < 1.99.
        {"item4", -4.999f, 1.2f, true},     {"item4", -5, 1.2f, false},
        {"item4", -3.211f, 1.2f, true},     {"item4", -3.21f, 1.2f, false},
        {"item4", -4, 0.481f, true},        {"item4", -4, 0.48f, false},
        {"item4", -4, 1.989f, true},        {"item4", -4, 1.99f, false},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        start();
        const bool part = std::string(c.object) == "item1";
        drop_at(c.object, c.x, c.y);

        SceneObject& o = *e.find(c.object);
        EXPECT_EQ(o.get<dg>() == nullptr, c.accepted);
        EXPECT_EQ(o.collider() == nullptr, c.accepted);
        if (!c.accepted) continue;
        if (part) {
            // Hidden, the product shown at the top of its drop, the hammer asked for.
            EXPECT_EQ(o.sprite()->color, kHidden);
            EXPECT_EQ(e.find("hint1")->sprite()->color, kShown);
            EXPECT_EQ(e.find("hint1")->local_position(), (Vec3{hx, -0.09f, 0}));
        } else {
            EXPECT_EQ(o.local_position(), (Vec3{-3.987611f, 1.285917f, 0}));
            EXPECT_TRUE(o.has<LoopRotate>());  // garbageout ran with its name
        }
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene5Test, EachPartPlaysItsOwnVoiceLine) {
    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        start();
        // The product carries the name of pass j, as the renames leave it.
        if (j > 1) e.find("hint1")->set_name("hint" + std::to_string(j));
        for (int round = 0; round < 2; ++round) {
            sounds.seen.clear();
            const std::string part = "item" + std::to_string(j);
            drop_at(part, 1.555449f, -0.9452739f);
            EXPECT_EQ(sounds.seen, (std::vector<std::string>{"random" + std::to_string(j) + ":play"}));
            e.find("hint" + std::to_string(j))->set_local_position({1.555449f, -0.9452739f, 0});
        }
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene5Test, KnockCountCarriesOverSoASeriesMayStartByStopping) {
    SceneObject& controller = *e.find("Scene5");
    const std::vector<std::string> expected{"hammersound:play", "hammersound:stop", "hammersound:play"};
    for (int i = 0; i < 3; ++i) e.send(controller, "hammersoundplay1");
    EXPECT_EQ(sounds.seen, expected);
    EXPECT_EQ(level().hammersoundcounter, 3);

    // The next series begins on an even count: its first swing end stops the sound.
    sounds.seen.clear();
    e.send(controller, "secondmove");
    e.send(controller, "hammersoundplay1");
    EXPECT_EQ(level().hammersoundcounter, 4);
    EXPECT_EQ(sounds.seen.back(), "hammersound:stop");
}

}  // namespace
}  // namespace kiln::game
