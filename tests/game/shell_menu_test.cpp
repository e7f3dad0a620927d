// The start menu: first run against later starts, consent, the music keeper,
// the privacy popup and the banner, the store link and the small buttons.
#include <gtest/gtest.h>

#include "game/common/grown_up.h"
#include "game/common/prefs_keys.h"
#include "tests/game/shell_scenes.h"
#include "tests/game/shell_world.h"

namespace kiln::test {
namespace {

using game::MobAdsNetwork;

// Runs the start menu, built in code, through its first and later starts and through its buttons.
// Tests that need a returning player call consent before start, since the menu reads that
// preference as it starts. Buttons are pressed by sending a step to an object, and the outcome is
// read from the log, the trace, the preferences, the ad network's call list and the recording
// device. Some tests go on through the loading screen to a level and back.
class Menu : public ::testing::Test {
protected:
    Menu() {
        world.scenes["scene1"] = build_menu;
        world.scenes["loading"] = [](Engine& e) { build_loading(e); };
        for (int i = 2; i <= 8; ++i) world.scenes["Scene" + std::to_string(i)] = build_level;
    }
    void start() {
        // A failed ASSERT leaves this helper but not the test that called it, so the later checks
        // still run and report.
        ASSERT_TRUE(world.engine.load_scene_now("scene1"));
        world.frames(2);
    }
    SceneObject& obj(const char* name) {
        SceneObject* o = world.engine.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // -1 stands for a key that was never written, which keeps it apart from a stored 0.
    int prefs(std::string_view key) { return world.engine.prefs().get_int(key, -1); }

    ShellWorld world;
};

TEST_F(Menu, FreshInstallShowsThePopupAndNoAdUntilConfirmed) {
    start();
    world.seconds(3);
    EXPECT_EQ(world.count_log("1st Time Play"), 1);
    EXPECT_EQ(world.count_log("2nd Time Play"), 0);
    EXPECT_TRUE(obj("PrivacyPopup").active_self());
    // Three seconds have passed, so a delayed request would have shown up in the call list as
    // well.
    EXPECT_TRUE(world.net.calls().empty()) << "no ad client operation before consent";
    EXPECT_EQ(world.ads().statusOfBanner, MobAdsNetwork::Hide) << "the popup hid the banner";

    world.engine.send(obj("PrivacyPopup"), "PrivacyOkay");
    EXPECT_FALSE(obj("PrivacyPopup").active_self()) << "confirming closes what the first-run check opened";
    EXPECT_EQ(prefs(game::kFirstTimeGamePlay), 1);
    EXPECT_EQ(prefs(game::kConsentSet), -1) << "the first run writes no ConsentSet";
    ASSERT_FALSE(world.net.calls().empty());
    EXPECT_EQ(world.net.calls().front(), "initialize");
    // Initialising and loading take time in the test network; the banners are looked at after they
    // have had it.
    world.seconds(1);
    EXPECT_TRUE(world.ads().initialized);
    ASSERT_EQ(world.drawn_banners().size(), 2u);
    EXPECT_EQ(world.drawn_banners()[0].size, ads::BannerSize::Standard);
}

TEST_F(Menu, SecondStartInitialisesBeforeTheBanner) {
    world.consent();
    start();
    EXPECT_EQ(world.count_log("2nd Time Play"), 1);
    EXPECT_EQ(world.count_log("1st Time Play"), 0);
    EXPECT_FALSE(obj("PrivacyPopup").active_self());
    EXPECT_EQ(prefs(game::kConsentSet), 1);
    // Guards the two index accesses below.
    ASSERT_GE(world.net.calls().size(), 2u);
    EXPECT_EQ(world.net.calls()[0], "initialize");
    // rfind with position 0 tests for a prefix, because the recorded call carries details after
    // its name.
    EXPECT_EQ(world.net.calls()[1].rfind("create_banner", 0), 0u);
    world.seconds(1);
    EXPECT_FALSE(world.drawn_banners().empty());
}

TEST_F(Menu, ReturningToTheMenuKeepsOneMusicAndOneManager) {
    world.consent();
    start();
    world.seconds(1);
    auto* keeper = game::BgSoundController::instance;
    auto* manager = MobAdsNetwork::instance;
    ASSERT_NE(keeper, nullptr);
    // Changed from 1 to 0 on purpose: if the second visit wrote ConsentSet again, the 0 would be
    // gone at the end.
    world.engine.prefs().set_int(game::kConsentSet, 0);

    world.engine.send(obj("MenuObj"), "play");
    ASSERT_TRUE(world.until([&] { return world.engine.scene().name == "Scene2"; }));
    game::go_home(world.engine);
    // go_home only asks for the scene. The frames let the load happen and the duplicate objects it
    // brings be removed.
    world.frames(3);
    ASSERT_EQ(world.engine.scene().name, "scene1");

    EXPECT_EQ(world.objects_named("bgsound"), 1) << "the second music keeper went with its object";
    EXPECT_EQ(world.objects_named("AdsManager"), 1) << "the second ad manager went with its object";
    // Together with the counts above, the same pointers show that the first objects survived and
    // the new ones went, not the other way round.
    EXPECT_EQ(game::BgSoundController::instance, keeper);
    EXPECT_EQ(MobAdsNetwork::instance, manager);
    EXPECT_EQ(world.trace.count(world.trace.sounds, "bgsound play"), 1) << "the music did not restart";
    // The first-run check belongs to the menu and runs again on this visit, so its line appears
    // twice although the ads are initialised once.
    EXPECT_EQ(world.count_log("2nd Time Play"), 2);
    EXPECT_EQ(prefs(game::kConsentSet), 0) << "already initialised: ConsentSet is not written again";
    EXPECT_EQ(world.count_calls("initialize"), 1);
}

TEST_F(Menu, MusicStartsWhenNothingPlays) {
    start();
    EXPECT_EQ(world.trace.count(world.trace.sounds, "bgsound play"), 1);
    EXPECT_TRUE(world.engine.is_playing(obj("bgsound")));
}

TEST_F(Menu, ThePopupHidesAVisibleBannerAndConfirmingShowsItAgain) {
    world.consent();
    start();
    world.seconds(1);
    // Looks only at banners that are drawn, so one that exists but is hidden does not count.
    auto standard = [&] {
        for (auto& b : world.drawn_banners())
            if (b.size == ads::BannerSize::Standard) return true;
        return false;
    };
    ASSERT_TRUE(standard());
    world.engine.send(obj("MainMenu"), "prip");
    EXPECT_TRUE(obj("PrivacyPopup").active_self());
    EXPECT_FALSE(standard());
    world.engine.send(obj("PrivacyPopup"), "PrivacyOkay");
    EXPECT_TRUE(standard());
    EXPECT_EQ(world.count_calls("initialize"), 1) << "initialising again does nothing";
}

TEST_F(Menu, ScreenSetUpAndTheRateLink) {
    start();
    EXPECT_EQ(world.device.fullscreen_calls, std::vector<bool>{false});
    // start has already run frames, so the count is taken as a difference: 5 more frames must give
    // 5 more calls.
    int before = world.device.landscape_calls;
    world.frames(5);
    EXPECT_EQ(world.device.landscape_calls, before + 5) << "landscape every frame";

    world.engine.send(obj("MainMenu"), "btnRateUsClicked");
    EXPECT_TRUE(world.device.links.empty()) << "the rate link needs the parental gate";
    // The same step is sent again, now inside the gate; the refused attempt above must have left
    // no link behind, so the list holds exactly one.
    game::with_grown_up([&] { world.engine.send(obj("MainMenu"), "btnRateUsClicked"); });
    ASSERT_EQ(world.device.links.size(), 1u);
    EXPECT_EQ(world.device.links[0], "https://store.example/store/apps/details?id=com.example.kiln");
    // The & and = would add a parameter of their own to the link's query, so this name must be
    // refused and the list stays at one link.
    obj("MainMenu").get<game::MainMenu>()->packageName = "a&b=c";
    game::with_grown_up([&] { world.engine.send(obj("MainMenu"), "btnRateUsClicked"); });
    EXPECT_EQ(world.device.links.size(), 1u) << "a package name that is not one opens nothing";
}

TEST_F(Menu, PlayGoesThroughTheLoadingScreenAndHomeGoesStraightBack) {
    world.consent();
    start();
    world.engine.send(obj("MenuObj"), "play");
    // Checked before a frame runs: the send sets the flag and the target at once, and the scene
    // changes at the end of the next frame.
    EXPECT_TRUE(game::LoadingSlots::loading_bool);
    EXPECT_EQ(game::LoadingSlots::SceneName, "Scene2");
    world.frame();
    EXPECT_EQ(world.engine.scene().name, "loading");
    ASSERT_TRUE(world.until([&] { return world.engine.scene().name == "Scene2"; }));

    // The level built here has nothing but a camera, so the test supplies its own home button.
    SceneObject& home = world.engine.create("home");
    world.engine.attach<game::mainmenueon>(home);
    // Cleared so that the list holds just the scenes started on the way home; a detour would add
    // "loading" to it.
    world.trace.scenes.clear();
    world.engine.send(home, "home");
    world.frame();
    EXPECT_EQ(world.trace.scenes, std::vector<std::string>{"scene1"}) << "no loading screen on the way home";
    // Still the target set by play, because going home does not pass through the loading screen's
    // state.
    EXPECT_EQ(game::LoadingSlots::SceneName, "Scene2");
    EXPECT_FALSE(world.net.showing());
}

TEST_F(Menu, PrivacyButtonOpensItsObject) {
    start();
    SceneObject& panel = world.engine.create("Panel");
    // Starts inactive, so that being active at the end can be credited to the button.
    panel.set_active(false);
    SceneObject& button = world.engine.create("privacy");
    world.engine.attach<game::privacybtn>(button).prbtn = {"Panel"};
    world.engine.send(button, "privcybtnon");
    EXPECT_TRUE(panel.active_self());
}

}  // namespace
}  // namespace kiln::test
