// The model of what the child can do now, read from each level's own
// declarations at its start and after a first step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/interaction/actions.h"
#include "level_test_support.h"

namespace kiln::game {
namespace {

class ActionsTest : public test::LevelFixture {
protected:
    std::vector<ChildAction> actions;
    void SetUp() override { actions.reserve(kChildActionRoom); }
    std::string hinted() {
        child_actions(e, actions);
        return actions.empty() ? std::string("-") : actions.front().object->name();
    }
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
        TearDown();
    }
}

}  // namespace
}  // namespace kiln::game
