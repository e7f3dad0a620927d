// The keyboard focus in a scene of a few objects: which zone a held object
// is offered first, and what becomes of it when its zones go.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/interaction/drag.h"
#include "game/interaction/focus.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game {
namespace {

class KeyFocusTest : public test::EngineFixture {
protected:
    KeyFocus focus;

    void SetUp() override {
        test::EngineFixture::SetUp();
        clear_drag_rules();
        scene("Scene2");
        receiver("Scene2");
    }
    void TearDown() override { clear_drag_rules(); }

    SceneObject& thing(const std::string& name, Vec3 at) {
        SceneObject& o = sprite_object(name, at);
        o.add_collider().size = {1, 1, 0.2f};
        return o;
    }
    // Frames with the focus run in each, as a level runs it; `k` goes down in the first.
    void play(int n, std::optional<Key> k = std::nullopt) {
        for (int i = 0; i < n; ++i) {
            e.frame(test::kDt);
            InputState& in = e.input_mut();
            in.keys_went_down = in.keys_shifted = 0;
            if (k && i == 0) in.press_key(*k, false);
            focus.update(e);
        }
    }
};

// A held ball is offered the zone that would take it now before one that
// would not (a full scoop goes to the wheel, not back to the heap), and the
// carry there runs the zone's rule as a finger's drag does.
TEST_F(KeyFocusTest, TheZoneThatWouldTakeItComesFirst) {
    bool heap_takes = false;
    register_drag_rules(e.level_index(),
                        DragRules{.drop = {on("ball", when({[&](const dg&) { return heap_takes; }, ZoneSpot{"heap"}},
                                                           accept({.step = "objectmove"}))),
                                           on("ball", when(in_box("wheel", 0.5f, 0.5f), accept({.step = "moveitem"})))}});
    SceneObject& ball = thing("ball", {0, 0, 0});
    thing("heap", {-4, 0, 0});
    thing("wheel", {4, 0, 0});
    e.attach<dg>(ball);
    play(2);
    play(3, Key::Return);  // picked up
    ASSERT_EQ(e.grabbed_object(), ball.id());
    play(60, Key::Return);  // carried to the first zone offered
    EXPECT_EQ(calls("Scene2"), std::vector<std::string>{"moveitem"});
    // Taken where it entered the wheel's box, on its way, as a finger's drag is.
    EXPECT_GT(ball.position().x, 3.5f);
    EXPECT_LT(ball.position().x, 3.7f);
}

// Its zones gone while it is held, the ball goes home, as when a finger
// lifts outside every zone; the keys then choose among what is left.
TEST_F(KeyFocusTest, AHeldObjectWhoseZonesGoGoesHome) {
    register_drag_rules(e.level_index(),
                        DragRules{.drop = {on("ball", when(in_box("bin", 0.5f, 0.5f), accept({.step = "moveitem"})))}});
    SceneObject& ball = thing("ball", {1, 1, 0});
    SceneObject& bin = thing("bin", {4, 0, 0});
    e.attach<dg>(ball);
    play(2);
    play(3, Key::Return);
    ASSERT_EQ(e.grabbed_object(), ball.id());
    e.destroy(bin);
    play(3);
    EXPECT_EQ(e.grabbed_object(), 0u);
    EXPECT_EQ(ball.position(), (Vec3{1, 1, 0}));
    EXPECT_TRUE(calls("Scene2").empty());
    EXPECT_EQ(focus.object(), 0u);  // the ball has nowhere to go: nothing to choose
    EXPECT_EQ(errors(LogItem::Game), 0);
}

}  // namespace
}  // namespace kiln::game
