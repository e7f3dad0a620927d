#include "game/shell/consent.h"

#include "game/ads/mob_ads_network.h"
#include "game/common/prefs_keys.h"

namespace kiln::game {

const BehaviourClass& ConcentAndPolicy::klass() {
    static const BehaviourClass c = BehaviourClass::of<ConcentAndPolicy>(
        "ConcentAndPolicy",
        {step("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy), step("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay)},
        {field("consentPanel", &ConcentAndPolicy::consentPanel), field("privacyPanel", &ConcentAndPolicy::privacyPanel)});
    return c;
}

namespace {
MobAdsNetwork* ad_manager(const Behaviour& b) {
    if (MobAdsNetwork::instance) return MobAdsNetwork::instance;
    b.engine().log().error(LogItem::Ads, "ConcentAndPolicy on \"" + b.object().name() +
                                             "\": no ad manager (MobAdsNetwork) in the scene");
    return nullptr;
}
}  // namespace

// Each time the panel's object becomes active: no banner covers it, neither
// the banner, whose wish is set to Hide, nor the custom banner, which is
// kept hidden while the panel is up and comes back when it closes.
void ConcentAndPolicy::on_enable() {
    if (MobAdsNetwork* ads = ad_manager(*this)) {
        ads->HideBanner();
        ads->CoverBanners(*this);
    }
}

void ConcentAndPolicy::on_disable() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->UncoverBanners(*this);
}

void ConcentAndPolicy::ShowPrivacy() { find(privacyPanel.name).set_active(true); }

void ConcentAndPolicy::PrivacyOkay() {
    find(privacyPanel.name).set_active(false);
    engine().prefs().set_int(kFirstTimeGamePlay, 1);
    engine().prefs().save();
    if (MobAdsNetwork* ads = ad_manager(*this)) {
        ads->InitializeAds();
        ads->ShowBanner();
    }
}

}  // namespace kiln::game
