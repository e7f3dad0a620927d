/*
 * Checks that MoveTo brings a child to a world point although its parent stands at x 10, and that
 * it calls the named step once.
 */
#include <gtest/gtest.h>

#include "game/interaction/move_to.h"
#include "tests/engine/test_behaviours.h"

namespace kiln::game {
namespace {

TEST(MoveToBehaviour, MovesInWorldSpaceAndDeliversItsStepToTheReceiver) {
    Engine e;
    auto& parent = e.create("parent");
    parent.set_position({10, 0, 0});
    auto& box = e.create("box", &parent);
    auto& receiver = e.create("receiver");
    auto& rec = e.attach<test::Recorder>(receiver);
    auto& mover = e.attach<MoveTo>(e.create("mover"));
    mover.Moveto(box, 2, 3, 0.5f, 0.25f, Linear, "ping", &receiver);
    // 45 frames are 0.75 s, the sum of the two times given.
    for (int i = 0; i < 45; ++i) e.frame(1 / 60.f);
    EXPECT_NEAR(box.position().x, 2, 1e-4);
    EXPECT_NEAR(box.position().y, 3, 1e-4);
    EXPECT_EQ(rec.hits, 1);
}

}  // namespace
}  // namespace kiln::game
