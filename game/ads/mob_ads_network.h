// MobAdsNetwork: the game's one ad manager. It lives on an object that
// survives scene loads, initialises the ad client once the player has
// consented, and keeps a banner, a medium-rectangle custom banner, three
// interstitial slots and a rewarded ad loaded.
//
// Privacy: every use of the ad client goes through client(), which gives
// nothing until the player's consent is on record in the store. Before that,
// the manager's operations only record the caller's wishes (banner statuses).
//
// Threads: the client's initialisation callback only posts the rest of the
// work to the manager's main-thread executor, which update() drains once per
// frame. All other state is touched on the main thread alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/ads.h"
#include "engine/engine.h"
#include "game/common/store_link.h"

namespace kiln::game {

class MobAdsNetwork : public Behaviour {
    KILN_BEHAVIOUR(MobAdsNetwork)
public:
    enum AdSizes { Banner = 0, SmartBanner = 1 };
    enum BannerStatus { Show = 0, Hide = 1 };

    // The one live manager; null when none.
    static inline MobAdsNetwork* instance = nullptr;

    ~MobAdsNetwork() override;
    void on_enable() override;
    void update() override;

    // --- Set-up and banners
    void InitializeAds();
    void ShowBanner();
    void HideBanner();
    void RemoveBanner();
    void ShowCustomBanner();
    void HideCustomBanner();
    void RequestBanner();
    void RequestCustomBanner();
    // Opens the game's page in the store; only as the answer to the parental gate.
    void RateUs();

    // --- Panels that no ad may cover
    // While `panel` (the privacy panel, the parental gate, the parents' corner)
    // is up, both banners are hidden; the callers' wishes (statusOfBanner,
    // statusOfCustomBanner) are left as they are, so the banners that should
    // show come back once the last such panel has closed, been deactivated
    // or destroyed.
    void CoverBanners(const Behaviour& panel);
    void UncoverBanners(const Behaviour& panel);
    bool banners_covered() const;

    // --- Interstitials and the rewarded ad
    void RequestInterstitial1();
    void RequestInterstitial2();
    void RequestInterstitial3();
    void ShowInterstitial();
    void CreateAndLoadRewardedAd();
    void ShowRewardedAd();
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);

    // --- Scene fields, with their defaults
    std::string PackageName;
    int _bannerType = Banner;
    int _bannerPosition = 0;  // ads::AdPosition: Top
    int statusOfBanner = Show;
    std::string Admob_Banner = "ca-app-pub-3940256099942544/6300978111";
    int _customBannerPosition = 0;
    int statusOfCustomBanner = Show;
    std::string Admob_Custom_Banner = "ca-app-pub-3940256099942544/6300978111";
    std::string Admob_Interstitial1 = "ca-app-pub-3940256099942544/1033173712";
    std::string Admob_Interstitial2 = "ca-app-pub-3940256099942544/1033173712";
    std::string Admob_Interstitial3 = "ca-app-pub-3940256099942544/1033173712";
    std::string Admob_Rewarded = "ca-app-pub-3940256099942544/5224354917";
    // The store's page for an app, an address the desktop opens too; RateUs appends PackageName.
    std::string storeAppLinkPrefix{kStoreWebPagePrefix};
    // What every ad request tells the network: the game is for children.
    bool tagForChildDirectedTreatment = true;
    std::string maxAdContentRating = "G";
    bool initialized = false;

    std::function<void()> successAction, failAction;

    // --- For tests and snapshots
    bool has_banner() const { return bannerView != nullptr; }
    bool has_custom_banner() const { return customBannerView != nullptr; }
    bool has_interstitial(int slot) const { return slot >= 1 && slot <= 3 && slots_[slot - 1].ad != nullptr; }
    bool has_rewarded() const { return rewardedAd != nullptr; }
    bool rewarded_loaded() const { return isRewardedAdLoaded; }
    ads::MainThreadExecutor& executor() { return *executor_; }

private:
    struct Slot {
        std::unique_ptr<ads::InterstitialAd> ad;
        const std::string MobAdsNetwork::*unit;
        int number;
    };

    // The ad client, or null while consent is not on record (or there is none).
    ads::AdClient* client() const;
    void InitComplete(const ads::InitStatus& status);
    void after_init();
    void BannerAdLoaded();
    void CustomBannerAdLoaded();
    void hide_banner_view();
    // A request for one load, with the children's settings.
    ads::AdRequest request() const;
    // Shows a view, or keeps it hidden while a panel covers the banners.
    void present(ads::BannerView& view);
    // Brings the views in line with the covers, when they have changed.
    void apply_covers();
    std::set<std::uint64_t> covers_;  // ids of the covering panels' behaviours
    bool covered_applied_ = false;
    void request_slot(int number);
    ads::AdPosition position_field(int value, const char* field) const;
    // Runs `fn`; an error raised by the ad client is logged by its message.
    template <class F>
    bool guard(F&& fn);
    // Wraps a handler so that it does nothing once this manager is gone.
    template <class F>
    auto while_alive(F fn);
    bool awake_ = false;

    std::array<Slot, 3> slots_{{{nullptr, &MobAdsNetwork::Admob_Interstitial1, 1},
                                {nullptr, &MobAdsNetwork::Admob_Interstitial2, 2},
                                {nullptr, &MobAdsNetwork::Admob_Interstitial3, 3}}};
    std::unique_ptr<ads::BannerView> bannerView;
    std::unique_ptr<ads::BannerView> customBannerView;
    std::unique_ptr<ads::RewardedAd> rewardedAd;
    bool isRewardedAdLoaded = false;
    std::shared_ptr<ads::MainThreadExecutor> executor_ = std::make_shared<ads::MainThreadExecutor>();
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kiln::game
