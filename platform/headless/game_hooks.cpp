/*
 * Owns the process's one test ad network and plugs it into headless runs through the hooks.
 * Installing the hooks stores three functions; the setup one builds a network for a run, hands the
 * engine a raw pointer to it and chains an update onto the engine's after-frame callback. The
 * closing and snapshot hooks then reach the same network through a shared slot and cope with the
 * slot still being empty.
 */
#include "platform/headless/game_hooks.h"

#include <memory>

#include "game/ads/mob_ads_network.h"
#include "platform/headless/hooks.h"

namespace kiln::headless {

namespace {

std::unique_ptr<ads::TestAdNetwork>& network_slot() {
    static std::unique_ptr<ads::TestAdNetwork> net;
    return net;
}

// The observer and the frame callback keep a reference to the engine, so the engine has to outlive
// their use.
void setup_ads(Engine& engine, const std::string& mode) {
    ads::TestAdNetwork::Settings settings;
    if (!ads::fill_mode_from_name(mode, settings.mode))
        engine.log().error(LogItem::Ads, "--ads " + mode + ": expected fill, fail or none; using fill");
    auto& net = network_slot();
    // Detach first: the assignment below destroys the network of an earlier setup, and the engine
    // would be left holding a pointer to it.
    engine.set_ads(nullptr);
    net = std::make_unique<ads::TestAdNetwork>(settings);
    net->set_observer([&engine](std::string_view what, std::string_view detail) {
        // The trace is looked up at each event, so one set after this call still receives the ad
        // lines, and a run without one drops them.
        if (TraceSink* t = engine.trace()) t->ad(what, detail);
    });
    engine.set_ads(net.get());
    // After each frame the network catches up with game time, so loads and
    // the hand-over of initialisation land on the same frames in every run.
    engine.after_frame = [&engine, prev = std::move(engine.after_frame)] {
        // The callback that was there before runs first. Dropping it would silently cut off
        // whoever installed it.
        if (prev) prev();
        // The slot is read afresh each frame, so the update goes to the network that is current
        // then.
        if (auto& n = network_slot()) n->update(engine.time());
    };
}

// Gives JSON null before setup. Without a game ad manager the object still holds "initialized" as
// false, but lacks the banner status, interstitial and rewarded keys.
Json ads_state(Engine& engine) {
    auto& net = network_slot();
    if (!net) return nullptr;
    Json j = Json::object();
    j["mode"] = ads::fill_mode_name(net->settings().mode);
    const game::MobAdsNetwork* m = game::MobAdsNetwork::instance;
    j["initialized"] = m ? m->initialized : false;
    if (m) {
        j["statusOfBanner"] = m->statusOfBanner == game::MobAdsNetwork::Hide ? "Hide" : "Show";
        j["statusOfCustomBanner"] = m->statusOfCustomBanner == game::MobAdsNetwork::Hide ? "Hide" : "Show";
        j["interstitials"] = Json::array({m->has_interstitial(1), m->has_interstitial(2), m->has_interstitial(3)});
        j["rewardedLoaded"] = m->rewarded_loaded();
    }
    Json banners = Json::array();
    for (const auto& b : net->banners()) {
        ads::ScreenRect r = ads::banner_rect(b.size, b.position);
        banners.push_back({{"id", b.id},
                           {"unit", b.unit},
                           {"size", ads::banner_size_name(b.size)},
                           {"position", ads::ad_position_name(b.position)},
                           {"loaded", b.loaded},
                           {"visible", b.visible},
                           {"rect", Json::array({num(r.x), num(r.y), num(r.w), num(r.h)})}});
    }
    j["banners"] = std::move(banners);
    if (auto s = net->showing())
        j["showing"] = {{"id", s->id}, {"unit", s->unit}, {"kind", s->rewarded ? "rewarded" : "interstitial"}};
    else
        j["showing"] = nullptr;
    j["pendingLoads"] = net->pending_loads();
    (void)engine;
    return j;
}

}  // namespace

void install_game_hooks() {
    Hooks& h = hooks();
    h.setup_ads = setup_ads;
    h.close_ad = [](Engine&) {
        auto& n = network_slot();
        return n && n->close_full_screen();
    };
    h.ads_state = ads_state;
}

ads::TestAdNetwork* test_ad_network() { return network_slot().get(); }

}  // namespace kiln::headless
