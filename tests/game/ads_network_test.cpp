// The in-process test ad network on its own: the gated worker-thread
// initialisation, timed loads in each fill mode, full-screen ads and banners.
#include <thread>

#include <gtest/gtest.h>

#include "platform/ads/test_network.h"

namespace kiln::ads {
namespace {

// What the ad manager sends: a children's game's request.
const AdRequest kChild{.child_directed = true, .max_content_rating = "G"};

// Two hand-overs are kept apart here. The callback runs on a worker once the network's clock
// reaches 0.1, and what it posts waits in the executor until drain runs it on this thread.
TEST(TestAdNetwork, InitialisationCompletesOnAWorkerAtAFixedTime) {
    TestAdNetwork net({.init_delay = 0.1});
    MainThreadExecutor exec;
    std::thread::id where;
    int ran = 0;
    net.update(0);
    // The worker writes where and this thread reads it with no lock. That is sound only because
    // update(0.1) is expected to return after the callback has finished, which the pending count
    // of 1 confirms.
    net.initialize([&](const InitStatus&) {
        where = std::this_thread::get_id();
        exec.post([&] { ++ran; });
    });
    EXPECT_EQ(net.initialisations_pending(), 1);
    // The request was made at time 0 with a delay of 0.1, so at 0.05 it is not yet due.
    net.update(0.05);
    EXPECT_EQ(exec.pending(), 0u) << "the worker waits for its time";
    net.update(0.1);
    EXPECT_EQ(net.initialisations_done(), 1);
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_EQ(exec.pending(), 1u) << "handed over before update returns";
    EXPECT_EQ(ran, 0) << "nothing runs until the main thread drains";
    EXPECT_EQ(exec.drain(), 1u);
    EXPECT_EQ(ran, 1);
}

// The executor is declared outside the inner block because the callback still posts to it while
// the network is being destroyed.
TEST(TestAdNetwork, DestroyingItLetsPendingWorkersFinish) {
    MainThreadExecutor exec;
    {
        // The clock is never advanced in this test, so a delay of 100 cannot run out. Only the
        // destructor can release the worker.
        TestAdNetwork net({.init_delay = 100});
        net.initialize([&](const InitStatus&) { exec.post([] {}); });
    }
    EXPECT_EQ(exec.pending(), 1u);
    // The task already queued goes as well as the late one: the count was 1 before close and is 0
    // afterwards.
    exec.close();
    exec.post([] {});
    EXPECT_EQ(exec.pending(), 0u) << "a closed executor drops late posts";
}

// What a load is expected to do in one mode. With both flags false the callback is not to run at
// all, which differs from a failure reported through an error.
struct ModeCase {
    FillMode mode;
    bool filled, failed;
};

class LoadModes : public ::testing::TestWithParam<ModeCase> {};

// Both kinds of load go through the same case, so each expected count is 2 or 0.
TEST_P(LoadModes, InterstitialAndRewardedLoadsFollowTheMode) {
    const ModeCase c = GetParam();
    TestAdNetwork net({.mode = c.mode, .load_delay = 0.5});
    int filled = 0, failed = 0;
    std::string error;
    std::unique_ptr<InterstitialAd> inter;
    // The clock is moved off zero first, to show that the delay counts from the request: 1.0 + 0.5
    // makes the loads due at 1.5, so 1.4 is still too early.
    net.update(1.0);
    net.load_interstitial("unit-i", kChild, [&](std::unique_ptr<InterstitialAd> ad, const LoadError* e) {
        // A filled load passes an ad and a null error, and the callback takes ownership of the ad.
        // It is kept in inter so that can_show can be asked after the callback has returned.
        if (ad && !e) ++filled, inter = std::move(ad);
        if (e) ++failed, error = e->text();
    });
    net.load_rewarded("unit-r", kChild, [&](std::unique_ptr<RewardedAd> ad, const LoadError* e) {
        if (ad && !e) ++filled;
        if (e) ++failed;
    });
    net.update(1.4);
    EXPECT_EQ(filled + failed, 0) << "nothing before the delay";
    net.update(1.5);
    // Going far past the due time catches a load that reports twice, which would push a count
    // above 2, and gives Never ample time to answer by mistake.
    net.update(100);
    EXPECT_EQ(filled, c.filled ? 2 : 0);
    EXPECT_EQ(failed, c.failed ? 2 : 0);
    if (c.failed) {
        EXPECT_NE(error.find("No fill"), std::string::npos) << "a readable error";
    }
    if (c.filled) {
        EXPECT_TRUE(inter->can_show());
    }
    // An answered request leaves the pending list whether it was filled or failed. Under Never
    // both requests stay on it.
    EXPECT_EQ(net.pending_loads(), c.mode == FillMode::Never ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadModes,
                         ::testing::Values(ModeCase{FillMode::Fill, true, false}, ModeCase{FillMode::Fail, false, true},
                                           ModeCase{FillMode::Never, false, false}));

TEST(TestAdNetwork, ModeNamesMatchTheCommandLine) {
    FillMode m;
    // The name "none" stands for no answer at all, not for an error; that one is "fail".
    EXPECT_TRUE(fill_mode_from_name("none", m));
    EXPECT_EQ(m, FillMode::Never);
    EXPECT_TRUE(fill_mode_from_name("fail", m));
    EXPECT_FALSE(fill_mode_from_name("sometimes", m));
}

TEST(TestAdNetwork, FullScreenAdsShowOnceAndCloseWithTheirButton) {
    TestAdNetwork net({.load_delay = 0});
    std::vector<std::unique_ptr<InterstitialAd>> ads;
    std::unique_ptr<RewardedAd> rewarded;
    // The checks below take ads[0] to be u0, so they rely on loads that are due together being
    // delivered in the order they were requested.
    for (int i = 0; i < 2; ++i)
        net.load_interstitial("u" + std::to_string(i), kChild, [&](std::unique_ptr<InterstitialAd> ad, const LoadError*) {
            ads.push_back(std::move(ad));
        });
    net.load_rewarded("r", kChild, [&](std::unique_ptr<RewardedAd> ad, const LoadError*) { rewarded = std::move(ad); });
    net.update(0);
    // This must be an ASSERT: the lines below index both elements, and going on with fewer would
    // read past the end of the vector.
    ASSERT_EQ(ads.size(), 2u);
    std::vector<std::string> seen;
    ads[0]->on_closed([&] { seen.push_back("closed"); });

    EXPECT_FALSE(net.close_full_screen()) << "nothing to close";
    ads[0]->show();
    ASSERT_TRUE(net.showing());
    EXPECT_EQ(net.showing()->unit, "u0");
    EXPECT_FALSE(ads[0]->can_show()) << "a shown ad can no longer be shown";
    EXPECT_THROW(ads[1]->show(), AdClientError) << "one full-screen ad at a time";
    // The closed handler runs inside this call, since seen is checked straight after it with no
    // update between.
    EXPECT_TRUE(net.close_full_screen());
    EXPECT_EQ(seen, std::vector<std::string>{"closed"});
    EXPECT_FALSE(net.showing());
    EXPECT_THROW(ads[0]->show(), AdClientError);

    rewarded->on_closed([&] { seen.push_back("rewarded closed"); });
    // The reward handler is passed to show, while the closed handler was set beforehand. Closing
    // the ad must have run both by the time it returns, with the reward first so that a game can
    // act on it in its closed handler.
    rewarded->show([&](const Reward& r) { seen.push_back("reward " + std::to_string(r.amount)); });
    EXPECT_TRUE(net.close_full_screen());
    EXPECT_EQ(seen, (std::vector<std::string>{"closed", "reward 1", "rewarded closed"})) << "the reward comes first";

    // destroy ends the ad but leaves the object itself alive, so later calls are still valid C++
    // and are answered with an exception or false.
    ads[1]->destroy();
    EXPECT_THROW(ads[1]->show(), AdClientError);
    EXPECT_FALSE(ads[1]->can_show());
}

TEST(TestAdNetwork, ClosedHandlerMayDestroyItsOwnAd) {
    TestAdNetwork net({.load_delay = 0});
    std::unique_ptr<InterstitialAd> ad;
    net.load_interstitial("u", kChild, [&](std::unique_ptr<InterstitialAd> a, const LoadError*) { ad = std::move(a); });
    net.update(0);
    // The reset deletes the ad in the middle of its own closing, so close_full_screen must not
    // touch the ad once this handler returns. The reset comes last because the handler may go with
    // the ad, and nothing captured is used after it.
    ad->on_closed([&] {
        ad->destroy();
        ad.reset();
    });
    ad->show();
    EXPECT_TRUE(net.close_full_screen());
    EXPECT_EQ(ad, nullptr);
}

TEST(TestAdNetwork, BannersLoadShowHideAndGo) {
    TestAdNetwork net({.load_delay = 0.5});
    int loaded = 0;
    auto view = net.create_banner("b", BannerSize::Smart, AdPosition::Bottom);
    view->on_loaded([&] { ++loaded; });
    // A view is listed from its creation, before any load; drawn tells whether it would appear on
    // the screen.
    ASSERT_EQ(net.banners().size(), 1u);
    EXPECT_FALSE(net.banners()[0].drawn()) << "a new view is not loaded";
    view->load(kChild);
    net.update(0.5);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(net.banners()[0].drawn());
    // Hiding keeps the view in the list and keeps it loaded, so show brings it back without
    // another load. destroy takes it off the list.
    view->hide();
    EXPECT_FALSE(net.banners()[0].drawn());
    view->show();
    EXPECT_TRUE(net.banners()[0].drawn());
    view->destroy();
    EXPECT_TRUE(net.banners().empty());
    EXPECT_THROW(view->show(), AdClientError);

    auto other = net.create_banner("b", BannerSize::Standard, AdPosition::Top);
    other->load(kChild);
    other->destroy();
    net.update(10);
    EXPECT_EQ(loaded, 1) << "a view destroyed while loading never reports";
}

// Only a request marked child-directed with the rating G is filled; any
// other fails, whatever the mode, with an error saying what was missing.
TEST(TestAdNetwork, RefusesRequestsNotFitForChildren) {
    struct Case {
        AdRequest request;
        const char* error;  // a part of the error; null: filled
    } cases[] = {
        {kChild, nullptr},
        {AdRequest{}, "not marked child-directed"},
        {{.child_directed = false, .max_content_rating = "G"}, "not marked child-directed"},
        {{.child_directed = true, .max_content_rating = ""}, "no maximum content rating"},
        {{.child_directed = true, .max_content_rating = "PG"}, "\"PG\", above G"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh network, so banners()[0] and the recorded events belong to that
        // case alone.
        TestAdNetwork net({.mode = FillMode::Fill, .load_delay = 0});
        std::vector<std::string> events;
        net.set_observer([&](std::string_view what, std::string_view detail) {
            events.push_back(std::string(what) + " " + std::string(detail));
        });
        // The text starts as "none" so that a load that never calls back shows up in the failure
        // message as such, and not as an empty error.
        std::string error = "none";
        bool filled = false;
        net.load_interstitial("u", c.request, [&](std::unique_ptr<InterstitialAd> ad, const LoadError* e) {
            filled = ad && !e;
            if (e) error = e->text();
        });
        bool rewarded_filled = false;
        net.load_rewarded("r", c.request,
                          [&](std::unique_ptr<RewardedAd> ad, const LoadError* e) { rewarded_filled = ad && !e; });
        // The banner is asked for last because its failure is looked up as events.back(). A banner
        // load has no error callback here, so the observer is where its reason can be read.
        auto banner = net.create_banner("b", BannerSize::Standard, AdPosition::Top);
        banner->load(c.request);
        net.update(0);
        const std::string label = c.error ? c.error : "filled";
        EXPECT_EQ(filled, c.error == nullptr) << label;
        EXPECT_EQ(rewarded_filled, c.error == nullptr) << label;
        EXPECT_EQ(net.banners()[0].loaded, c.error == nullptr) << label;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // rfind with position 0 matches at the very start or not at all, so this tests for a
            // prefix.
            EXPECT_EQ(error.rfind("Request refused: ", 0), 0u) << error;
            EXPECT_NE(events.back().find(c.error), std::string::npos) << "the banner's failure says why: "
                                                                       << events.back();
        }
    }
}

// The rectangles follow from a 1280x720 screen. Standard at the top is centred at (1280 - 320) / 2
// = 480; at the bottom right it starts at 1280 - 320 = 960 and 720 - 50 = 670. The medium
// rectangle is centred at 490 and 235, and Smart takes the full width.
TEST(TestAdNetwork, BannerPlacesAndSizes) {
    struct Case {
        BannerSize size;
        AdPosition pos;
        ScreenRect want;
    } cases[] = {
        {BannerSize::Standard, AdPosition::Top, {480, 0, 320, 50}},
        {BannerSize::Standard, AdPosition::BottomRight, {960, 670, 320, 50}},
        {BannerSize::Smart, AdPosition::Bottom, {0, 670, 1280, 50}},
        {BannerSize::MediumRectangle, AdPosition::Center, {490, 235, 300, 250}},
        {BannerSize::MediumRectangle, AdPosition::TopLeft, {0, 0, 300, 250}},
        {BannerSize::MediumRectangle, AdPosition::BottomLeft, {0, 470, 300, 250}},
    };
    for (const Case& c : cases) {
        ScreenRect r = banner_rect(c.size, c.pos);
        EXPECT_EQ(r.x, c.want.x) << banner_size_name(c.size) << " " << ad_position_name(c.pos);
        EXPECT_EQ(r.y, c.want.y) << banner_size_name(c.size) << " " << ad_position_name(c.pos);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

}  // namespace
}  // namespace kiln::ads
