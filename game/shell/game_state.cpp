/*
 * Keeps one lazily created state record for the process and passes the next destination to the
 * loading screen through static slots.
 */
#include "game/shell/game_state.h"

#include "game/common/catalogue.h"

namespace kiln::game {

std::unique_ptr<GameManager>& GameManager::slot() {
    static std::unique_ptr<GameManager> record;
    return record;
}

GameManager& GameManager::Instance() {
    auto& s = slot();
    // The constructor is private, so std::make_unique could not call it.
    if (!s) s.reset(new GameManager());
    return *s;
}

bool GameManager::exists() { return slot() != nullptr; }

// References taken from Instance() dangle afterwards. The loading slots live outside the record
// and need their own clearing.
void GameManager::reset_for_tests() {
    slot().reset();
    LoadingSlots::SceneName.clear();
    LoadingSlots::loading_bool = false;
}

void go_through_loading(Engine& engine, std::string_view target, bool skip_interstitial) {
    LoadingSlots::SceneName = std::string(target);
    // A call with false leaves an earlier true standing.
    if (skip_interstitial) LoadingSlots::loading_bool = true;
    engine.load_scene(catalogue::kLoadingScene);
}

void go_home(Engine& engine) { engine.load_scene(catalogue::kStartScene); }

}  // namespace kiln::game
