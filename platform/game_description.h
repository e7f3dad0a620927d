// The game as a backend sees it: a plain description that app/ fills in, so
// that the platform runs a game without knowing one. Every part may be left
// empty; an empty part is skipped (no behaviours, no catalogue, no extra
// snapshot sections).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/registry.h"

namespace kiln {

// A level as the demo sees it: its scene, and the play script (under the
// assets folder) that plays it through.
struct GameLevel {
    std::string scene;
    std::string play_script;
};

struct GameDescription {
    // Registers every behaviour class that a scene file may name.
    std::function<void(BehaviourRegistry&)> register_behaviours;
    // Adds the scene catalogue.
    std::function<void(Engine&)> add_catalogue;
    // Applies the player's saved settings (sound switches, language) to the
    // engine once the store and the manifests are read, before the first scene.
    std::function<void(Engine&)> apply_settings;
    // Adds the game-wide sections of a snapshot, after "objects".
    std::function<void(Engine&, nlohmann::ordered_json& snapshot)> snapshot_game_state;
    // Adds the ad manager's part of a snapshot's "ads", after "mode".
    std::function<void(nlohmann::ordered_json& ads)> snapshot_ad_manager;
    // Starts checking the game's play rules after every frame (`--rules`); a
    // breach is logged as an error line naming the scene, the time and the object.
    std::function<void(Engine&)> watch_play_rules;
    // The scene a run starts in unless told otherwise, and the loading screen
    // (which the monkey watches for a stall).
    std::string start_scene;
    std::string loading_scene;
    // The levels in the order a player plays them, for the demo.
    std::vector<GameLevel> levels;
    // Called before a designer's reload (kiln --watch) starts the scene on
    // screen again: holds the game-wide choices the reload keeps (the colour
    // chosen in Scene7), and returns what puts them back once the reloaded
    // scene has started.
    std::function<std::function<void()>()> keep_on_reload;
};

}  // namespace kiln
