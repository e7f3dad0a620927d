// The project's own ad network, in process, behind the ad client interface.
// Headless and desktop runs use it; tests drive it by hand.
//
//   TestAdNetwork net({.mode = FillMode::Fill, .load_delay = 0.5});
//   engine.set_ads(&net);
//   ... each frame: engine.frame(dt); net.update(engine.time());
//
// Initialisation completes on a worker thread, as a real network's may: the
// worker waits at a gate that update() opens once `init_delay` of game time
// has passed, and update() joins it before returning. The completion has
// therefore always been handed over by the same frame, so runs repeat exactly.
// Loads finish in update() once `load_delay` has passed: they fill, fail with a
// readable error, or never complete, as the mode says. It serves a children's
// game only: a request that is not marked child-directed, or that allows
// content above the rating G, fails with an error that says so, whatever the
// mode.
//
// What it shows (banners at their places and sizes, the full-screen ad with its
// close button) is reported for the window's overlay and for snapshots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads.h"

namespace kiln::ads {

enum class FillMode { Fill, Fail, Never };
// "fill", "fail" or "none"; false for anything else.
bool fill_mode_from_name(std::string_view name, FillMode& out);
const char* fill_mode_name(FillMode mode);
const char* banner_size_name(BannerSize size);
const char* ad_position_name(AdPosition position);

// A rectangle of the logical screen, in pixels, origin top-left.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
};
// Where a banner of `size` at `position` sits on a screen of the given size.
// The smart banner spans the screen's width.
ScreenRect banner_rect(BannerSize size, AdPosition position, float screen_w = 1280, float screen_h = 720);
// The full-screen panel and its close button.
ScreenRect full_screen_rect(float screen_w = 1280, float screen_h = 720);
ScreenRect close_button_rect(float screen_w = 1280, float screen_h = 720);
// Why the network will not fill `request`, or empty when it will.
std::string refusal(const AdRequest& request);

class TestAdNetwork : public AdClient {
public:
    struct Settings {
        FillMode mode = FillMode::Fill;
        double init_delay = 0.1;  // game seconds from initialize to its completion
        double load_delay = 0.5;  // game seconds from a load to its result
        std::string fail_message = "No fill: the test network has no ad for this request (code 3)";
        // Ad units whose loads fail whatever the mode.
        std::vector<std::string> failing_units{};
    };

    struct BannerState {
        int id = 0;
        std::string unit;
        BannerSize size = BannerSize::Standard;
        AdPosition position = AdPosition::Top;
        bool loaded = false;
        bool visible = true;  // shown once loaded, until hidden
        bool drawn() const { return loaded && visible; }
    };
    struct FullScreenState {
        int id = 0;
        std::string unit;
        bool rewarded = false;
    };

    TestAdNetwork();
    explicit TestAdNetwork(Settings settings);
    ~TestAdNetwork() override;
    TestAdNetwork(const TestAdNetwork&) = delete;
    TestAdNetwork& operator=(const TestAdNetwork&) = delete;

    // --- AdClient
    void initialize(InitDone done) override;
    std::unique_ptr<BannerView> create_banner(const std::string& unit_id, BannerSize size,
                                              AdPosition position) override;
    void load_interstitial(const std::string& unit_id, const AdRequest& request, InterstitialLoaded done) override;
    void load_rewarded(const std::string& unit_id, const AdRequest& request, RewardedLoaded done) override;

    // --- Driving it, on the main thread
    // Game time now; completes the initialisations and loads that are due.
    void update(double now);
    // The player presses the full-screen ad's close button. A rewarded ad
    // grants its reward first when `earn_reward`. False when none is showing.
    bool close_full_screen(bool earn_reward = true);
    Settings& settings();

    // --- What it shows
    std::vector<BannerState> banners() const;  // live views, in creation order
    std::optional<FullScreenState> showing() const;
    // The same without copies, for what draws them every frame: `fn` for each
    // live view in creation order, and the ad on the screen or null (good
    // until the network next changes).
    void each_banner(const std::function<void(const BannerState&)>& fn) const;
    const FullScreenState* shown() const;
    std::size_t pending_loads() const;
    int initialisations_pending() const;
    int initialisations_done() const;
    // Every operation the game called on the client, in order ("initialize",
    // "create_banner <unit>", "banner.load #3", "interstitial.show #5", ...).
    const std::vector<std::string>& calls() const;
    // Sees every operation and every result, for the trace: (what, detail).
    void set_observer(std::function<void(std::string_view, std::string_view)> observer);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace kiln::ads
