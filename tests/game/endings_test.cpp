// The end-of-scene controllers, each in a small scene: the start voice, the
// next button's bounce to its place, the burst, the task sounds, and whether
// the button swings once it has landed.
#include <gtest/gtest.h>

#include <string>

#include "engine/registry.h"
#include "game/effects/attention.h"
#include "game/game.h"
#include "game/levels/endings/endings.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game::test {
namespace {

struct Variant {
    const char* type;
    bool voice, burst, swing;
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.type; }

class EndingTest : public EngineFixture, public ::testing::WithParamInterface<Variant> {
protected:
    // Tracks the particle plays beside the sounds.
    struct Trace : SoundTrace {
        std::vector<std::string> bursts;
        void particles(const SceneObject& o, std::string_view op) override {
            if (op == "play") bursts.push_back(o.name());
        }
    } events;

    void SetUp() override {
        EngineFixture::SetUp();
        e.set_trace(&events);
        scene("Scene2");
        sprite_object("next", {3, 4, 0.5f}, 80);
        e.create("subpar1").add_particles();
        e.create("subpar2").add_particles();
        for (const char* s : {"task4", "task5"}) e.create(s).add_audio().clip = s;
        for (int i = 1; i <= 14; ++i) e.create("random" + std::to_string(i)).add_audio().clip = "v";
        BehaviourRegistry registry;
        register_behaviours(registry);
        const BehaviourClass* cls = registry.find(GetParam().type);
        ASSERT_NE(cls, nullptr);
        e.attach(e.create("ending"), *cls);
        frames();  // the scene starts
    }

    int voices() const {
        int n = 0;
        for (const auto& s : events.sounds) n += s.rfind("random", 0) == 0;
        return n;
    }
};

TEST_P(EndingTest, BouncesTheButtonInWithTheBurstAndTheSounds) {
    const Variant& v = GetParam();
    EXPECT_EQ(voices(), v.voice ? 1 : 0);
    events.sounds.clear();

    ASSERT_TRUE(e.send(*e.find("ending"), "endscene"));
    EXPECT_EQ(events.bursts, v.burst ? (std::vector<std::string>{"subpar1", "subpar2"}) : std::vector<std::string>{});
    EXPECT_EQ(events.sounds, (std::vector<std::string>{"task5:play", "task4:play"}));  // the same frame

    SceneObject& next = *e.find("next");
    frames(30);
    EXPECT_GT(next.position().y, -1.14f);  // still on its way: an ease-out bounce, not a jump
    frames(31);
    expect_near(next.position(), {8.91f, -1.14f, 0.5f});  // lands after 1 s, keeping its depth
    EXPECT_EQ(next.has<LeftArrowEffect>(), v.swing);
    frames(15);
    if (v.swing)
        EXPECT_GT(next.position().x, 8.95f);  // swinging to the right
    else
        expect_near(next.position(), {8.91f, -1.14f, 0.5f});

    EXPECT_TRUE(e.send(*e.find("ending"), "next") || std::string(v.type) == "s15");
    EXPECT_EQ(e.scene().name, "Scene2");
    EXPECT_FALSE(e.load_pending());
    EXPECT_EQ(errors(LogItem::MissingObject), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
                         ::testing::Values(Variant{"s9", true, true, true}, Variant{"s10", true, true, true},
                                           Variant{"s11", true, true, true}, Variant{"s12", true, true, true},
                                           Variant{"s13", true, true, true}, Variant{"s14", true, true, true},
                                           Variant{"s15", false, true, false},
                                           Variant{"scenefinish", false, false, false}),
                         [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.type); });

// s15's other steps answer and do nothing; its move's completion finds no receiver.
TEST(EndingSteps, S15AnswersItsStepsAndHasNoNexteffect) {
    const BehaviourClass& c = s15::klass();
    for (const char* name : {"endscene", "stoptruck", "stopbtn", "home", "retry", "rateus"})
        EXPECT_NE(c.find_step(name), nullptr) << name;
    EXPECT_EQ(c.find_step("nexteffect"), nullptr);
    EXPECT_EQ(c.find_step("next"), nullptr);
}

}  // namespace
}  // namespace kiln::game::test
