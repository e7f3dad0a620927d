// kiln: the game. `--headless` runs the scripted headless backend; otherwise
// the window, or in the browser build the page. This is the one place that knows both the game and the
// platform: it describes the game to the backend it picks.
#include <iostream>
#include <string>
#include <vector>

#include "game/ads/mob_ads_network.h"
#include "game/common/catalogue.h"
#include "game/common/player_settings.h"
#include "game/game.h"
#include "game/levels/scene7/s7.h"
#include "game/levels/play_rules.h"
#include "game/shell/game_state.h"
#include "platform/data/options.h"
#include "platform/game_description.h"
#include "platform/headless/run.h"
#include "platform/play/player.h"
#include "platform/play/snapshot.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/run.h"
#elif defined(KILN_HAS_WINDOW)
#include "platform/sdl/window.h"
#endif

namespace {

using kiln::play::Json;

// "gameManager" (every field; null until the record exists) and "loading".
void game_state(kiln::Engine&, Json& s) {
    using namespace kiln::game;
    // The record is made on first use; a snapshot does not make it.
    if (GameManager::exists()) {
        Json gm;
        GameManager::Instance().visit(
            [&](const char* name, const auto& value) { gm[name] = kiln::play::field_json(kiln::FieldValue{value}); });
        s["gameManager"] = std::move(gm);
    } else {
        s["gameManager"] = nullptr;
    }
    s["loading"] = Json{{"SceneName", LoadingSlots::SceneName}, {"loading_bool", LoadingSlots::loading_bool}};
}

// The catalogue's levels with their play scripts, for the demo.
std::vector<kiln::GameLevel> levels() {
    std::vector<kiln::GameLevel> out;
    for (const kiln::game::LevelEntry& l : kiln::game::catalogue::levels())
        out.push_back({std::string(l.scene), std::string(l.play_script)});
    return out;
}

// The ad manager's visible state within "ads".
void ad_manager_state(Json& j) {
    using kiln::game::MobAdsNetwork;
    const MobAdsNetwork* m = MobAdsNetwork::instance;
    j["initialized"] = m ? m->initialized : false;
    if (!m) return;
    j["statusOfBanner"] = m->statusOfBanner == MobAdsNetwork::Hide ? "Hide" : "Show";
    j["statusOfCustomBanner"] = m->statusOfCustomBanner == MobAdsNetwork::Hide ? "Hide" : "Show";
    j["interstitials"] = Json::array({m->has_interstitial(1), m->has_interstitial(2), m->has_interstitial(3)});
    j["rewardedLoaded"] = m->rewarded_loaded();
}

}  // namespace

int main(int argc, char** argv) {
    kiln::Options options;
    std::string error;
    if (!kiln::parse_options(argc, argv, options, error)) {
        std::cerr << "kiln: " << error << "\n";
        return kiln::play::kExitUsage;
    }
    if (options.help) {
        std::cout << kiln::usage_text();
        return 0;
    }
    const kiln::GameDescription game{
        .register_behaviours = kiln::game::register_behaviours,
        .add_catalogue = kiln::game::add_catalogue,
        .apply_settings = kiln::game::apply_player_settings,
        .snapshot_game_state = game_state,
        .snapshot_ad_manager = ad_manager_state,
        .watch_play_rules = kiln::game::watch_play_rules,
        .start_scene = std::string(kiln::game::catalogue::kStartScene),
        .loading_scene = std::string(kiln::game::catalogue::kLoadingScene),
        .levels = levels(),
        // A designer's reload starts the scene again but keeps the colour chosen in Scene7.
        .keep_on_reload = [] { return std::function<void()>([parnum = kiln::game::s7::parnum] { kiln::game::s7::parnum = parnum; }); },
    };
    if (options.headless) return kiln::headless::run_headless(options, argv[0], game);
#if defined(__EMSCRIPTEN__)
    return kiln::web::run(options, game);
#elif defined(KILN_HAS_WINDOW)
    return kiln::sdl::run(options, argv[0], game);
#else
    std::cerr << "kiln: this build has no window support; run kiln --headless\n";
    return 1;
#endif
}
