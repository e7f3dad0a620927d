// The catalogue of scenes: the start menu, the loading screen and the levels
// in the order a child plays them. Whatever needs a scene's name, its build
// index, the level after it or its play script asks here; nothing else
// spells a level's name.
//
// A level's build index is the index the engine reports for it while it
// runs (`Engine::level_index`), and the key under which its drag rules are
// found. The level after the last is the first: the last level's retry
// starts the chain again.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

struct LevelEntry {
    std::string_view scene;        // the scene file's name, and the name of its controller object
    int index;                     // build index
    std::string_view play_script;  // the play script that plays it through, under the assets folder
    // A sprite of the level's own art that the loading screen shows while the
    // level is coming: the collection, and the sprite's name in it.
    std::string_view picture_collection;
    std::string_view picture;
};

namespace catalogue {

inline constexpr std::string_view kStartScene = "scene1";
inline constexpr std::string_view kLoadingScene = "loading";

// The levels in the order they are played.
std::span<const LevelEntry> levels();
// The level built at `index`, or null where none is (the start menu, the
// loading screen, a test's own scene).
const LevelEntry* level_at(int index);
// The level after the one built at `index`: the first after the last, and
// the first level for an index that is no level.
const LevelEntry& next_level(int index);
// The level whose scene is `scene` (letter case ignored), or null.
const LevelEntry* level_named(std::string_view scene);
// The scene name of the level built at `index`, or "" where none is.
std::string_view level_scene(int index);

// Adds every scene to the engine under its build index.
void add_scenes(Engine& engine);

}  // namespace catalogue
}  // namespace kiln::game
