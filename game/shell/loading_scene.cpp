#include "game/shell/loading_scene.h"

#include <algorithm>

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
    show_picture();
    start_routine(FillAmount());
}

// The coming level's own picture stands in the kiln's place, fitted into the
// kiln's box, so that a child who cannot read sees where the game goes next.
void LoadingScene::show_picture() {
    const LevelEntry* level = catalogue::level_named(SceneName);
    SceneObject* kiln = engine().find("LoadingKiln");
    if (!level || !kiln || !kiln->sprite()) return;
    Sprite& s = *kiln->sprite();
    const Vec2 box{s.size.x * kiln->local_scale().x, s.size.y * kiln->local_scale().y};
    engine().set_sprite(s, level->picture_collection, level->picture);
    if (s.id < 0 || !(s.size.x > 0) || !(s.size.y > 0)) return;
    const float fit = std::min(box.x / s.size.x, box.y / s.size.y);
    kiln->set_local_scale({fit, fit, 1});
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
