#include "game/shell/loading_scene.h"

#include "game/ads/mob_ads_network.h"
#include "game/common/catalogue.h"
#include "game/shell/game_state.h"

namespace kiln::game {

const BehaviourClass& LoadingScene::klass() {
    static const BehaviourClass c = BehaviourClass::of<LoadingScene>(
        "LoadingScene", {},
        {field("BarFilling", &LoadingScene::BarFilling), field("Loading", &LoadingScene::Loading),
         field("LoadingAd", &LoadingScene::LoadingAd)});
    return c;
}

FilledImage& LoadingScene::bar() const {
    SceneObject& o = find(BarFilling.name);
    return o.filled_image() ? *o.filled_image() : o.add_filled_image();
}

void LoadingScene::start() {
    find(Loading.name).set_active(false);
    find(LoadingAd.name).set_active(false);
    GameManager::Instance().addcount += 1;
    if (MobAdsNetwork* ads = MobAdsNetwork::instance)
        ads->ShowBanner();
    else
        engine().log().error(LogItem::Ads, "LoadingScene: no ad manager (MobAdsNetwork) alive");
    log("showbanner");
    // The caption only: the interstitial is asked for either way.
    bool plain = !engine().network_reachable() || loading_bool;
    find(LoadingAd.name).set_active(!plain);
    find(Loading.name).set_active(plain);
    start_routine(FillAmount());
}

// Each test reads the fill back from the image before adding to it. The bar
// fills by 0.005 a frame at 60 frames a second (0.3 a second of game time):
// each addition is scaled by the game time the wait before it lasted.
Routine LoadingScene::FillAmount() {
    constexpr float kStep = 0.005f, kWait = 0.01f;
    float share = 1;
    while (bar().fill() < 0.5f) {
        bar().set_fill(bar().fill() + kStep * share);
        share = paced(co_await wait(kWait), kWait);
    }
    if (loading_bool) {
        loading_bool = false;
    } else {
        log("Ads Play");
        if (MobAdsNetwork* ads = MobAdsNetwork::instance) ads->ShowInterstitial();
    }
    while (bar().fill() < 1) {
        bar().set_fill(bar().fill() + kStep * share);
        share = paced(co_await wait(kWait), kWait);
    }
    // A level that cannot start sends the child back to the start menu
    // rather than leaving them in front of a full bar.
    if (!engine().load_scene(SceneName, catalogue::kStartScene)) go_home(engine());
}

}  // namespace kiln::game
