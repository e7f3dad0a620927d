// What a frame of a scene looks like, worked out once for every backend that
// draws: which parts are drawn in which order, where each picture lands on
// the logical 1280x720 screen, how a fill or a scrolling offset cuts it into
// pieces, and where each particle is. A backend only puts the pieces on its
// screen, so the window and the page draw the same picture.
//
// Draw order: sorting order (higher in front), then depth (farther first;
// the camera looks down +z), then scene order. The world maps onto the screen
// exactly as Engine::world_to_screen says, so pointer hits and pictures agree.
// Tint multiplies the picture; alpha is clamped to 0..1, and 0 draws nothing.
// Particles are simulated from their settings and their own seed, so a given
// game time always looks the same; gravity is in multiples of 9.81 world
// units per second squared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace kiln::screen {

// A colour channel 0..1 as 0..255 (not a number reads as full).
std::uint8_t channel(float v);
// The fractional part, in [0, 1).
float frac(float v);
// Collection and sprite names come from scene files: plain names only.
bool plain_name(const std::string& s);

enum class DrawKind : std::uint8_t { Sprite, Filled, Text, Particles };
struct DrawItem {
    int order;
    float z;
    std::uint64_t scene_order;
    DrawKind kind;
    const SceneObject* object;
};

// Every part of every live object to draw, back to front.
std::vector<DrawItem> draw_list(const Engine& e);
// The same into `items`, whose room is kept from frame to frame: a backend
// that keeps the list allocates nothing once it has held its largest scene.
void draw_list(const Engine& e, std::vector<DrawItem>& items);

// Logical pixels per world unit for the scene's camera.
float units_to_px(const Engine& e);

// A picture over a rectangle turned about its pivot.
struct Quad {
    Vec2 at;              // screen position of the pivot
    float w = 0, h = 0;   // screen size
    Vec2 pivot;           // fraction from the top-left, after mirroring
    double angle = 0;     // degrees clockwise on the screen
    bool flip_x = false, flip_y = false;
    float fill = 1;       // fraction of the width drawn, from the left
    Vec2 offset;          // texture offset, wrapping
};

// The quad of an object's picture of `size` world units with `pivot`
// (fractions from the bottom-left, y up).
Quad place(const Engine& e, const SceneObject& o, Vec2 size, Vec2 pivot, float units_to_px);
// The pixel height a text mesh is drawn at, or 0 when it is too small (or
// not a number) to draw.
int text_px(const SceneObject& o, float units_to_px);
// The quad of a text picture of w x h pixels, centred on the object.
Quad text_quad(const Engine& e, const SceneObject& o, int w, int h);

// One piece of a quad: the part of the picture (in picture pixels) and the
// rectangle it covers, relative to the quad's top-left before turning, and
// the point it turns about, relative to the piece.
struct Piece {
    int sx, sy, sw, sh;
    float dx, dy, dw, dh;
    Vec2 centre;
};
// A quad cut into the pieces its fill and texture offset make (up to four),
// for a picture of pic_w x pic_h pixels. Returns how many.
int quad_pieces(const Quad& q, int pic_w, int pic_h, Piece out[4]);

// The most particles one system draws at once.
inline constexpr int kMaxParticles = 2000;

// The particles of an object's system at the engine's game time, each as its
// centre on the screen, its size in pixels and its alpha (0..1, the system's
// colour alpha faded over its life), into `out` (cleared first).
struct Particle {
    float x, y, size, alpha;
};
void particles(const Engine& e, const SceneObject& o, float units_to_px, std::vector<Particle>& out);

// A missing or unreadable sprite's picture: a checkered box of
// kPlaceholderSize x kPlaceholderSize pixels drawn at the sprite's size, so
// that a designer sees which object has no picture. The colour of its pixel
// (x, y), as 0xRRGGBB.
inline constexpr int kPlaceholderSize = 32;
inline std::uint32_t placeholder_rgb(int x, int y) { return ((x / 8 + y / 8) % 2 == 0) ? 0xFF00FFu : 0x202020u; }

// A particle's picture: a soft white dot of kDotSize x kDotSize pixels; the
// alpha (0..1) of its pixel (x, y).
inline constexpr int kDotSize = 32;
float dot_alpha(int x, int y);

}  // namespace kiln::screen
