/*
 * Checks the game's shared record, the trip between scenes and the level catalogue on a bare
 * engine. GameManager and LoadingSlots hold static state that outlives a single test, so the tests
 * that touch the record reset it at both ends. The navigation test relies on order: each call is
 * judged against the slots the call before it left behind. The catalogue tests tie scene names,
 * build indices and play scripts together, so a level added or moved shows up here.
 */
#include <gtest/gtest.h>

#include "game/common/catalogue.h"
#include "game/game.h"
#include "game/shell/game_state.h"

namespace kiln::game {
namespace {

TEST(GameManagerRecord, CreatedOnFirstUseWithItsInitialValuesAndAlwaysTheSame) {
    GameManager::reset_for_tests();
    EXPECT_FALSE(GameManager::exists());
    GameManager& a = GameManager::Instance();
    EXPECT_TRUE(GameManager::exists());
    EXPECT_EQ(a.i_TruckColorNo, 3);
    EXPECT_EQ(a.i_SelectedTyre, 1);
    EXPECT_EQ(a.addcount, 0);
    EXPECT_FALSE(a.a1);
    a.addcount = 4;
    a.a1 = true;
    GameManager& b = GameManager::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.addcount, 4);
    EXPECT_TRUE(b.a1);
    int fields = 0;
    b.visit([&](const char*, const auto&) { ++fields; });
    // The visit must reach 54 fields in all. A field added to the record has to be added to its
    // visit and to this sum, or the count no longer agrees.
    EXPECT_EQ(fields, 29 + 2 + 10 + 8 + 5);
    GameManager::reset_for_tests();
}

TEST(Navigation, ThroughLoadingStoresTheTargetAndHomeLeavesTheSlotsAlone) {
    GameManager::reset_for_tests();
    Engine e;
    add_catalogue(e);
    ASSERT_TRUE(e.load_scene_now("scene1"));

    go_through_loading(e, "Scene2", true);
    EXPECT_EQ(LoadingSlots::SceneName, "Scene2");
    EXPECT_TRUE(LoadingSlots::loading_bool);
    e.frame(1 / 60.f);
    EXPECT_EQ(e.scene().name, "loading");

    // Lowered by hand because the first call left it raised; without this the next check could not
    // tell a flag left alone from one set again.
    LoadingSlots::loading_bool = false;
    go_through_loading(e, "Scene3");
    EXPECT_FALSE(LoadingSlots::loading_bool) << "only play from the menu skips the interstitial";

    go_home(e);
    e.frame(1 / 60.f);
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_EQ(LoadingSlots::SceneName, "Scene3");
    GameManager::reset_for_tests();
}

TEST(Catalogue, LevelsHoldBuildIndices1To7AndLoadingComesAfter) {
    Engine e;
    add_catalogue(e);
    // Scene names run one ahead of their indices: Scene2 has index 1 and Scene8 index 7.
    for (int n = 2; n <= 8; ++n) EXPECT_EQ(e.scene_info("Scene" + std::to_string(n))->index, n - 1);
    EXPECT_EQ(e.scene_info("scene1")->index, 0);
    EXPECT_GT(e.scene_info("loading")->index, 7);
    EXPECT_EQ(e.catalogue().size(), catalogue::levels().size() + 2);
}

TEST(Catalogue, EachLevelLeadsToTheNextAndTheLastBackToTheFirst) {
    const auto levels = catalogue::levels();
    ASSERT_EQ(levels.size(), 7u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(std::string(levels[i].scene));
        EXPECT_EQ(catalogue::level_at(levels[i].index), &levels[i]);
        EXPECT_EQ(catalogue::level_scene(levels[i].index), levels[i].scene);
        EXPECT_EQ(levels[i].play_script, "play/" + std::string(levels[i].scene) + ".play");
        // The remainder closes the ring: for the seventh level i is 6, and (6 + 1) % 7 gives 0,
        // the first level again.
        EXPECT_EQ(catalogue::next_level(levels[i].index).scene, levels[(i + 1) % levels.size()].scene);
    }
    // Index 0 belongs to scene1, which is no level, and 8 is the first past the last level; both
    // must give null and an empty name, just like wild values.
    for (int index : {0, 8, -1, 99}) {
        EXPECT_EQ(catalogue::level_at(index), nullptr) << index;
        EXPECT_EQ(catalogue::level_scene(index), "") << index;
    }
}

}  // namespace
}  // namespace kiln::game
