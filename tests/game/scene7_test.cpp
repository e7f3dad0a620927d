// Scene7 at the engine level, on the real scene file: the colour row and its
// arrows, the chosen colour, the drop zones' strict edges, the tool's clamp
// and rubbing count, the items tested against their own places only, and the
// fade-in of the coloured pots. The whole level is played by
// tests/play/scene7_*.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"
#include "game/levels/scene7/s7.h"
#include "game/shell/game_state.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kDim = 109.0f / 255;

class Scene7Test : public test::LevelFixture {
protected:
    std::vector<std::string> steps, sounds, particles;
    struct Recorder : TraceSink {
        Scene7Test* t;
        void step(const SceneObject& o, const Behaviour&, std::string_view s, const int*) override {
            if (o.name() == "Scene7") t->steps.emplace_back(s);
        }
        void sound(const SceneObject& o, std::string_view op) override {
            t->sounds.push_back(o.name() + ":" + std::string(op));
        }
        void particles(const SceneObject& o, std::string_view op) override {
            t->particles.push_back(o.name() + ":" + std::string(op));
        }
    } recorder;

    void SetUp() override {
        recorder.t = this;
        // The sprites' names and sizes, for the colour swaps and the colliders.
        prepare({.trace = &recorder, .sprites = true});
        load();
    }

    void load() {
        load_level("Scene7", kDt);
        steps.clear();
        sounds.clear();
        particles.clear();
    }

    s7& level() { return *e.find("Scene7")->get<s7>(); }
    SceneObject& obj(const std::string& name) { return *e.find(name); }
    float alpha(const std::string& name) { return obj(name).sprite()->color.a; }
    bool enabled(const std::string& button) { return obj(button).get<TouchButton>()->enabled(); }
    float row() { return obj("objectsparent").position().x; }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }
    // Sends a step to the level and runs frames until `then` has run.
    void run(const std::string& step, const std::string& then, int limit = 600) {
        steps.clear();
        e.send(obj("Scene7"), step);
        until(then, limit);
    }
    void until(const std::string& step, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            for (const auto& s : steps)
                if (s == step) return;
            frames();
        }
        FAIL() << "no step " << step;
    }
    bool ran(const std::string& step) const {
        for (const auto& s : steps)
            if (s == step) return true;
        return false;
    }

    // The mouse as the finger, at world points.
    void mouse_down(Vec3 w) {
        auto& in = e.input_mut();
        in.mouse = e.world_to_screen(w);
        in.mouse_held = true;
        in.mouse_went_down = true;
        frames();
        in.mouse_went_down = false;
    }
    void mouse_move(Vec3 w) {
        e.input_mut().mouse = e.world_to_screen(w);
        frames();
    }
    void mouse_up() {
        auto& in = e.input_mut();
        in.mouse_held = false;
        in.mouse_went_up = true;
        frames();
        in.mouse_went_up = false;
    }
};

TEST_F(Scene7Test, StartResetsTheSharedValuesAndLeavesTheColoursHalfAndLocked) {
    s7::parnum = 5;
    s7::toolcounter = 33;
    load();
    EXPECT_EQ(s7::parnum, 0);
    EXPECT_EQ(s7::toolcounter, 0);
    for (int n = 1; n <= 6; ++n) {
        const std::string s = "s" + std::to_string(n);
        EXPECT_FALSE(enabled(s)) << s;
        EXPECT_FLOAT_EQ(alpha(s), 0.5f) << s;
    }
    EXPECT_TRUE(enabled("nextbtn"));
    EXPECT_FALSE(enabled("backbtn"));
    EXPECT_FLOAT_EQ(row(), 0);
    // Both belts stand still: every gear's turn is paused.
    for (int g = 1; g <= 12; ++g) {
        const Vec3 r = obj("g" + std::to_string(g)).local_rotation();
        frames(10);
        EXPECT_EQ(obj("g" + std::to_string(g)).local_rotation(), r) << g;
    }
}

TEST_F(Scene7Test, TheRowStepsBy2AndTheArrowTowardsAnEndLocksThere) {
    struct Case {
        const char* press;
        float x;
        bool next_on, back_on;
        float next_alpha, back_alpha;
    };
    const Case cases[] = {
        {"nextbtn", 2, true, true, 1, 1},    {"nextbtn", 4, true, true, 1, 1},
        {"nextbtn", 6, true, true, 1, 1},    {"nextbtn", 8, true, true, 1, 1},
        {"nextbtn", 10, false, true, kDim, 1}, {"backbtn", 8, true, true, 1, 1},
        {"backbtn", 6, true, true, 1, 1},    {"backbtn", 4, true, true, 1, 1},
        {"backbtn", 2, true, true, 1, 1},    {"backbtn", 0, true, false, 1, kDim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.press) + " to " + std::to_string(c.x));
        e.send(obj("Scene7"), c.press);
        // Both arrows are locked while the row moves.
        EXPECT_FALSE(enabled("nextbtn"));
        EXPECT_FALSE(enabled("backbtn"));
        until(std::string(c.press) == "nextbtn" ? "nextBtnfalse" : "backBtnfalse");
        steps.clear();
        EXPECT_FLOAT_EQ(row(), c.x);
        EXPECT_EQ(enabled("nextbtn"), c.next_on);
        EXPECT_EQ(enabled("backbtn"), c.back_on);
        EXPECT_FLOAT_EQ(alpha("nextbtn"), c.next_alpha);
        EXPECT_FLOAT_EQ(alpha("backbtn"), c.back_alpha);
    }
    // The first press woke the colours and hid the marker.
    EXPECT_TRUE(enabled("s1"));
    EXPECT_FLOAT_EQ(alpha("s1"), 1);
    EXPECT_FLOAT_EQ(alpha("Arrow3"), 0);
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene7Test, OnlyTheColourInTheWindowAnswersAndOnlyOnceTheArrowHasBeenPressed) {
    // A real tap on the colour in the window before the arrow: nothing.
    const Vec3 at = obj("s1").position();
    mouse_down(at);
    mouse_up();
    frames(30);
    EXPECT_FALSE(ran("items"));
    EXPECT_EQ(s7::parnum, 0);

    run("nextbtn", "nextBtnfalse");
    // Awake now, but the colours beside the window lie under the shutters.
    mouse_down(obj("s4").position());
    mouse_up();
    frames(30);
    EXPECT_FALSE(ran("items"));
    mouse_down(obj("s2").position());
    mouse_up();
    until("items");
    EXPECT_EQ(s7::parnum, 2);
}

TEST_F(Scene7Test, ColourNGivesItsContentPoolParticlesAndPots) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        load();
        const std::string num = std::to_string(n);
        run("nextbtn", "nextBtnfalse");
        e.send(obj("Scene7"), "items", n);
        EXPECT_EQ(s7::parnum, n);
        EXPECT_EQ(obj("bowllayer").sprite()->name, "color" + num);
        EXPECT_EQ(obj("traylayer").sprite()->name, "pool" + num);
        for (int k = 1; k <= 6; ++k) {
            EXPECT_FALSE(enabled("s" + std::to_string(k)));
            EXPECT_FLOAT_EQ(alpha("s" + std::to_string(k)), kDim);
        }
        EXPECT_FALSE(enabled("nextbtn"));
        EXPECT_FALSE(enabled("backbtn"));
        // The row rides up with the board, where it stood.
        EXPECT_EQ(obj("objectsparent").parent(), &obj("wood1"));
        EXPECT_FLOAT_EQ(row(), 2);
        until("bowlD", 400);
        EXPECT_NEAR(obj("wood1").position().y, 6.03f, 1e-4f);
        EXPECT_NEAR(obj(std::string(kCameraName)).position().x, -0.74f, 1e-4f);

        particles.clear();
        run("bowlparstart", "bowlstoppar", 400);
        EXPECT_EQ(particles, (std::vector<std::string>{"waterpar" + num + ":play", "waterpar" + num + ":stop"}));
        EXPECT_EQ(obj("bowllayer").local_scale().x, 0);

        obj("item1").set_name("item3");  // the third pot has been placed
        level().itemcounter = 3;
        e.send(obj("Scene7"), "backscene");
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(obj("changehint" + std::to_string(k)).sprite()->name, "object" + num);
        EXPECT_EQ(obj("hintt1").sprite()->name, "object" + num);
    }
    EXPECT_EQ(errors(), 0);
}

struct DropCase {
    float x, y;
    bool accepted;
};

TEST_F(Scene7Test, TheBowlIsTakenOnlyStrictlyInsideTheTrough) {
    // -3.46 < x < 0.56, -2.52 < y < 0.48.
    const DropCase cases[] = {
        {-3.46f, -1, false}, {-3.45f, -1, true},  {0.56f, -1, false},  {0.55f, -1, true},
        {-1.45f, -2.52f, false}, {-1.45f, -2.51f, true}, {-1.45f, 0.48f, false}, {-1.45f, 0.47f, true},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        load();
        drop_at("bowl", c.x, c.y);
        SceneObject& bowl = obj("bowl");
        EXPECT_EQ(bowl.get<dg>() == nullptr, c.accepted);
        EXPECT_EQ(bowl.collider() == nullptr, c.accepted);
        EXPECT_EQ(ran("bowlrot"), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(bowl.local_position(), (Vec3{0.4005362f, 1.056848f, -1}));
        }
    }
}

TEST_F(Scene7Test, TheToolIsClampedCountsOncePerMovementAndLetsGoAtFifty) {
    SceneObject& tool = obj("tool");
    tool.set_position({-1.334049f, -1.18012f, 0});
    e.send(obj("Scene7"), "toolD");
    frames();
    ASSERT_NE(tool.get<dg>(), nullptr);
    EXPECT_EQ(e.find("DepthMask1"), nullptr);

    // The grab itself counts once: the tool rests inside the working area.
    mouse_down(tool.position());
    EXPECT_EQ(tool.sprite()->order, 9);
    EXPECT_EQ(s7::toolcounter, 1);
    // Far to the right: held at x 0.14, and it counts.
    mouse_move({5, 3, 0});
    EXPECT_EQ(tool.position(), (Vec3{0.14f, -0.42f, -1}));
    EXPECT_EQ(s7::toolcounter, 2);
    // Resting: no more counts.
    frames(20);
    EXPECT_EQ(s7::toolcounter, 2);
    // Far to the left: held at x -2.43, outside the working area.
    mouse_move({-6, -4, 0});
    EXPECT_EQ(tool.position(), (Vec3{-2.43f, -1.35f, -1}));
    for (int i = 0; i < 20; ++i) mouse_move({-6.0f - 0.1f * i, -4, 0});
    EXPECT_EQ(s7::toolcounter, 2);
    // Released and grabbed again, the count carries on.
    mouse_up();
    mouse_down(tool.position());
    int frames_moving = 0;
    for (float x = -1.3f; s7::toolcounter < 50 && frames_moving < 400; x = x > 0 ? -1.3f : x + 0.05f) {
        mouse_move({x, -0.9f, 0});
        ++frames_moving;
    }
    EXPECT_EQ(s7::toolcounter, 50);
    // One count per two moving frames: 47 more counts after the second grab's.
    EXPECT_GE(frames_moving, 92);
    EXPECT_LE(frames_moving, 96);
    EXPECT_TRUE(ran("toolout"));
    // The finger is still down, but the tool no longer follows it and rises.
    EXPECT_EQ(tool.collider(), nullptr);
    const Vec3 left = tool.position();
    mouse_move({-0.5f, -1, 0});
    mouse_move({-0.3f, -1, 0});
    EXPECT_EQ(tool.position().x, left.x);
    EXPECT_GT(tool.position().y, left.y);
    for (int i = 0; i < 60; ++i) mouse_move({-0.3f + 0.01f * i, -1, 0});
    mouse_up();
    EXPECT_EQ(s7::toolcounter, 50);
    int toolouts = 0;
    for (const auto& s : steps) toolouts += s == "toolout";
    EXPECT_EQ(toolouts, 1);
    until("cameramove2", 30);
    EXPECT_NEAR(tool.position().y, 4.41f, 1e-4f);
}

TEST_F(Scene7Test, EachItemIsTestedAgainstItsOwnPlaceOnly) {
    struct Case {
        const char* item;   // the pot "item1" under this name
        const char* near;   // held at this object's place, off by (dx, -dy)
        float dx, dy;
        const char* place;  // the place that takes it, or null
        int voice;
    };
    const Case cases[] = {
        {"item1", "hint1", 0.79f, 0.79f, "hint1", 1}, {"item1", "hint1", -0.79f, 0.79f, "hint1", 1},
        {"item1", "hint1", 0.8f, 0, nullptr, 0},      {"item1", "hint1", 0, -0.8f, nullptr, 0},
        {"item1", "hint2", 0, 0, nullptr, 0},         {"item1", "hint3", 0, 0, nullptr, 0},
        {"item2", "hint1", 0, 0, nullptr, 0},         {"item2", "hint2", 0.79f, 0.79f, "hint2", 2},
        {"item3", "hint3", -0.79f, -0.79f, "hint3", 3}, {"changehint1", "hintt1", 0.79f, 0.79f, "hintt1", 1},
        {"changehint1", "hintt1", -0.8f, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " near " + c.near + " by " + std::to_string(c.dx) + ", " +
                     std::to_string(c.dy));
        load();
        // The level's counters as they stand when this pot is offered.
        const bool item = std::string(c.item).starts_with("item");
        if (item) obj("item1").set_name(c.item);
        (item ? level().itemcounter : level().changehintcounter) = c.item[std::string(c.item).size() - 1] - '0';
        const Vec3 at = obj(c.near).position();
        const float was = c.place ? obj(c.place).local_position().y : 0;
        SceneObject& o = obj(c.item);
        drop_at(c.item, at.x + c.dx, at.y - c.dy);
        EXPECT_EQ(o.get<dg>() == nullptr, c.place != nullptr);
        if (!c.place) continue;
        if (item) {
            // Back at the start of belt 1, shown, under its next name.
            EXPECT_EQ(o.local_position(), (Vec3{-10.44f, -0.8941786f, 0}));
            EXPECT_FLOAT_EQ(o.sprite()->color.a, 1);
            EXPECT_EQ(o.name(), c.voice < 3 ? "item" + std::to_string(c.voice + 1) : "item3");
        } else {
            EXPECT_FLOAT_EQ(o.sprite()->color.a, 0);
        }
        EXPECT_FLOAT_EQ(alpha(c.place), 1);
        // Its own voice, not a random one.
        EXPECT_EQ(sounds.front(), "random" + std::to_string(c.voice) + ":play");
        // The landing bounce: at local y -0.09 now, back where it was a second later.
        EXPECT_FLOAT_EQ(obj(c.place).local_position().y, -0.09f);
        // (The target's ride begins as its bounce ends and takes over its move
        // within a frame of the end.)
        frames(70);
        EXPECT_NEAR(obj(c.place).local_position().y, was, 0.01f);
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(Scene7Test, ColouredPotsFadeInBy101StepsAndThePlacesGo) {
    s7::parnum = 4;
    obj("item1").set_name("item3");  // the third pot has been placed
    level().itemcounter = 3;
    e.send(obj("Scene7"), "backscene");
    int frames_to_first = 0;
    while (alpha("changehint1") <= 1 && frames_to_first < 500) {
        frames();
        ++frames_to_first;
    }
    // The first step ran in backscene's frame; each later one waits one frame.
    EXPECT_EQ(frames_to_first, 100);
    EXPECT_NEAR(alpha("changehint1"), 1.01f, 1e-4f);
    EXPECT_FLOAT_EQ(alpha("changehint2"), 0);
    frames();  // the next pot begins
    EXPECT_FLOAT_EQ(alpha("changehint2"), 0.01f);
    EXPECT_NE(e.find("hint1"), nullptr);
    until("changehintmove", 500);
    EXPECT_EQ(e.find("hint1"), nullptr);
    EXPECT_EQ(e.find("hint3"), nullptr);
    EXPECT_NEAR(alpha("changehint3"), 1.01f, 1e-4f);
    EXPECT_NEAR(obj(std::string(kCameraName)).position().x, 1.89f, 1e-4f);
}

TEST_F(Scene7Test, TheTargetComesBackUnderItsNextNameAndTheFourthRoundEnds) {
    level().changehintcounter = 1;
    obj("hintt1").set_position({7.99f, -1.015862f, 0});
    e.send(obj("Scene7"), "changehintmove");
    EXPECT_EQ(e.find("hintt1"), nullptr);
    EXPECT_EQ(obj("hintt2").local_position(), (Vec3{5.091707f, -1.015862f, 0}));
    EXPECT_FLOAT_EQ(alpha("hintt2"), 0);
    until("changehintDg", 100);
    EXPECT_NEAR(obj("changehint2").position().y, 0.34f, 1e-4f);
    ASSERT_NE(obj("changehint2").get<dg>(), nullptr);

    level().changehintcounter = 3;
    steps.clear();
    e.send(obj("Scene7"), "changehintmove");
    EXPECT_TRUE(ran("endscene"));
    until("nexteffect", 100);
    EXPECT_NEAR(obj("next").position().y, -0.3f, 1e-4f);
    EXPECT_EQ(level().changehintcounter, 4);
}

TEST_F(Scene7Test, NextStoresScene8AndAsksForTheLoadingScreen) {
    ASSERT_TRUE(e.send(obj("Scene7"), "next"));
    EXPECT_TRUE(e.load_pending());
    EXPECT_EQ(LoadingSlots::SceneName, "Scene8");
}

}  // namespace
}  // namespace kiln::game
