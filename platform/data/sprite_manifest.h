// Asset manifests written at build time and read at start-up: the sprite
// manifest (each sprite's size in pixels and its pivot, per collection) and
// the sound manifest (each clip's length). Headless runs read only these, so
// colliders sized from sprites and timed sounds agree with the window.
//
// Sprite manifest, build/assets/sprites/manifest.json:
//   {"version": 1,
//    "collections": {"test": {"pixels_per_unit": 100,
//                             "sprites": [{"name": "square", "width": 100, "height": 100,
//                                          "pivot": [0.5, 0.5]}, ...]}}}
// A sprite's id is its index in "sprites" (sorted by name). The pivot is a
// fraction of the picture measured from its bottom-left corner, y up.
//
// Sound manifest, assets/sounds/manifest.json:
//   {"version": 1, "clips": {"random1": {"file": "random1.wav", "seconds": 0.82}, ...}}
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/sprites.h"

namespace kiln::data {

// --- Sprite manifest
// Reads the file into `catalog`. On failure returns false with `error` naming
// the file and the field; `catalog` is left as it was.
bool load_sprite_manifest(const std::string& path, SpriteCatalog& catalog, std::string& error);
bool parse_sprite_manifest(const std::string& text, const std::string& file_name, SpriteCatalog& catalog,
                           std::string& error);
// The manifest text for `catalog`'s collections named in `collections` order.
std::string sprite_manifest_json(const SpriteCatalog& catalog, const std::vector<std::string>& collections);
// One SVG sprite's size, from the root element's width and height (or its
// viewBox), and its pivot, from an optional data-pivot="x y" attribute
// (fractions from the bottom-left corner). False with `error` saying what is
// wrong (without the file's name); `info.name` is left alone.
bool read_svg_sprite(const std::string& path, SpriteInfo& info, std::string& error);

// --- Sound manifest
// Gives the engine every clip's length (Engine::set_clip_length).
bool load_sound_manifest(const std::string& path, Engine& engine, std::string& error);

}  // namespace kiln::data
