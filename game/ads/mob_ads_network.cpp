/*
 * Runs one process-wide manager for two banners, three interstitial slots and a rewarded ad on top
 * of the engine's ad client. InitializeAds starts the client, whose completion is posted to an
 * executor; update() drains it, and after_init() then requests each ad. Requests go through
 * client(), which gives nothing until consent is on record, so without it they return quietly. A
 * banner's wanted state lives in its status field, while panels registered as covers can hide it
 * for a time without changing that state. Client calls run inside guard(), which turns standard
 * exceptions into log lines, and ad callbacks are wrapped by while_alive() so that they do nothing
 * once the manager has gone.
 */
#include "game/ads/mob_ads_network.h"

#include <exception>
#include <utility>

#include "game/common/grown_up.h"
#include "game/common/prefs_keys.h"
#include "game/common/store_link.h"

namespace kiln::game {

// Binds step and field names to members, in a table built on the first call and shared afterwards.
// ShowRewardedAd is overloaded, so the cast picks the form without arguments; the one taking
// callbacks is reachable from C++ only.
const BehaviourClass& MobAdsNetwork::klass() {
    static const BehaviourClass c = BehaviourClass::of<MobAdsNetwork>(
        "MobAdsNetwork",
        {step("InitializeAds", &MobAdsNetwork::InitializeAds), step("ShowBanner", &MobAdsNetwork::ShowBanner),
         step("HideBanner", &MobAdsNetwork::HideBanner), step("RemoveBanner", &MobAdsNetwork::RemoveBanner),
         step("ShowCustomBanner", &MobAdsNetwork::ShowCustomBanner),
         step("HideCustomBanner", &MobAdsNetwork::HideCustomBanner),
         step("RequestBanner", &MobAdsNetwork::RequestBanner),
         step("RequestCustomBanner", &MobAdsNetwork::RequestCustomBanner), step("RateUs", &MobAdsNetwork::RateUs),
         step("RequestInterstitial1", &MobAdsNetwork::RequestInterstitial1),
         step("RequestInterstitial2", &MobAdsNetwork::RequestInterstitial2),
         step("RequestInterstitial3", &MobAdsNetwork::RequestInterstitial3),
         step("ShowInterstitial", &MobAdsNetwork::ShowInterstitial),
         step("CreateAndLoadRewardedAd", &MobAdsNetwork::CreateAndLoadRewardedAd),
         step<MobAdsNetwork>("ShowRewardedAd", static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::ShowRewardedAd))},
        {field("PackageName", &MobAdsNetwork::PackageName), field("_bannerType", &MobAdsNetwork::_bannerType),
         field("_bannerPosition", &MobAdsNetwork::_bannerPosition),
         field("statusOfBanner", &MobAdsNetwork::statusOfBanner), field("Admob_Banner", &MobAdsNetwork::Admob_Banner),
         field("_customBannerPosition", &MobAdsNetwork::_customBannerPosition),
         field("statusOfCustomBanner", &MobAdsNetwork::statusOfCustomBanner),
         field("Admob_Custom_Banner", &MobAdsNetwork::Admob_Custom_Banner),
         field("Admob_Interstitial1", &MobAdsNetwork::Admob_Interstitial1),
         field("Admob_Interstitial2", &MobAdsNetwork::Admob_Interstitial2),
         field("Admob_Interstitial3", &MobAdsNetwork::Admob_Interstitial3),
         field("Admob_Rewarded", &MobAdsNetwork::Admob_Rewarded),
         field("storeAppLinkPrefix", &MobAdsNetwork::storeAppLinkPrefix),
         field("tagForChildDirectedTreatment", &MobAdsNetwork::tagForChildDirectedTreatment),
         field("maxAdContentRating", &MobAdsNetwork::maxAdContentRating),
         field("initialized", &MobAdsNetwork::initialized)});
    return c;
}

MobAdsNetwork::~MobAdsNetwork() {
    // A duplicate destroyed by on_enable() is not the registered instance, so its end must leave
    // the pointer to the first manager alone.
    if (instance == this) instance = nullptr;
    executor_->close();  // a late initialisation callback now posts into nothing
}

// When the object is created: one manager for the whole process.
void MobAdsNetwork::on_enable() {
    // Enabling can happen more than once for the same object; the set-up below must run only the
    // first time.
    if (awake_) return;
    awake_ = true;
    engine().keep_across_loads(object());
    // The manager already registered wins and the newcomer's object is destroyed. An instance that
    // is itself marked destroyed does not count, so the newcomer takes its place.
    if (instance && instance != this && !instance->destroyed()) {
        engine().destroy(object());
        return;
    }
    instance = this;
}

// Posted work runs here, on the thread that updates the manager. Covers are checked again each
// frame because a panel may be closed or destroyed without calling UncoverBanners.
void MobAdsNetwork::update() {
    executor_->drain();
    apply_covers();
}

// Built anew for each load, so a change to the child-directed tag or content rating applies from
// the next request on.
ads::AdRequest MobAdsNetwork::request() const {
    return ads::AdRequest{.child_directed = tagForChildDirectedTreatment, .max_content_rating = maxAdContentRating};
}

// --- Covers ------------------------------------------------------------------

void MobAdsNetwork::CoverBanners(const Behaviour& panel) {
    covers_.insert(panel.id());
    apply_covers();
}

void MobAdsNetwork::UncoverBanners(const Behaviour& panel) {
    covers_.erase(panel.id());
    apply_covers();
}

// Panels are held by id and looked up each time, so one that is gone, disabled or inside an
// inactive hierarchy stops counting by itself. A single panel still in view is enough to cover the
// banners.
bool MobAdsNetwork::banners_covered() const {
    for (std::uint64_t id : covers_) {
        const Behaviour* b = engine().behaviour_by_id(id);
        if (b && !b->destroyed() && b->enabled() && !b->object().destroyed && b->object().active_in_hierarchy())
            return true;
    }
    return false;
}

// Showing a banner must go through here: while a panel covers the banners, a wanted banner is
// hidden instead, and apply_covers() brings it back later.
void MobAdsNetwork::present(ads::BannerView& view) {
    guard([&] {
        if (banners_covered())
            view.hide();
        else
            view.show();
    });
}

void MobAdsNetwork::apply_covers() {
    bool covered = banners_covered();
    if (!covered) covers_.clear();  // panels gone without a word are forgotten
    // Views are touched only when the covered state flips, not every frame. For example, closing
    // one of two open panels leaves covered true and nothing is called.
    if (covered == covered_applied_) return;
    covered_applied_ = covered;
    if (covered) {
        if (bannerView) guard([&] { bannerView->hide(); });
        if (customBannerView) guard([&] { customBannerView->hide(); });
        return;
    }
    // Only banners whose status is Show return; one hidden through HideBanner while the panel was
    // open stays hidden.
    if (bannerView && statusOfBanner == Show) present(*bannerView);
    if (customBannerView && statusOfCustomBanner == Show) present(*customBannerView);
}

ads::AdClient* MobAdsNetwork::client() const {
    // Consent is read on every call, so requests start working as soon as it is recorded, with no
    // restart.
    if (!consent_on_record(engine().prefs())) return nullptr;
    return engine().ads();
}

// Runs fn and reports whether it finished. Only exceptions derived from std::exception are caught
// and logged; others pass through. A throw skips the rest of fn, so steps that must not stop one
// another need guards of their own.
template <class F>
bool MobAdsNetwork::guard(F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        engine().log().write(LogLevel::Info, LogItem::Ads, e.what());
        return false;
    }
}

// Wraps a callback with a weak reference to alive_, tested before fn touches the manager. It does
// not change threads: fn runs wherever the client calls it. The return type is deduced, so this
// definition must stay above its uses.
template <class F>
auto MobAdsNetwork::while_alive(F fn) {
    return [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)](auto&&... args) mutable {
        if (!alive.expired()) fn(std::forward<decltype(args)>(args)...);
    };
}

// Turns a number from scene data into a position. With the range 0 to 6 given in the message, 6 is
// accepted, while 7 or -1 is logged with the object and field name and becomes Top.
ads::AdPosition MobAdsNetwork::position_field(int value, const char* name) const {
    if (value >= 0 && value < ads::kAdPositionCount) return static_cast<ads::AdPosition>(value);
    engine().log().error(LogItem::Ads, "MobAdsNetwork on \"" + object().name() + "\" field " + name + ": " +
                                           std::to_string(value) + " is not an ad position (0 to 6); using Top");
    return ads::AdPosition::Top;
}

// --- Initialisation ------------------------------------------------------------

void MobAdsNetwork::InitializeAds() {
    // Without consent the call returns with initialized still false, so it can simply be made
    // again once consent is given.
    if (initialized) return;
    ads::AdClient* c = client();
    if (!c) return;
    // The completion may come on a thread of the client: it only hands the
    // work to this manager's executor, and touches nothing else of it.
    guard([&] {
        // The callback carries its own copy of executor_, and self is used only inside the posted
        // job. The status is not examined: the ads are requested whatever it reports.
        c->initialize([exec = executor_, self = this](const ads::InitStatus&) {
            exec->post([self] { self->after_init(); });
        });
    });
}

void MobAdsNetwork::after_init() {
    initialized = true;
    RequestBanner();
    RequestCustomBanner();
    RequestInterstitial1();
    RequestInterstitial2();
    RequestInterstitial3();
    CreateAndLoadRewardedAd();
}

// --- Banners -----------------------------------------------------------------

void MobAdsNetwork::RequestBanner() {
    ads::AdClient* c = client();
    if (!c) return;
    if (bannerView) {
        // Guarded apart from the creation below, so a throw while destroying the old view still
        // lets it be released and replaced.
        guard([&] { bannerView->destroy(); });
        bannerView.reset();
    }
    guard([&] {
        auto size = _bannerType == SmartBanner ? ads::BannerSize::Smart : ads::BannerSize::Standard;
        bannerView = c->create_banner(Admob_Banner, size, position_field(_bannerPosition, "_bannerPosition"));
        // The handler is set before load(), so a load that finishes at once is still noticed.
        bannerView->on_loaded(while_alive([this] { BannerAdLoaded(); }));
        bannerView->load(request());
    });
}

// A finished load follows the wanted state: Hide keeps the new view hidden, and every other value
// ends as Show.
void MobAdsNetwork::BannerAdLoaded() {
    if (statusOfBanner != Hide)
        ShowBanner();
    else
        HideBanner();
}

void MobAdsNetwork::ShowBanner() {
    statusOfBanner = Show;
    // With no view yet, the wanted state is already stored as Show, so BannerAdLoaded() will
    // present the banner when the load completes.
    if (bannerView)
        present(*bannerView);
    else
        RequestBanner();
}

void MobAdsNetwork::HideBanner() {
    statusOfBanner = Hide;
    hide_banner_view();
}

void MobAdsNetwork::hide_banner_view() {
    if (bannerView) guard([&] { bannerView->hide(); });
}

// Releases the view but leaves statusOfBanner as it was. A later ShowBanner() finds no view and
// requests a new one.
void MobAdsNetwork::RemoveBanner() {
    if (!bannerView) return;
    guard([&] { bannerView->destroy(); });
    bannerView.reset();
}

// Same course as RequestBanner(), but with a fixed medium rectangle size and its own unit,
// position and status fields.
void MobAdsNetwork::RequestCustomBanner() {
    ads::AdClient* c = client();
    if (!c) return;
    if (customBannerView) {
        guard([&] { customBannerView->destroy(); });
        customBannerView.reset();
    }
    guard([&] {
        customBannerView = c->create_banner(Admob_Custom_Banner, ads::BannerSize::MediumRectangle,
                                            position_field(_customBannerPosition, "_customBannerPosition"));
        customBannerView->on_loaded(while_alive([this] { CustomBannerAdLoaded(); }));
        customBannerView->load(request());
    });
}

void MobAdsNetwork::CustomBannerAdLoaded() {
    if (statusOfCustomBanner == Hide) {
        if (customBannerView) guard([&] { customBannerView->hide(); });
    } else {
        ShowCustomBanner();
    }
}

void MobAdsNetwork::ShowCustomBanner() {
    statusOfCustomBanner = Show;
    if (customBannerView)
        present(*customBannerView);
    else
        RequestCustomBanner();
}

void MobAdsNetwork::HideCustomBanner() {
    statusOfCustomBanner = Hide;
    if (customBannerView) guard([&] { customBannerView->hide(); });
}

void MobAdsNetwork::RateUs() {
    // The store link opens only when the grown-up check passes; otherwise the step ends here.
    if (!require_grown_up(engine(), "MobAdsNetwork.RateUs (the store link)")) return;
    open_store_link(engine(), storeAppLinkPrefix, PackageName, "MobAdsNetwork", "PackageName");
}

// --- Interstitials -------------------------------------------------------------

void MobAdsNetwork::RequestInterstitial1() { request_slot(1); }
void MobAdsNetwork::RequestInterstitial2() { request_slot(2); }
void MobAdsNetwork::RequestInterstitial3() { request_slot(3); }

// Takes the slot number from 1 to 3, so number 3 uses slots_[2]. The slot's current ad is released
// before the load starts, leaving the slot empty until a load succeeds.
void MobAdsNetwork::request_slot(int number) {
    ads::AdClient* c = client();
    if (!c) return;
    Slot& slot = slots_[number - 1];
    if (slot.ad) {
        guard([&] { slot.ad->destroy(); });
        slot.ad.reset();
    }
    const std::string n = std::to_string(number);
    guard([&] {
        // slot.unit is a pointer to one of the manager's members, so the unit id is read from the
        // field at the time of the request.
        c->load_interstitial(
            this->*slot.unit, request(),
            while_alive([this, number, n](std::unique_ptr<ads::InterstitialAd> ad, const ads::LoadError* error) {
                Slot& s = slots_[number - 1];
                // An ad that arrives together with an error counts as a failure and is freed on
                // return. The slot is left as it is, and no retry is made here.
                if (!ad || error) {
                    engine().log().error(LogItem::Ads, "interstitial ad" + n + " failed to load an ad with error : " +
                                                           (error ? error->text() : std::string()));
                    return;
                }
                log("Interstitial ad" + n + " loaded with response : ");
                // Two loads in flight: the later replaces the earlier, which is released.
                if (s.ad) guard([&] { s.ad->destroy(); });
                s.ad = std::move(ad);
                guard([&] {
                    s.ad->on_closed(while_alive([this, number, n] {
                        log("Interstitial ad" + n + " full screen content closed.");
                        // Closing an ad loads the next one into the same slot, so the other two
                        // are undisturbed.
                        request_slot(number);
                    }));
                });
            }));
    });
}

// Shows the first slot that is ready, in order: if slot 1 cannot show and slot 2 can, slot 2 is
// used. If none is ready, all three are requested anew for a later call.
void MobAdsNetwork::ShowInterstitial() {
    guard([&] {
        for (Slot& s : slots_)
            if (s.ad && s.ad->can_show()) {
                s.ad->show();
                return;
            }
        RequestInterstitial1();
        RequestInterstitial2();
        RequestInterstitial3();
    });
}

// --- The rewarded ad -------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    ads::AdClient* c = client();
    if (!c) return;
    if (rewardedAd) {
        guard([&] { rewardedAd->destroy(); });
        rewardedAd.reset();
    }
    guard([&] {
        c->load_rewarded(
            Admob_Rewarded, request(),
            while_alive([this](std::unique_ptr<ads::RewardedAd> ad, const ads::LoadError* error) {
                if (ad && !error) {
                    log("Rewarded ad loaded with response : ");
                    // A load started earlier may have delivered its ad meanwhile; that one is
                    // released before the newer takes its place.
                    if (rewardedAd) guard([&] { rewardedAd->destroy(); });
                    rewardedAd = std::move(ad);
                    isRewardedAdLoaded = true;
                    guard([&] {
                        rewardedAd->on_closed(while_alive([this] {
                            CreateAndLoadRewardedAd();
                            log("Rewarded ad full screen content closed.");
                        }));
                    });
                } else {
                    engine().log().error(LogItem::Ads, "Rewarded ad failed to load an ad with error : " +
                                                           (error ? error->text() : std::string()));
                    isRewardedAdLoaded = false;
                }
            }));
    });
}

namespace {
// The reward handler of the plain ShowRewardedAd: one object, made on first use.
const std::function<void(const ads::Reward&)>& ignore_reward() {
    static const std::function<void(const ads::Reward&)> handler = [](const ads::Reward&) {};
    return handler;
}
}  // namespace

// For callers that need no result: the reward is ignored, and when no ad can be shown the call
// only starts a load.
void MobAdsNetwork::ShowRewardedAd() {
    guard([&] {
        if (!rewardedAd || !rewardedAd->can_show()) {
            CreateAndLoadRewardedAd();
            return;
        }
        rewardedAd->show(ignore_reward());
    });
}

// The callbacks are kept in members, replacing the pair from an earlier call. If no ad has been
// loaded, Fail runs at once and a load begins, so a later attempt may succeed.
void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
    successAction = std::move(Success);
    failAction = std::move(Fail);
    guard([&] {
        if (!isRewardedAdLoaded) {
            // A copy runs: the callback may store new callbacks while it runs.
            if (auto fail = failAction) fail();
            CreateAndLoadRewardedAd();
        } else if (rewardedAd && rewardedAd->can_show()) {
            rewardedAd->show(while_alive([this](const ads::Reward&) {
                // Reads successAction when the reward arrives, and copies it for the same reason
                // as Fail above; an empty callback is skipped.
                if (auto success = successAction) success();
            }));
        }
    });
}

}  // namespace kiln::game
