// What every run of the game, headless or windowed, does to its engine before
// the first scene: the catalogue, the sprite and sound manifests, and the
// scene source.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "platform/data/options.h"
#include "platform/game_description.h"

namespace kiln::data {

struct GameSetup {
    std::string assets;        // source assets: scenes, sounds, fonts
    std::string built_assets;  // built assets: sprite images and their manifest
    // A window cannot draw without the sprite manifest, so without it the game
    // does not start; headless runs go on quietly with unit-sized sprites.
    bool require_sprites = false;
};

// Adds the game's catalogue, loads the manifests (a damaged one is logged and the
// run goes on), applies the player's saved settings and sets the scene source. With `--scene-file` that file plays
// as the catalogue scene "test". Sets `start` to the scene to load first;
// false with `error` when that scene is not in the catalogue.
bool prepare_game(Engine& engine, const BehaviourRegistry& registry, const GameDescription& game, const Options& options,
                  const GameSetup& setup, std::string& start, std::string& error);

}  // namespace kiln::data
