// Drawing a scene: every live object's sprite, filled image, text mesh and
// particle system, onto the logical 1280x720 screen. When the window is
// exactly that size the scene is drawn straight onto it; otherwise into a
// canvas of that size that is then letterboxed onto the window. Screenshots
// save whichever of the two was drawn.
//
// What is drawn where, and in which order, is the shared draw plan
// (platform/screen/draw_plan.h), which the page's renderer follows too.
//
// Sprites are <built assets>/sprites/<collection>/<name>.png. Tint multiplies
// the picture; alpha is clamped to 0..1 only here, and 0 draws nothing. A
// texture offset scrolls the picture within its rectangle, wrapping around.
// A filled image draws its object's sprite (or a plain box of its colour)
// cut off at its fill from the left. Particles are simulated from their
// settings and their own seed, so a given game time always looks the same;
// gravity is in multiples of 9.81 world units per second squared.
//
// Pictures are kept while their scene is on screen. When a scene starts,
// the pictures of the one it replaced that it does not show are let go, and
// then the pictures of every sprite of its objects (and of their animations)
// are read, so that memory holds the pictures of one scene, never those of
// every scene played, and its frames read nothing. A picture only a step
// names (a swapped sprite) is read when first drawn.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "platform/screen/draw_plan.h"

namespace kiln::sdl {

// The canvas colour behind everything a scene draws.
inline constexpr SDL_Color kCanvasColour{255, 244, 220, 255};

struct DrawStats {
    int items = 0;      // sprites, images, texts and particle systems drawn
    int particles = 0;
};

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, Log& log);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the canvas and reads the font; `sprites_dir` holds the built PNGs.
    bool init(std::string sprites_dir, const std::string& font_file, std::string& error);

    // Uses `surface` (copied) as the picture of a sprite, in place of its PNG.
    void set_picture(const std::string& collection, const std::string& name, SDL_Surface* surface);
    // Drops a sprite's picture, so that its PNG is read again when next drawn (a rebuilt sprite).
    void forget_picture(const std::string& collection, const std::string& name);

    // Draws the scene onto the logical screen (the window itself, or the canvas
    // when the window needs letterboxing) and leaves that as the render target,
    // so that overlays can draw over it.
    void draw(const Engine& engine);
    // Copies the canvas letterboxed onto the window (nothing to do when the
    // scene was drawn straight onto it), then shows it.
    void compose();
    void present();
    // Writes the logical screen as PNG.
    bool save_png(const std::string& path, std::string& error);
    // Reads one pixel of the logical screen (for tests).
    SDL_Color pixel(int x, int y);

    // Makes the logical screen the render target again.
    void target_canvas() { SDL_SetRenderTarget(renderer_, direct_ ? nullptr : canvas_); }
    SDL_Renderer* sdl() const { return renderer_; }
    const DrawStats& stats() const { return stats_; }
    // True while the frame is drawn straight onto the window, with no canvas.
    bool direct() const { return direct_; }
    // Pictures kept ready at their on-screen size (software renderer only).
    int scaled_copies() const { return scaled_count_; }
    // The bytes of what is kept to draw from, at four a pixel: the sprites'
    // pictures, their copies at on-screen sizes and the texts.
    struct Memory {
        std::size_t pictures = 0, copies = 0, texts = 0;
        int picture_count = 0;
    };
    Memory memory() const;

private:
    // The software renderer stretches a picture through a scratch surface on
    // every draw. For it, a picture keeps copies of the parts it shows,
    // stretched once to the sizes they are shown at, which then draw pixel for
    // pixel. A part and size are copied once they were also asked for in an
    // earlier frame, so pictures whose size changes every frame (a growing
    // button, a filling bar) stretch as before instead of filling the store.
    struct Scaled {
        SDL_Texture* texture = nullptr;  // null while the size waits to be asked again
        SDL_Rect part{};                 // the part of the picture copied
        int w = 0, h = 0;                // the size it was stretched to
        bool upright = true;             // for drawing upright, or turned and mirrored
        std::uint64_t seen = 0;          // the last frame that drew it
        bool is(const SDL_Rect& r, int cw, int ch, bool up) const {
            return part.x == r.x && part.y == r.y && part.w == r.w && part.h == r.h && w == cw && h == ch &&
                   upright == up;
        }
    };
    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;  // every pixel fully opaque: drawn without blending unless faded
        // Software renderer: a picture whose pixels all share one alpha below
        // full (a translucent veil) is kept without alpha and faded by this
        // instead, which the renderer blends several times faster.
        Uint8 alpha = 255;
        std::vector<Scaled> scaled;
        std::uint64_t scene = 0;  // the last scene (by its load) that drew it
        bool given = false;       // set_picture's: kept whatever the scene
    };
    struct Text {
        Picture picture;  // white, for tinting
        std::uint64_t used = 0;
        // Software renderer: the text drawn in the colour it keeps showing, so
        // that no tint is worked out pixel by pixel. Made once the colour was
        // also asked for in an earlier frame, so fading colours tint as before.
        Picture coloured;
        Uint8 rgb[3] = {};
        bool rgb_waiting = false;
        std::uint64_t rgb_seen = 0;
    };
    using Quad = screen::Quad;

    // The picture of a sprite of `ppu` pixels a world unit, read when first asked for.
    Picture* picture(const std::string& collection, const std::string& name, float ppu);
    Text* text_entry(const std::string& text, int px);
    SDL_Surface* render_text(const std::string& text, int px, SDL_Color colour);
    bool covers_screen(const Engine& e, const SceneObject& o);
    Picture make_picture(SDL_Surface* s);
    void free_picture(Picture& p);
    const Scaled* scaled(Picture& p, const SDL_Rect& part, int w, int h, bool upright);
    void prune(Picture& p);
    // At a scene's start: lets go of the pictures no frame of `scene` has drawn.
    void forget_old_pictures(std::uint64_t scene);
    // At a scene's start: keeps the pictures it shows, lets go of the others
    // and reads those it lacks, and makes room for its frames.
    void start_scene(const Engine& e);
    bool use_canvas();
    void draw_quad(Picture& p, const Quad& q, Color tint);
    void draw_sprite(const Engine& e, const SceneObject& o);
    void draw_filled(const Engine& e, const SceneObject& o);
    void draw_text(const Engine& e, const SceneObject& o);
    void draw_particles(const Engine& e, const SceneObject& o);

    SDL_Renderer* renderer_;
    Log& log_;
    bool software_ = false;  // SDL's software renderer: pictures are kept pre-scaled
    bool direct_ = false;
    bool canvas_failed_ = false;
    SDL_Texture* canvas_ = nullptr;  // made when the window first needs letterboxing
    std::string sprites_dir_;
    std::vector<unsigned char> font_data_;
    TTF_Font* font_ = nullptr;
    int font_px_ = 0;
    Picture white_, dot_, placeholder_;
    std::map<std::string, Picture, std::less<>> pictures_;  // "collection/name"; failed loads hold null
    std::unordered_map<std::string, Text> texts_;
    std::size_t scaled_bytes_ = 0;
    int scaled_count_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t scene_ = 0;  // the engine's scene load being drawn
    float units_to_px_ = 72;  // canvas pixels per world unit in the frame being drawn
    DrawStats stats_;
    std::vector<screen::Particle> particles_;  // scratch for the system being drawn
    // Kept from frame to frame, so that a steady frame draws without allocating.
    std::vector<screen::DrawItem> draw_items_;
    std::string key_;  // scratch for the name a picture or a text is kept under
};

}  // namespace kiln::sdl
