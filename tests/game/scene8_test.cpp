// Scene8 at the engine level, on the real scene file: the two drop zones'
// strict edges, the colour chosen in Scene7 carried into the pieces, and the
// final buttons' ways out. The whole level is played by tests/play/scene8_*.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"
#include "game/levels/scene7/s7.h"
#include "game/levels/scene8/s8.h"
#include "game/shell/game_state.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

constexpr float kDt = 1.0f / 60;

class Scene8Test : public test::LevelFixture {
protected:
    void SetUp() override {
        s7::parnum = 0;
        // The sprites the build made, so that sprite swaps find their names.
        prepare({.sprites = true});
    }
    void TearDown() override {
        LevelFixture::TearDown();
        s7::parnum = 0;
    }

    void start() { load_level("Scene8", kDt); }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) e.frame(kDt);
    }

    s8& level() { return *e.find("Scene8")->get<s8>(); }
    SceneObject& obj(const char* name) { return *e.find(name); }
    const std::string& sprite(const char* name) { return obj(name).sprite()->name; }
};

struct DropCase {
    const char* object;
    float dx, dy;  // from the target: "deco1" for the plain piece, "hint1" for the decorated one
    bool accepted;
};

TEST_F(Scene8Test, DropZonesAcceptOnlyStrictlyInside) {
    const DropCase cases[] = {
        // Within 1 of "deco1" on both axes.
        {"object1", 0, 0, true}, {"object1", 0.99f, 0, true}, {"object1", -0.99f, 0.99f, true},
        {"object1", 1.01f, 0, false}, {"object1", -1.01f, 0, false}, {"object1", 0, 1.01f, false},
        {"object1", 0, -1.01f, false}, {"object1", 0.5f, 1.2f, false},
        // Within 0.5 of "hint1" on both axes.
        {"deco1", 0, 0, true}, {"deco1", 0.49f, -0.49f, true}, {"deco1", -0.49f, 0.49f, true},
        {"deco1", 0.51f, 0, false}, {"deco1", -0.51f, 0, false}, {"deco1", 0, 0.51f, false},
        {"deco1", 0, -0.51f, false},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " off by " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        start();
        const bool plain = std::string(c.object) == "object1";
        const char* target = plain ? "deco1" : "hint1";
        const char* arrow = plain ? "Arrow2" : "Arrow7";
        Vec3 t = obj(target).position();
        obj(arrow).sprite()->color = kShown;  // as the grab left them
        obj(c.object).sprite()->color = kShown;
        drop_at(c.object, t.x + c.dx, t.y + c.dy);

        SceneObject& o = obj(c.object);
        EXPECT_EQ(o.get<dg>() == nullptr, c.accepted);
        EXPECT_EQ(o.collider() == nullptr, c.accepted);
        EXPECT_EQ(o.sprite()->color == kHidden, c.accepted);
        EXPECT_EQ(obj(target).sprite()->color == kShown, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(obj(arrow).sprite()->color, kShown);
            continue;
        }
        if (plain) {
            // machinebtntrue ran: the machine is offered again, its button
            // marked by its own arrow; the chamber's arrow went with the drop.
            EXPECT_EQ(obj(arrow).sprite()->color, kHidden);
            EXPECT_EQ(obj("Arrow1").sprite()->color, kShown);
            EXPECT_TRUE(obj("machine").get<TouchButton>()->enabled());
            EXPECT_TRUE(obj("machine").collider()->enabled);
        } else {
            EXPECT_EQ(obj(arrow).sprite()->color, kHidden);
            e.frame(kDt);
            EXPECT_EQ(obj("hint1").tween_count, 1);  // hintmove sent it on its way
        }
    }
    EXPECT_EQ(errors(), 0);
}

// The colour chosen in Scene7 shows on every piece; with no choice (or a
// value no colour button sends) the pieces show colour 1.
TEST_F(Scene8Test, PiecesShowTheColourChosenInScene7) {
    const struct {
        int chosen, shown;
    } cases[] = {{0, 1}, {1, 1}, {4, 4}, {6, 6}, {7, 1}, {-3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("parnum " + std::to_string(c.chosen));
        s7::parnum = c.chosen;
        start();
        const std::string n = std::to_string(c.shown);
        EXPECT_EQ(s7::parnum, c.shown);
        EXPECT_EQ(sprite("object1"), "object" + n);
        EXPECT_EQ(sprite("deco1"), "object" + n);  // plain until the machine decorates it
        EXPECT_EQ(sprite("hint1"), "deco" + n);

        e.send(obj("Scene8"), "changedeco");
        EXPECT_EQ(sprite("deco1"), "deco" + n);
        EXPECT_EQ(sprite("FinalDeco1"), "deco" + n);
        EXPECT_EQ(sprite("FinalDeco2"), "deco1");  // later spots are dressed in their own pass
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene8Test, FinalButtonsLeaveTheirOwnWay) {
    start();
    // Retry: the chain again, through the loading screen and its ad.
    ASSERT_TRUE(e.send(obj("Scene8"), "retry"));
    EXPECT_EQ(LoadingSlots::SceneName, "Scene2");
    EXPECT_FALSE(LoadingSlots::loading_bool);
    e.frame(kDt);
    EXPECT_EQ(e.scene().name, "loading");

    // Home asks for "Scene1", which is the start scene "scene1".
    LoadingSlots::SceneName = "Scene5";
    start();
    ASSERT_TRUE(e.send(obj("Scene8"), "home"));
    e.frame(kDt);
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_EQ(e.scene().index, 0);
    EXPECT_EQ(LoadingSlots::SceneName, "Scene5");  // untouched

    start();
    ASSERT_TRUE(e.send(obj("Scene8"), "homebuton"));
    e.frame(kDt);
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_EQ(errors(), 0);
}

// The scene starts with the final buttons out of reach: no collider, the
// touch button off, the final screen hidden.
TEST_F(Scene8Test, FinalButtonsStartUnpressable) {
    start();
    for (const char* name : {"home", "retry"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(obj(name).collider(), nullptr);
        EXPECT_FALSE(obj(name).get<TouchButton>()->enabled());
        EXPECT_FALSE(obj(name).active_in_hierarchy());
    }
    EXPECT_FALSE(obj("machine").get<TouchButton>()->enabled());
    EXPECT_TRUE(obj("homebutton").active_in_hierarchy());
    EXPECT_EQ(level().finalBtns, (ObjectList{{"FinalScreen"}}));
    EXPECT_EQ(errors(), 0);
}

}  // namespace
}  // namespace kiln::game
