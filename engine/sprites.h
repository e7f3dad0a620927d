// The sprite catalogue: for every collection, its sprites by name with their
// size and pivot. Headless runs need only this, so that colliders sized from
// sprites agree with the window.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace kiln {

struct SpriteInfo {
    std::string name;
    int width_px = 100, height_px = 100;
    Vec2 pivot{0.5f, 0.5f};
};

struct SpriteCollection {
    std::string name;
    float pixels_per_unit = 100;
    std::vector<SpriteInfo> sprites;  // id = index
};

class SpriteCatalog {
public:
    // Id of `sprite` in `collection`, or -1.
    int id_of(std::string_view collection, std::string_view sprite) const;
    const SpriteInfo* info(std::string_view collection, int id) const;
    const SpriteCollection* collection(std::string_view name) const;
    SpriteCollection& add_collection(std::string name, float pixels_per_unit = 100);
    bool empty() const { return collections_.empty(); }

private:
    std::map<std::string, SpriteCollection, std::less<>> collections_;
};

}  // namespace kiln
