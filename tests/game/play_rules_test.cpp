// The banner rule of the play checker (game/levels/play_rules.h) on the real
// scene files: a drop zone that an offered object may be dropped in, or a
// machine part as drawn, that reaches under a banner's place is named with
// its level and time; the same places out of the way, hidden or not offered
// are not. Every level's play script and the demo are run against all the
// rules by tests/play/play_rules.sh.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/interaction/drag.h"
#include "game/levels/play_rules.h"
#include "tests/game/level_test_support.h"

namespace kiln::game {
namespace {

class PlayRulesTest;

struct Case {
    const char* what;
    const char* scene;
    std::function<void(PlayRulesTest&)> setup;
    double seconds;      // played after the setup
    const char* breach;  // the one rule C line expected; "" for none
};

class PlayRulesTest : public test::LevelFixture, public ::testing::WithParamInterface<Case> {
public:
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) e.frame(1.0 / 60);
    }
    SceneObject& obj(std::string_view name) { return *e.find(name); }
    float camera_x() { return obj(kCameraName).position().x; }
    // Puts the camera where world (x, y) is seen at the screen point (sx, sy).
    void look(float x, float y, float sx, float sy) {
        const float px = kScreenHeight / 10.0f;  // the levels' cameras see 10 units high
        obj(kCameraName).set_position({x - (sx - kScreenWidth / 2) / px, y + (sy - kScreenHeight / 2) / px, -10});
    }
    // Stops what moves `name`, and puts it at world (x, y).
    void place(std::string_view name, float x, float y) {
        e.tweens().stop(obj(name));
        obj(name).set_position({x, y, 0});
    }
    void offer(std::string_view name) { e.attach<dg>(obj(name)); }
    // Looks down at the pile so that the top of its zone shows at screen
    // height sy; the truck, which would show too high then, is put away.
    void look_at_pile(float sy) {
        look(-5, -1.11f, 640, sy);
        obj("truck").set_active(false);
    }
    void send(std::string_view step) { e.send(obj(e.scene().name), step); }
    std::vector<std::string> banner_breaches() const {
        std::vector<std::string> out;
        for (const LogLine& l : lines)
            if (l.item == LogItem::PlayRule && l.msg.rfind("rule C: ", 0) == 0) out.push_back(l.msg);
        return out;
    }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The pile's zone for Scene2's scoop is x -7.91..-3.62, y -3.17..-1.11;
// Scene6's part is taken 0.5 around "hint1".
const Case kCases[] = {
    {"the truck arriving and waiting, as the level plays it", "Scene2", [](PlayRulesTest&) {}, 3, ""},
    {"the pile's zone under the strip while the scoop is offered", "Scene2",
     [](PlayRulesTest& t) {
         t.look_at_pile(30);
         t.offer("obj");
     },
     1.0 / 60, "rule C: Scene2 at 0.03 s, \"drop zone for obj (x -7.91..-3.62, y -3.17..-1.11)\": under a banner's place"},
    {"the pile's zone there with nothing offered", "Scene2", [](PlayRulesTest& t) { t.look_at_pile(30); },
     1.0 / 60, ""},
    {"the pile's zone just below the strip", "Scene2",
     [](PlayRulesTest& t) {
         t.look_at_pile(52);
         t.offer("obj");
     },
     1.0 / 60, ""},
    {"the holder's zone under the custom banner", "Scene6",
     [](PlayRulesTest& t) {
         t.place("hint1", t.camera_x() + 7, 3.5f);
         t.offer("item1");
     },
     1.0 / 60, "rule C: Scene6 at 0.03 s, \"drop zone for item1 (around hint1)\": under a banner's place"},
    {"the truck under the custom banner", "Scene2", [](PlayRulesTest& t) { t.place("truck", t.camera_x() + 7, 3); },
     1.0 / 60, "rule C: Scene2 at 0.03 s, \"truck\": a machine part under a banner's place"},
    {"the truck there, hidden", "Scene2",
     [](PlayRulesTest& t) {
         t.place("truck", t.camera_x() + 7, 3);
         t.obj("truck").sprite()->color.a = 0;
     },
     1.0 / 60, ""},
    {"the press coming in and pumping, as the level plays it", "Scene3",
     [](PlayRulesTest& t) {
         t.send("machinein");
         t.run(1.1);
         t.send("machinebtn");
     },
     1, ""},
};

TEST_P(PlayRulesTest, BannersCoverNoDropZoneAndNoMachinePart) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.what);
    prepare({.sprites = true});
    watch_play_rules(e);
    load_level(c.scene);
    c.setup(*this);
    run(c.seconds);
    const std::vector<std::string> got = banner_breaches();
    if (!c.breach[0]) {
        EXPECT_TRUE(got.empty()) << got.front();
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.breach);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayRulesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace kiln::game
