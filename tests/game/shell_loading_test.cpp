// The loading screen: captions, the half-way interstitial, the pass from the
// menu that skips it, the fill timing and addcount.
#include <gtest/gtest.h>

#include "tests/game/shell_scenes.h"
#include "tests/game/shell_world.h"

namespace kiln::test {
namespace {

using game::LoadingSlots;

// Sends the engine from scene to scene through the loading screen and checks what happens on the
// way. The fixture registers builders for the menu, the loading screen and the levels, gives
// consent and runs the menu for a second so that ads are ready. Most tests then call pass, which
// requests a target, steps frames until the loading scene is left and keeps which caption was
// showing. The bar's fill is sampled from a log sink, at the very moment the ad is requested.
class Loading : public ::testing::Test {
protected:
    Loading() {
        world.scenes["scene1"] = build_menu;
        // initial_fill is read when the scene is built, not here, so a test can still set it
        // before it asks for the loading screen.
        world.scenes["loading"] = [this](Engine& e) { build_loading(e, initial_fill); };
        for (int i = 2; i <= 8; ++i) world.scenes["Scene" + std::to_string(i)] = build_level;
        world.consent();
        // Shorter than the one second run below, so the ads have loaded before a test begins.
        world.net.settings().load_delay = 0.2;
        // Note the bar at the moment the interstitial is asked for.
        world.engine.log().add_sink([this](const LogLine& l) {
            if (l.msg == "Ads Play") fill_at_ad = bar_fill();
        });
        EXPECT_TRUE(world.engine.load_scene_now("scene1"));
        world.seconds(1);  // initialised, ads loaded
    }
    // Gives -1 when there is no bar or it has no filled image, a value no real fill can be
    // mistaken for.
    float bar_fill() {
        SceneObject* b = world.engine.find("BarFilling");
        return b && b->filled_image() ? b->filled_image()->fill() : -1;
    }
    // Goes to `target` through the loading screen; returns the frames spent there.
    int pass(const std::string& target, bool from_menu = false) {
        game::go_through_loading(world.engine, target, from_menu);
        world.frame();  // the load happens at the end of this frame
        EXPECT_EQ(world.engine.scene().name, "loading");
        world.frame();  // the loading screen's start work
        loading_caption = world.engine.find("Loading")->active_self();
        ad_caption = world.engine.find("LoadingAd")->active_self();
        // Starts at 1 because the start frame above was already spent in the loading scene. The
        // loop stops at 1000 frames, so a pass that hangs fails the check below instead of running
        // on.
        int n = 1;
        while (world.engine.scene().name == "loading" && n < 1000) world.frame(), ++n;
        EXPECT_EQ(world.engine.scene().name, target);
        return n;
    }

    ShellWorld world;
    float initial_fill = 0;
    float fill_at_ad = -1;
    bool loading_caption = false, ad_caption = false;
};

TEST_F(Loading, ALevelThatCannotStartSendsTheChildBackToTheMenu) {
    for (const std::string target : {"Scene3", "NoSuchScene"}) {
        SCOPED_TRACE(target);
        // Scene3 fails because its file is reported as broken; NoSuchScene has no builder and is
        // not in this set, so it covers a name that leads nowhere.
        world.broken = {"Scene3"};
        world.lines.clear();
        game::go_through_loading(world.engine, target);
        world.frame();
        ASSERT_EQ(world.engine.scene().name, "loading");
        int n = 0;
        while (world.engine.scene().name == "loading" && n < 1000) world.frame(), ++n;
        EXPECT_EQ(world.engine.scene().name, "scene1");
        // A normal pass takes about 200 frames; 400 allows slack and is still far below the loop's
        // limit of 1000.
        EXPECT_LT(n, 400);
        bool named = false;
        for (const auto& l : world.lines) named = named || (l.level == LogLevel::Error && l.msg.find(target) != std::string::npos);
        EXPECT_TRUE(named) << "one error line names the scene that failed";
    }
}

TEST_F(Loading, PlayFromTheMenuShowsNoInterstitial) {
    int frames = pass("Scene2", true);
    EXPECT_TRUE(loading_caption);
    EXPECT_FALSE(ad_caption);
    EXPECT_EQ(world.count_log("Ads Play"), 0);
    // Were the flag to stay set, the next pass would also count as coming from the menu and skip
    // its interstitial.
    EXPECT_FALSE(LoadingSlots::loading_bool) << "cleared half way";
    EXPECT_FALSE(world.net.showing());
    EXPECT_EQ(world.count_log("showbanner"), 1);
    // About 100 steps to half way and 100 more, one frame each at 60 a second.
    EXPECT_GE(frames, 199);
    EXPECT_LE(frames, 203);
}

TEST_F(Loading, NextAsksForTheInterstitialHalfWayAndFillsOn) {
    pass("Scene2", true);
    world.frames(2);
    pass("Scene3");
    EXPECT_FALSE(loading_caption);
    EXPECT_TRUE(ad_caption);
    EXPECT_EQ(world.count_log("Ads Play"), 1);
    EXPECT_GE(fill_at_ad, 0.5f);
    // Half the bar takes about 100 steps, so one step is 0.005; the first value at or past half
    // lies between 0.5 and 0.505, and the extra 0.0001 absorbs rounding.
    EXPECT_LT(fill_at_ad, 0.5f + 0.0051f) << "asked for when the fill first reaches half";
    ASSERT_TRUE(world.net.showing()) << "the interstitial stays up over the next level until closed";
    EXPECT_EQ(world.count_log("Interstitial ad1 full screen content closed."), 0);
    world.net.close_full_screen();
    EXPECT_EQ(world.count_log("Interstitial ad1 full screen content closed."), 1);
}

TEST_F(Loading, UnreachableNetworkShowsThePlainCaptionAndStillAsks) {
    world.device.reachable = false;
    pass("Scene4");
    EXPECT_TRUE(loading_caption);
    EXPECT_FALSE(ad_caption);
    EXPECT_EQ(world.count_log("Ads Play"), 1);
}

TEST_F(Loading, RetryAsksForAnInterstitialUnlikePlay) {
    pass("Scene2", true);
    EXPECT_EQ(world.count_log("Ads Play"), 0);
    pass("Scene2");  // retry from the last level leaves loading_bool false
    EXPECT_EQ(world.count_log("Ads Play"), 1);
}

TEST_F(Loading, AddcountCountsLoadingScreens) {
    EXPECT_EQ(game::GameManager::Instance().addcount, 0);
    const char* chain[] = {"Scene2", "Scene3", "Scene4", "Scene5"};
    for (int i = 0; i < 4; ++i) {
        // Only the first pass comes from the menu. It shows no interstitial but still raises
        // addcount, so the count follows loading screens, not ads.
        pass(chain[i], i == 0);
        world.net.close_full_screen();
        EXPECT_EQ(game::GameManager::Instance().addcount, i + 1);
    }
}

// Loading is a plain test fixture without a parameter, so the parameter comes in through the
// interface class.
class PrefilledBar : public Loading, public ::testing::WithParamInterface<float> {};

TEST_P(PrefilledBar, ReachesHalfWayAtOnce) {
    initial_fill = GetParam();
    game::go_through_loading(world.engine, "Scene3");
    world.frame();
    world.frame();  // start: the routine runs up to its first wait
    EXPECT_EQ(world.count_log("Ads Play"), 1) << "the half-way point came at once";
    // After the same two frames, fills of 0.5 and 0.8 are still on the loading screen, while 1.0
    // has no steps left and has already switched.
    if (initial_fill >= 1) {
        EXPECT_EQ(world.engine.scene().name, "Scene3") << "a full bar loads the target at once";
    } else {
        EXPECT_EQ(world.engine.scene().name, "loading");
    }
}

INSTANTIATE_TEST_SUITE_P(Fills, PrefilledBar, ::testing::Values(0.5f, 0.8f, 1.0f));

}  // namespace
}  // namespace kiln::test
