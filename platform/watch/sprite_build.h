// Rebuilding a sprite while the game runs, as the build does: rsvg-convert
// turns the SVG into a PNG written beside the old one, which is then renamed
// over it, so that nothing ever reads half a picture; the sprite's size and
// pivot are read from the SVG as the manifest tool reads them.
#pragma once

#include <string>

#include "engine/sprites.h"

namespace kiln::watch {

// Runs the converter on `svg`, writing `png`. The paths are handed to it as
// arguments, never through a shell. False with `error` naming the SVG and
// what the converter said. Gives up on a converter that runs over 20 seconds.
bool convert_svg(const std::string& svg, const std::string& png, std::string& error);

// Puts `info` (a rebuilt sprite) into `catalog`: a known sprite keeps its id,
// a new one is added at the end of its collection, so no other id moves.
void update_sprite(SpriteCatalog& catalog, const std::string& collection, const SpriteInfo& info);

}  // namespace kiln::watch
