/*
 * Looks up sprites by collection and name. An id is an index into the collection's vector, so
 * id_of() feeds info(), and reordering sprites changes their ids.
 */
#include "engine/sprites.h"

namespace kiln {

int SpriteCatalog::id_of(std::string_view collection, std::string_view sprite) const {
    auto it = collections_.find(collection);
    if (it == collections_.end()) return -1;
    const auto& list = it->second.sprites;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == sprite) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the vector, so adding sprites to that collection can invalidate it.
const SpriteInfo* SpriteCatalog::info(std::string_view collection, int id) const {
    auto it = collections_.find(collection);
    if (it == collections_.end() || id < 0 || id >= static_cast<int>(it->second.sprites.size()))
        return nullptr;
    return &it->second.sprites[static_cast<std::size_t>(id)];
}

const SpriteCollection* SpriteCatalog::collection(std::string_view name) const {
    auto it = collections_.find(name);
    return it == collections_.end() ? nullptr : &it->second;
}

// A name already present keeps its sprites and takes the new scale.
SpriteCollection& SpriteCatalog::add_collection(std::string name, float pixels_per_unit) {
    auto& c = collections_[name];
    c.name = std::move(name);
    c.pixels_per_unit = pixels_per_unit;
    return c;
}

}  // namespace kiln
