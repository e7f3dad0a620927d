// What the level base gives every level controller: belts that run and stand
// with their gear wheels.
#include <gtest/gtest.h>

#include "game/effects/motion.h"
#include "game/levels/level.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game::test {
namespace {

// Makes the belt calls of Level reachable from a test. Both calls name gears 2 and 3, so g1 does
// not belong to the belt.
class BeltLevel : public Level {
    KILN_BEHAVIOUR(BeltLevel)
public:
    void run() { start_belt("belt", 2, 3); }
    void halt() { stop_belt("belt", 2, 3); }
};

// The step list is empty because the test calls run and halt directly and sends no steps by name.
const BehaviourClass& BeltLevel::klass() {
    static const BehaviourClass c = BehaviourClass::of<BeltLevel>("BeltLevel", {});
    return c;
}

class LevelTest : public EngineFixture {};

TEST_F(LevelTest, BeltStandsAndRunsWithItsGearsOnly) {
    scene("Scene2");
    SceneObject& belt = sprite_object("belt", {});
    belt.add_animator().clips.push_back({"run", 10, {"b1", "b2"}, true});
    // All three wheels turn by themselves. g1 is the control: it must go on turning while the belt
    // stands, which shows that halt does not stop every wheel in the scene.
    for (const char* g : {"g1", "g2", "g3"}) e.attach<beltrotate>(sprite_object(g, {}));
    BeltLevel& level = e.attach<BeltLevel>(e.create("Scene2"));
    frames(2);

    level.halt();
    EXPECT_FALSE(belt.animator()->playing);
    float g2 = e.find("g2")->local_rotation().z, g3 = e.find("g3")->local_rotation().z;
    float g1 = e.find("g1")->local_rotation().z;
    // Ten frames give a wheel that is still turning time to change its angle, so equal angles mean
    // it stands.
    frames(10);
    EXPECT_EQ(e.find("g2")->local_rotation().z, g2);
    EXPECT_EQ(e.find("g3")->local_rotation().z, g3);
    EXPECT_NE(e.find("g1")->local_rotation().z, g1);  // not one of this belt's gears

    level.run();
    EXPECT_TRUE(belt.animator()->playing);
    frames(10);
    EXPECT_NE(e.find("g2")->local_rotation().z, g2);
    EXPECT_NE(e.find("g3")->local_rotation().z, g3);
}

}  // namespace
}  // namespace kiln::game::test
