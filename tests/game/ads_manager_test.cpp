// The ad manager against the test ad network: consent before any client
// call, the hand-over of initialisation, banners, interstitial slots and the
// rewarded ad.
#include <gtest/gtest.h>

#include "game/common/grown_up.h"

#include "tests/game/shell_world.h"

namespace kiln::test {
namespace {

using game::MobAdsNetwork;

class AdsManager : public ::testing::Test {
protected:
    // The network answers an initialisation after 0.1 s and a load after 0.5 s. Waits in the tests
    // are chosen around these two figures.
    AdsManager() {
        world.net.settings() = {.init_delay = 0.1, .load_delay = 0.5};
        SceneObject& o = world.engine.create("AdsManager");
        manager = &world.engine.attach<MobAdsNetwork>(o);
    }
    // Consent on record, initialised, and every first load finished.
    void ready() {
        // Consent has to come first, or InitializeAds() reaches no client call. The 0.6 s at the
        // end outlast the 0.5 s load delay, so the loads begun by initialisation have landed. A
        // failed ASSERT leaves only this helper, not the test that called it.
        world.consent();
        manager->InitializeAds();
        ASSERT_TRUE(world.until([&] { return manager->initialized; }));
        world.seconds(0.6);
    }
    // Gives an empty string when no full-screen ad is up, so a test can compare without checking
    // the pointer.
    std::string showing_unit() { return world.net.showing() ? world.net.showing()->unit : ""; }

    ShellWorld world;
    MobAdsNetwork* manager = nullptr;
};

TEST_F(AdsManager, NoClientOperationRunsBeforeConsent) {
    int fails = 0, successes = 0;
    // Goes through the whole interface twice, so a first refused call cannot open the way for a
    // second. Only the ShowRewardedAd() form with callbacks reports back, once a round, which
    // makes two failures.
    for (int round = 0; round < 2; ++round) {
        manager->InitializeAds();
        manager->ShowBanner();
        manager->HideBanner();
        manager->RemoveBanner();
        manager->ShowCustomBanner();
        manager->HideCustomBanner();
        manager->RequestBanner();
        manager->RequestCustomBanner();
        manager->RequestInterstitial1();
        manager->RequestInterstitial2();
        manager->RequestInterstitial3();
        manager->ShowInterstitial();
        manager->CreateAndLoadRewardedAd();
        manager->ShowRewardedAd();
        manager->ShowRewardedAd([&] { ++successes; }, [&] { ++fails; });
        world.seconds(2);
    }
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // entry; on an empty list it is not reached.
    EXPECT_TRUE(world.net.calls().empty()) << world.net.calls().front();
    EXPECT_FALSE(manager->initialized);
    EXPECT_EQ(fails, 2) << "the caller still hears that no rewarded ad is there";
    EXPECT_EQ(successes, 0);

    world.consent();
    manager->InitializeAds();
    // No time passes after InitializeAds(), so "initialize" must stand alone. Any other entry
    // would mean that a call made before consent had been kept and run later.
    EXPECT_EQ(world.net.calls(), std::vector<std::string>{"initialize"});
}

TEST_F(AdsManager, InitialisationIsHandedToTheMainThreadAtAFixedFrame) {
    world.consent();
    world.frame();  // t = 1/60
    manager->InitializeAds();
    // Due at t = 1/60 + 0.1: the worker is let through after frame 7, and the
    // executor drains in frame 8's per-frame work.
    std::uint64_t seen_at = 0;
    // Stops on the first frame that sees the flag; `seen_at` can use 0 for not yet, since the
    // count is above 0 after a frame. The limit of 20 ends the loop if the flag does not come.
    for (int i = 0; i < 20 && !seen_at; ++i) {
        world.frame();
        if (manager->initialized) seen_at = world.engine.frame_count();
    }
    EXPECT_EQ(seen_at, 8u);
    // The order is part of what is checked: banner, custom banner, three interstitial slots,
    // rewarded ad. Each view gets its loaded callback before its load starts, so a completion
    // cannot come without a listener.
    const std::vector<std::string> want = {
        "initialize",
        "create_banner ca-app-pub-3940256099942544/6300978111 banner Top #1",
        "banner.on_loaded #1",
        "banner.load #1",
        "create_banner ca-app-pub-3940256099942544/6300978111 mediumRectangle Top #2",
        "banner.on_loaded #2",
        "banner.load #2",
        "load_interstitial ca-app-pub-3940256099942544/1033173712",
        "load_interstitial ca-app-pub-3940256099942544/1033173712",
        "load_interstitial ca-app-pub-3940256099942544/1033173712",
        "load_rewarded ca-app-pub-3940256099942544/5224354917",
    };
    EXPECT_EQ(world.net.calls(), want);

    manager->InitializeAds();
    world.seconds(1);
    EXPECT_EQ(world.count_calls("initialize"), 1) << "nothing once initialised";
}

// The second call finds the manager not yet initialised, so it goes through as well and the
// follow-up runs twice. After 0.3 s the initialisations are done but loads need until about 0.6 s,
// hence nothing is drawn. The doubled follow-up still leaves only one view of each sort.
TEST_F(AdsManager, TwoCallsBeforeCompletionBothLeadToTheFollowUp) {
    world.consent();
    manager->InitializeAds();
    manager->InitializeAds();
    world.seconds(0.3);
    EXPECT_EQ(world.count_calls("initialize"), 2);
    EXPECT_EQ(world.count_calls("load_rewarded"), 2);
    EXPECT_EQ(world.drawn_banners().size(), 0u);
    world.seconds(0.6);
    EXPECT_EQ(world.net.banners().size(), 2u) << "one banner and one custom banner held";
}

TEST_F(AdsManager, ABannerShownBeforeInitialisationIsReplacedAfterIt) {
    world.consent();
    manager->InitializeAds();
    // Creates view #1 at once, without waiting for initialisation. The follow-up then requests its
    // own banner, which destroys #1 and takes id 2, and the wish to show carries over to the new
    // view.
    manager->ShowBanner();
    EXPECT_EQ(world.count_calls("create_banner"), 1) << "a banner is requested at once";
    ASSERT_TRUE(world.until([&] { return manager->initialized; }));
    ASSERT_EQ(world.net.banners().size(), 2u);
    EXPECT_EQ(world.net.banners()[0].id, 2) << "view #1 was destroyed and replaced";
    EXPECT_EQ(world.count_calls("banner.destroy #1"), 1);
    world.seconds(0.6);
    auto drawn = world.drawn_banners();
    ASSERT_EQ(drawn.size(), 2u) << "banner and custom banner show once loaded";
    EXPECT_EQ(drawn[0].size, ads::BannerSize::Standard);
    EXPECT_EQ(drawn[1].size, ads::BannerSize::MediumRectangle);
}

TEST_F(AdsManager, ABannerHiddenWhileLoadingStaysHidden) {
    world.consent();
    manager->ShowBanner();
    // Hidden before the load is finished. The late load may mark the view as loaded but must not
    // make it visible; showing it afterwards uses the same view, so create_banner stays at one.
    manager->HideBanner();
    world.seconds(1);
    ASSERT_EQ(world.net.banners().size(), 1u);
    EXPECT_TRUE(world.net.banners()[0].loaded);
    EXPECT_FALSE(world.net.banners()[0].visible);
    EXPECT_EQ(manager->statusOfBanner, MobAdsNetwork::Hide);
    manager->ShowBanner();
    EXPECT_TRUE(world.net.banners()[0].drawn());
    EXPECT_EQ(world.count_calls("create_banner"), 1) << "a held view is shown, not requested again";
}

TEST_F(AdsManager, CustomBannerObeysItsStatusWhenItLoads) {
    world.consent();
    // The status is set before there is any view, and the load has to respect it when it lands.
    // Showing and hiding then act on the held view.
    manager->statusOfCustomBanner = MobAdsNetwork::Hide;
    manager->RequestCustomBanner();
    world.seconds(1);
    ASSERT_EQ(world.net.banners().size(), 1u);
    EXPECT_FALSE(world.net.banners()[0].drawn());
    manager->ShowCustomBanner();
    EXPECT_TRUE(world.net.banners()[0].drawn());
    manager->HideCustomBanner();
    EXPECT_FALSE(world.net.banners()[0].drawn());
}

TEST_F(AdsManager, RemoveThenShowRequestsANewBanner) {
    world.consent();
    manager->ShowBanner();
    world.seconds(1);
    manager->RemoveBanner();
    EXPECT_TRUE(world.net.banners().empty());
    EXPECT_FALSE(manager->has_banner());
    // A second removal with nothing held must pass quietly. The following ShowBanner() then has no
    // view to reuse and requests one, the second create_banner of the test.
    manager->RemoveBanner();  // nothing held: nothing to do
    manager->ShowBanner();
    EXPECT_EQ(world.count_calls("create_banner"), 2);
}

// Each request replaces the view before it, so one is held throughout. Position 42 names no place
// on the screen: the banner goes to Top and an error tells the field and the value.
TEST_F(AdsManager, BannerTypeAndPositionChooseTheView) {
    world.consent();
    struct Case {
        int type, position;
        ads::BannerSize size;
        ads::AdPosition pos;
    } cases[] = {{MobAdsNetwork::SmartBanner, 1, ads::BannerSize::Smart, ads::AdPosition::Bottom},
                 {MobAdsNetwork::Banner, 5, ads::BannerSize::Standard, ads::AdPosition::BottomRight},
                 {MobAdsNetwork::Banner, 42, ads::BannerSize::Standard, ads::AdPosition::Top}};
    for (const Case& c : cases) {
        manager->_bannerType = c.type;
        manager->_bannerPosition = c.position;
        manager->RequestBanner();
        ASSERT_EQ(world.net.banners().size(), 1u) << "one view held at a time";
        EXPECT_EQ(world.net.banners()[0].size, c.size);
        EXPECT_EQ(world.net.banners()[0].position, c.pos);
    }
    EXPECT_TRUE(world.logged_starting("MobAdsNetwork on \"AdsManager\" field _bannerPosition: 42", LogLevel::Error));
}

TEST_F(AdsManager, ASecondManagerIsDestroyedAndTheFirstStays) {
    SceneObject& second = world.engine.create("AdsManager2");
    // `instance` still points to the first manager directly after the second is attached, but the
    // second object disappears only with the next frame, so the count by name is checked after it.
    world.engine.attach<MobAdsNetwork>(second);
    EXPECT_EQ(MobAdsNetwork::instance, manager);
    world.frame();
    EXPECT_EQ(world.objects_named("AdsManager2"), 0);
    EXPECT_EQ(world.objects_named("AdsManager"), 1);
    EXPECT_TRUE(world.engine.find("AdsManager")->keep_across_loads);
    EXPECT_EQ(MobAdsNetwork::instance, manager);
}

TEST_F(AdsManager, ManagerGoneBeforeInitialisationCompletes) {
    world.consent();
    manager->InitializeAds();
    // Destroyed before the 0.1 s are over. The network still finishes its initialisation and
    // counts it, but no banner may be created for a manager that is gone, and `instance` has to be
    // null by then.
    world.engine.destroy(*world.engine.find("AdsManager"));
    world.frame();
    EXPECT_EQ(MobAdsNetwork::instance, nullptr);
    world.seconds(1);  // the late completion posts into a closed executor
    EXPECT_EQ(world.net.initialisations_done(), 1);
    EXPECT_EQ(world.count_calls("create_banner"), 0);
}

// --- Interstitials

TEST_F(AdsManager, InterstitialSlotsServeInOrderAndReloadAfterClosing) {
    world.net.settings().load_delay = 0.5;
    // Different unit names let showing_unit() tell which slot was served. They are set before
    // ready(), because the loads that follow initialisation use them.
    manager->Admob_Interstitial1 = "unit-1";
    manager->Admob_Interstitial2 = "unit-2";
    manager->Admob_Interstitial3 = "unit-3";
    ready();
    EXPECT_EQ(world.count_log("Interstitial ad1 loaded with response : "), 1);

    const std::vector<std::string> order = {"unit-1", "unit-2", "unit-3"};
    for (const std::string& unit : order) {
        manager->ShowInterstitial();
        EXPECT_EQ(showing_unit(), unit);
        world.net.close_full_screen();  // no time passes: the closed slot is still reloading
    }
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(world.count_log("Interstitial ad" + std::to_string(n) + " full screen content closed."), 1);
    // One load from initialisation and one from closing slot 2. Closing the other slots must not
    // add to it.
    EXPECT_EQ(world.count_calls("load_interstitial unit-2"), 2) << "closing slot 2 reloads slot 2 once";

    int loads = world.count_calls("load_interstitial");
    // With all three slots still loading nothing can be shown, and each slot is requested again
    // beside the load already under way. Slot 1 therefore lands three times in all: the first
    // load, the one after closing and this one.
    manager->ShowInterstitial();
    EXPECT_EQ(showing_unit(), "") << "no slot ready";
    EXPECT_EQ(world.count_calls("load_interstitial"), loads + 3) << "all three reload, in order";
    EXPECT_EQ(world.net.calls().back(), "load_interstitial unit-3");
    world.seconds(0.6);
    EXPECT_EQ(world.count_log("Interstitial ad1 loaded with response : "), 3) << "two loads in flight both land";
    EXPECT_TRUE(manager->has_interstitial(1));
    manager->ShowInterstitial();
    EXPECT_EQ(showing_unit(), "unit-1");
}

TEST_F(AdsManager, AFailedSlotIsSkipped) {
    manager->Admob_Interstitial1 = "unit-1";
    manager->Admob_Interstitial2 = "unit-2";
    // Only unit-1 finds no ad. Slot 1 stays empty, so the first ShowInterstitial() has to fall
    // through to slot 2.
    world.net.settings().failing_units = {"unit-1"};
    ready();
    EXPECT_TRUE(world.logged_starting(
        "interstitial ad1 failed to load an ad with error : No fill: the test network has no ad", LogLevel::Error));
    EXPECT_FALSE(manager->has_interstitial(1));
    manager->ShowInterstitial();
    EXPECT_EQ(showing_unit(), "unit-2");
}

TEST_F(AdsManager, AClientErrorWhileShowingIsLoggedAndEndsTheOperation) {
    ready();
    manager->ShowInterstitial();
    ASSERT_TRUE(world.net.showing());
    int calls = static_cast<int>(world.net.calls().size());
    // Another full-screen ad is up: the client refuses; slot 2 was ready.
    manager->ShowInterstitial();
    EXPECT_TRUE(world.logged_starting("another full-screen ad is on the screen", LogLevel::Info));
    // The count stays at the three loads of initialisation: the refusal must not be taken for a
    // lack of ready slots, which would request them all again.
    EXPECT_EQ(world.count_calls("load_interstitial"), 3) << "no reloads after the error";
    EXPECT_GT(static_cast<int>(world.net.calls().size()), calls);
}

// --- The rewarded ad

TEST_F(AdsManager, RewardedCallbacksBeforeLoadingAndWhileReloading) {
    int success = 0, fail = 0;
    auto S = [&] { ++success; };
    auto F = [&] { ++fail; };
    world.consent();
    // Nothing is loaded, so the failure callback runs at once and the call also starts the load
    // that the next step waits for.
    manager->ShowRewardedAd(S, F);
    EXPECT_EQ(fail, 1) << "nothing loaded yet";
    EXPECT_EQ(world.count_calls("load_rewarded"), 1);
    world.seconds(0.6);
    EXPECT_TRUE(manager->rewarded_loaded());

    manager->ShowRewardedAd(S, F);
    ASSERT_TRUE(world.net.showing());
    EXPECT_TRUE(world.net.showing()->rewarded);
    // Closes the ad with the reward earned, which is what makes the success callback run. Closing
    // also starts the reload.
    world.net.close_full_screen(true);
    EXPECT_EQ(success, 1);
    // The reload is under way and the flag is still set: neither callback runs.
    manager->ShowRewardedAd(S, F);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(fail, 1);
    EXPECT_FALSE(world.net.showing());
    EXPECT_TRUE(manager->rewarded_loaded());
    // The reload starts before the close is logged.
    int reload = world.index_in_journal("ad load_rewarded ca-app-pub-3940256099942544/5224354917");
    // Compares positions in the common journal, where the load call has to stand before the log
    // line about closing.
    EXPECT_LT(reload, world.index_in_journal("log Rewarded ad full screen content closed."));
    // One load from the first attempt and one from closing. The attempt made during the reload
    // must not start a third.
    EXPECT_EQ(world.count_calls("load_rewarded"), 2);
}

TEST_F(AdsManager, AFailedRewardedLoadClearsTheFlag) {
    world.consent();
    manager->CreateAndLoadRewardedAd();
    world.seconds(0.6);
    ASSERT_TRUE(manager->rewarded_loaded());
    // Switched only after a first load has succeeded, so the flag is set and the failing load has
    // something to clear. The flag changes when the result arrives, not when the load is
    // requested.
    world.net.settings().mode = ads::FillMode::Fail;
    manager->CreateAndLoadRewardedAd();
    EXPECT_TRUE(manager->rewarded_loaded()) << "kept while the reload is under way";
    world.seconds(0.6);
    EXPECT_FALSE(manager->rewarded_loaded());
    EXPECT_TRUE(world.logged_starting("Rewarded ad failed to load an ad with error : No fill", LogLevel::Error));
    int loads = world.count_calls("load_rewarded");
    manager->ShowRewardedAd();
    EXPECT_EQ(world.count_calls("load_rewarded"), loads + 1) << "the plain form reloads when nothing is ready";
}

// The store page opens for a grown-up who passed the gate, at a web address
// the desktop opens too; never for a plain call.
TEST_F(AdsManager, RateUsOpensTheStorePageOnlyThroughTheGate) {
    // The package name becomes the id in the store address. Outside with_grown_up() the call opens
    // nothing and logs an error.
    manager->PackageName = "com.example.kiln";
    manager->RateUs();
    EXPECT_TRUE(world.device.links.empty());
    EXPECT_TRUE(world.logged_starting("MobAdsNetwork.RateUs (the store link) needs a grown-up", LogLevel::Error));
    game::with_grown_up([&] {
        manager->RateUs();
        // A name with a space and an option in it is refused even inside the gate: the list of
        // links must hold just the first address, and the error names the field.
        manager->PackageName = "x --exec=evil";
        manager->RateUs();
    });
    EXPECT_EQ(world.device.links,
              std::vector<std::string>{"https://store.example/store/apps/details?id=com.example.kiln"});
    EXPECT_TRUE(world.logged_starting("MobAdsNetwork field PackageName", LogLevel::Error));
}

}  // namespace
}  // namespace kiln::test
