/*
 * Keeps the seven levels in one constant table and answers every lookup by scanning it, so the
 * pointers, references and span handed out stay valid for the whole run. The scene name and index
 * of the start menu and the loading screen stand outside the table and join the levels only when
 * the scenes are added to the engine.
 */
#include "game/common/catalogue.h"

#include <algorithm>
#include <array>

namespace kiln::game::catalogue {

namespace {

constexpr int kStartIndex = 0;
constexpr int kLoadingIndex = 8;

// Row order is play order: next_level goes by position here, not by adding one to an index.
constexpr std::array<LevelEntry, 7> kLevels{{
    {"Scene2", 1, "play/Scene2.play", "scene2", "truck"},
    {"Scene3", 2, "play/Scene3.play", "scene3", "stone"},
    {"Scene4", 3, "play/Scene4.play", "scene4", "vase6c"},
    {"Scene5", 4, "play/Scene5.play", "scene5", "bowl"},
    {"Scene6", 5, "play/Scene6.play", "scene6", "drill"},
    {"Scene7", 6, "play/Scene7.play", "scene7", "pot"},
    {"Scene8", 7, "play/Scene8.play", "scene8", "machine"},
}};

}  // namespace

std::span<const LevelEntry> levels() { return kLevels; }

const LevelEntry* level_at(int index) {
    for (const LevelEntry& l : kLevels)
        if (l.index == index) return &l;
    return nullptr;
}

const LevelEntry& next_level(int index) {
    // Stops one row short so that i + 1 stays inside the table. Index 3 gives Scene5; index 7, the
    // last row, falls through to Scene2, as does 0.
    for (std::size_t i = 0; i + 1 < kLevels.size(); ++i)
        if (kLevels[i].index == index) return kLevels[i + 1];
    return kLevels.front();
}

const LevelEntry* level_named(std::string_view scene) {
    // Folds ASCII letters only, whatever the locale; the four-iterator std::equal also turns down
    // names of different lengths.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const LevelEntry& l : kLevels)
        if (std::equal(l.scene.begin(), l.scene.end(), scene.begin(), scene.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return &l;
    return nullptr;
}

std::string_view level_scene(int index) {
    const LevelEntry* l = level_at(index);
    return l ? l->scene : std::string_view{};
}

void add_scenes(Engine& engine) {
    engine.add_scene(std::string(kStartScene), kStartIndex);
    for (const LevelEntry& l : kLevels) engine.add_scene(std::string(l.scene), l.index);
    engine.add_scene(std::string(kLoadingScene), kLoadingIndex);
}

}  // namespace kiln::game::catalogue
