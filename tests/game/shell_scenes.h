// The shell's scenes built in code, arranged as the scene files arrange them.
#pragma once

#include "engine/engine.h"
#include "game/ads/mob_ads_network.h"
#include "game/shell/consent.h"
#include "game/shell/game_state.h"
#include "game/shell/loading_scene.h"
#include "game/shell/menu.h"

namespace kiln::test {

inline SceneObject& camera(Engine& e) {
    SceneObject& c = e.create(std::string(kCameraName));
    c.add_camera();
    c.set_local_position({0, 0, -10});
    return c;
}

// The start scene's menu: the ad manager, the music keeper, the menu with its
// first-run check, and the privacy popup that carries its own panel.
inline void build_menu(Engine& e) {
    camera(e);
    e.attach<game::MobAdsNetwork>(e.create("AdsManager"));
    SceneObject& music = e.create("bgsound");
    AudioSource& a = music.add_audio();
    a.clip = "bgsound";
    a.loop = true;
    e.attach<game::BgSoundController>(music);
    SceneObject& menu = e.create("MainMenu");
    auto& mm = e.attach<game::MainMenu>(menu);
    mm.privacyPolicyPopup = {"PrivacyPopup"};
    mm.packageName = "com.example.kiln";
    e.attach<game::s1>(e.create("MenuObj", &menu));
    SceneObject& popup = e.create("PrivacyPopup");
    popup.set_active(false);
    e.attach<game::ConcentAndPolicy>(popup).privacyPanel = {"PrivacyPopup"};
}

inline void build_loading(Engine& e, float initial_fill = 0) {
    camera(e);
    SceneObject& bar = e.create("BarFilling");
    bar.add_filled_image().set_fill(initial_fill);
    e.create("Loading");
    e.create("LoadingAd");
    auto& ls = e.attach<game::LoadingScene>(e.create("LoadingScreen"));
    ls.BarFilling = {"BarFilling"};
    ls.Loading = {"Loading"};
    ls.LoadingAd = {"LoadingAd"};
}

// A level that only marks itself.
inline void build_level(Engine& e) { camera(e); }

}  // namespace kiln::test
