// The model of what the child can do now, read from each level's own
// declarations at its start and after a first step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/interaction/actions.h"
#include "game/interaction/touch_button.h"
#include "level_test_support.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game {
namespace {

// Asks child_actions() for the list of open actions and reads it as text. The order carries the
// meaning, since the front entry is the one that is hinted.
class ActionsTest : public test::LevelFixture {
protected:
    std::vector<ChildAction> actions;
    void SetUp() override { actions.reserve(kChildActionRoom); }
    // Queries again at each call, so the answer fits the current frame. An empty list gives "-",
    // which no expected name equals, and front() is then not touched.
    std::string hinted() {
        child_actions(e, actions);
        return actions.empty() ? std::string("-") : actions.front().object->name();
    }
    // Writes each action as object, sign and zone: "obj>box " for a carry to a zone named box, "~"
    // for a motion, "!" for the remaining kind, and "@" when there is no zone. It goes into the
    // failure trace.
    std::string describe() {
        child_actions(e, actions);
        std::string s;
        for (const auto& a : actions) {
            s += a.object->name();
            s += a.kind == ChildAction::Kind::Carry ? ">" : a.kind == ChildAction::Kind::Motion ? "~" : "!";
            s += a.zone ? a.zone->name() : std::string("@");
            s += " ";
        }
        return s;
    }
};

TEST_F(ActionsTest, EachLevelHintsFirstWhatItsPlayScriptDoesFirst) {
    struct Case {
        const char* scene;
        const char* first;
    };
    for (const Case& c : std::vector<Case>{{"Scene2", "obj"}, {"Scene3", "object"}, {"Scene4", "obj"},
                                           {"Scene5", "item4"}, {"Scene6", "item1"}, {"Scene7", "nextbtn"},
                                           {"Scene8", "machine"}}) {
        start_level(c.scene);
        for (int i = 0; i < 600; ++i) e.frame(1.0 / 60);  // the opening choreography
        SCOPED_TRACE(std::string(c.scene) + ": " + describe());
        EXPECT_EQ(hinted(), c.first);
        EXPECT_EQ(errors(), 0);
        // Each round starts another level within one test, so the fixture is taken down by hand
        // before the next start_level().
        TearDown();
    }
}

// Which of several open buttons is hinted, in a scene of a few: markers
// break ties, buttons that only change the view come last, and a button no
// finger can reach is not open.
class HintedButtonTest : public test::EngineFixture {
protected:
    void SetUp() override {
        test::EngineFixture::SetUp();
        // Drag rules are set through free functions and not on the engine, so they outlast a
        // fixture. Clearing them before and after keeps the rules of one test out of the next.
        clear_drag_rules();
        scene("Scene2");
        receiver("Scene2");
    }
    void TearDown() override { clear_drag_rules(); }

    // Gives the button a collider to touch and a target, the "Scene2" object made in SetUp().
    SceneObject& button(const std::string& name, Vec3 at) {
        SceneObject& o = sprite_object(name, at);
        o.add_collider().size = {1, 1, 0.2f};
        TouchButton& b = e.attach<TouchButton>(o);
        b.targetObject = {"Scene2"};
        b.TouchUp = "pressed";
        return o;
    }
    SceneObject& arrow(const std::string& name, Vec3 at, float alpha) {
        SceneObject& o = sprite_object(name, at);
        o.sprite()->color = {1, 1, 1, alpha};
        return o;
    }
    std::string order() {
        std::vector<ChildAction> actions;
        actions.reserve(kChildActionRoom);
        child_actions(e, actions);
        std::string s;
        for (const auto& a : actions) s += a.object->name() + (a.marked ? "* " : " ");
        return s;
    }
};

// A marker moves a button ahead of its equals only. Buttons listed under `view` stay behind the
// others even when marked, as in "b c a* ", where a carries the mark and is still last.
TEST_F(HintedButtonTest, MarkersBreakTiesAndViewButtonsComeLast) {
    struct Case {
        const char* what;
        Vec3 arrow_at;
        float arrow_alpha;
        std::vector<std::string> view;
        const char* order;
    };
    const std::vector<Case> cases{
        {"no marker: scene order", {5, 3, 0}, 1, {}, "a b c "},
        {"a marker over b", {0, 2.5f, 0}, 1, {}, "b* a c "},
        {"the marker hidden", {0, 2.5f, 0}, 0, {}, "a b c "},
        {"the marker beside b, not over it", {1.2f, 2.5f, 0}, 1, {}, "a b c "},
        {"the marker too far above", {0, 6, 0}, 1, {}, "a b c "},
        {"the marker below b", {0, -1, 0}, 1, {}, "a b c "},
        {"a only scrolls", {5, 3, 0}, 1, {"a"}, "b c a "},
        {"a only scrolls, marked", {-3, 2, 0}, 1, {"a"}, "b c a* "},
        {"the choice marked before the scroll", {0, 2.5f, 0}, 1, {"a"}, "b* c a "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_drag_rules();
        if (!c.view.empty()) register_drag_rules(e.level_index(), DragRules{.view_buttons = c.view});
        button("a", {-3, 0, 0});
        button("b", {0, 0, 0});
        button("c", {3, 0, 0});
        SceneObject& m = arrow("Arrow1", c.arrow_at, c.arrow_alpha);
        frames();
        EXPECT_EQ(order(), c.order);
        // The objects are destroyed and some frames run before the next case, which creates the
        // same names again.
        for (const char* n : {"a", "b", "c"}) e.destroy(*e.find(n));
        e.destroy(m);
        frames();
    }
}

TEST_F(HintedButtonTest, AButtonNoFingerCanReachIsNotOpen) {
    button("a", {-3, 0, 0});
    button("b", {0, 0, 0});
    // Two ways of being out of reach are tried together: this one lies off the screen, and b is
    // covered by a 2 by 2 collider in front of its own 1 by 1. Removing the cover must open b
    // again.
    button("far", {20, 0, 0});  // off the screen
    // A board side in front of "b", nearer the camera, as over a row of colours.
    SceneObject& board = sprite_object("board", {0, 0, -1});
    board.add_collider().size = {2, 2, 0.2f};
    frames();
    EXPECT_EQ(order(), "a ");
    e.destroy(board);
    frames();
    EXPECT_EQ(order(), "a b ");
}

}  // namespace
}  // namespace kiln::game
