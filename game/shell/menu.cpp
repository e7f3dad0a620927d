/*
 * Runs the start scene's menu. s1 prepares the screen and the music and starts play; MainMenu
 * reads a stored flag to choose between the privacy popup and the ads. MainMenu and
 * BgSoundController each publish themselves in a static instance on their first enable and clear
 * it in the destructor, but the newest MainMenu takes the place while the first living music
 * keeper holds on to it.
 */
#include "game/shell/menu.h"

#include "game/ads/mob_ads_network.h"
#include "game/shell/game_state.h"
#include "game/common/grown_up.h"
#include "game/common/prefs_keys.h"
#include "game/common/store_link.h"

namespace kiln::game {

namespace {
// The ad manager, or null with one error line: the start scene is expected to hold it.
MobAdsNetwork* ad_manager(const Behaviour& b) {
    if (MobAdsNetwork::instance) return MobAdsNetwork::instance;
    b.engine().log().error(LogItem::Ads, std::string(b.cls().type) + " on \"" + b.object().name() +
                                             "\": no ad manager (MobAdsNetwork) in the scene");
    return nullptr;
}
}  // namespace

// --- s1 ------------------------------------------------------------------------

const BehaviourClass& s1::klass() {
    static const BehaviourClass c = BehaviourClass::of<s1>(
        "s1", {step("play", &s1::play), step("StartMenuObjects", &s1::StartMenuObjects),
               step("namescaleeffect", &s1::namescaleeffect), step("namescaleeffect1", &s1::namescaleeffect1),
               step("textboxrot", &s1::textboxrot), step("textboxrot1", &s1::textboxrot1),
               step("btnmoves", &s1::btnmoves), step("nameefect", &s1::nameefect),
               step("btneffect", &s1::btneffect), step("rateus", &s1::rateus)});
    return c;
}

void s1::start() {
    if (Device* d = engine().device()) d->set_fullscreen(false);
    // Music that survived from an earlier visit plays on without a restart.
    SceneObject& music = find("bgsound");
    if (!engine().is_playing(music)) engine().play(music);
}

void s1::update() {
    if (Device* d = engine().device()) d->set_landscape();
}

void s1::play() { go_through_loading(engine(), "Scene2", true); }

// --- MainMenu ------------------------------------------------------------------

const BehaviourClass& MainMenu::klass() {
    static const BehaviourClass c = BehaviourClass::of<MainMenu>(
        "MainMenu",
        {step("ShowAd", &MainMenu::ShowAd), step("btnRateUsClicked", &MainMenu::btnRateUsClicked),
         step("prip", &MainMenu::prip)},
        {field("privacyPolicyPopup", &MainMenu::privacyPolicyPopup), field("packageName", &MainMenu::packageName),
         field("storePagePrefix", &MainMenu::storePagePrefix)});
    return c;
}

MainMenu::~MainMenu() {
    // A newer MainMenu may have registered before this one is destroyed; its pointer must survive.
    if (instance == this) instance = nullptr;
}

void MainMenu::on_enable() {
    // Only the first enable registers, so hiding and showing an older menu does not take instance
    // back from a newer one.
    if (awake_) return;
    awake_ = true;
    instance = this;
}

// The first-run check: the privacy popup until the player has confirmed it,
// the ads straight away afterwards.
void MainMenu::start() {
    // An unset key reads as 0, the first run. Nothing in this class writes the key, so the popup
    // returns at each start until a non-zero value is stored elsewhere.
    if (engine().prefs().get_int(kFirstTimeGamePlay, 0) != 0) {
        log("2nd Time Play");
        // Comes before ShowBanner so that the ads are initialised by the time a banner is asked
        // for. With no ad manager alive both calls look for it, and the error line is logged
        // twice.
        ShowAd();
        if (MobAdsNetwork* ads = ad_manager(*this)) ads->ShowBanner();
    } else {
        log("1st Time Play");
        find(privacyPolicyPopup.name).set_active(true);
    }
}

void MainMenu::ShowAd() {
    MobAdsNetwork* ads = ad_manager(*this);
    // Consent is written only on a pass that goes on to initialise; once initialized is set, a
    // further call changes nothing.
    if (!ads || ads->initialized) return;
    engine().prefs().set_int(kConsentSet, 1);
    engine().prefs().save();
    ads->InitializeAds();
}

void MainMenu::btnRateUsClicked() {
    // The link needs the grown-up pass, which ParentalGate::digit holds while it sends a step. A
    // button wired straight to this step gets no further.
    if (!require_grown_up(engine(), "MainMenu.btnRateUsClicked (the rate link)")) return;
    open_store_link(engine(), storePagePrefix, packageName, "MainMenu", "packageName");
}

void MainMenu::prip() { find(privacyPolicyPopup.name).set_active(true); }

// --- Buttons -------------------------------------------------------------------

const BehaviourClass& mainmenueon::klass() {
    static const BehaviourClass c = BehaviourClass::of<mainmenueon>(
        "mainmenueon", {step("home", &mainmenueon::home)}, {field("mainbtn", &mainmenueon::mainbtn)});
    return c;
}

void mainmenueon::home() { go_home(engine()); }

const BehaviourClass& privacybtn::klass() {
    static const BehaviourClass c = BehaviourClass::of<privacybtn>(
        "privacybtn", {step("privcybtnon", &privacybtn::privcybtnon)}, {field("prbtn", &privacybtn::prbtn)});
    return c;
}

void privacybtn::privcybtnon() { find(prbtn.name).set_active(true); }

const BehaviourClass& homebtn::klass() {
    static const BehaviourClass c = BehaviourClass::of<homebtn>("homebtn", {});
    return c;
}

// --- BgSoundController -----------------------------------------------------------

const BehaviourClass& BgSoundController::klass() {
    static const BehaviourClass c = BehaviourClass::of<BgSoundController>("BgSoundController", {});
    return c;
}

BgSoundController::~BgSoundController() {
    // A rejected duplicate is destroyed too, and must not clear the pointer to the keeper that
    // stayed.
    if (instance == this) instance = nullptr;
}

// When the object is created.
void BgSoundController::on_enable() {
    if (awake_) return;
    awake_ = true;
    // A duplicate returns before it claims instance or asks to be kept. A keeper already marked
    // destroyed does not count, so the new one takes over from it.
    if (instance && instance != this && !instance->destroyed()) {
        engine().destroy(object());
        return;
    }
    instance = this;
    engine().keep_across_loads(object());
    // The kept object is the game's music: the parents' music switch acts on it.
    if (AudioSource* a = object().audio()) a->channel = AudioChannel::Music;
}

}  // namespace kiln::game
