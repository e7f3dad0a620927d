// Drawing a scene in the page with WebGL: the shared draw plan
// (platform/screen/draw_plan.h) put on a 1280x720 offscreen picture, which is
// then letterboxed onto the page's canvas, so the page draws what the window
// draws. Ads are drawn over the scene from the shared ad shapes.
//
// Sprites are <built assets>/sprites/<collection>/<name>.png, decoded with
// stb_image on first use (the same pixels libpng gives the window, straight
// alpha, no colour management) and kept as textures; one whose part of the
// page's files has not come yet is drawn once it has. Texts are drawn by the
// page's 2D canvas in the game's font, white, and tinted here.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "platform/ads/ad_shapes.h"
#include "platform/screen/draw_plan.h"

namespace kiln::web {

class GlRenderer {
public:
    explicit GlRenderer(Log& log) : log_(log) {}
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Makes the shaders, the offscreen picture and the plain textures, in the
    // current WebGL context.
    bool init(std::string sprites_dir, std::string& error);

    // The browser took the WebGL context away (a phone sends the page to the
    // background, a driver resets): nothing is drawn until it gives it back.
    void lost() { lost_ = true; }
    // The context is back, empty: everything is made again, pictures as they
    // are next drawn.
    bool restored(std::string& error);
    bool is_lost() const { return lost_; }

    // Draws the scene and the ads onto the logical screen.
    void draw(const Engine& engine, const std::vector<ads::AdShape>& ads);
    // Shows the logical screen letterboxed on a canvas of w x h pixels.
    void present(int canvas_w, int canvas_h);
    // The logical screen as RGBA rows from the top, opaque.
    const std::vector<std::uint8_t>& read_screen();

    // Sprites, images, texts and particle systems the last frame drew.
    int items() const { return items_; }

private:
    struct Picture {
        GLuint texture = 0;
        int w = 0, h = 0;
    };
    struct Text {
        Picture picture;
        std::uint64_t used = 0;
    };
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

    Picture* picture(const std::string& collection, const std::string& name);
    bool sprite_path(const std::string& collection, const std::string& name, std::string& path) const;
    Text* text(const std::string& text, int px);
    Picture upload(const std::uint8_t* rgba, int w, int h);
    void quad(const Picture& p, const screen::Quad& q, Color tint);
    void rect(float x, float y, float w, float h, float u0, float v0, float u1, float v1, const float rgba[4]);
    void use(GLuint texture);
    void flush();

    Log& log_;
    std::string sprites_dir_;
    GLuint program_ = 0, buffer_ = 0, fbo_ = 0, screen_tex_ = 0;
    GLint at_pos_ = -1, at_uv_ = -1, at_colour_ = -1, un_scale_ = -1;
    GLuint bound_ = 0;
    std::vector<Vertex> batch_;
    Picture white_, dot_, placeholder_;
    Picture coming_;  // picture(): the file's part of the page is on its way
    std::map<std::string, Picture, std::less<>> pictures_;  // "collection/name"; failed loads hold 0
    std::unordered_map<std::string, Text> texts_;
    std::vector<screen::DrawItem> items_list_;  // this frame's, kept for its room
    std::string key_;                          // a picture's or a text's key, kept for its room
    std::vector<screen::Particle> particles_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t frame_ = 0;
    float units_to_px_ = 72;
    int items_ = 0;
    bool lost_ = false;
};

}  // namespace kiln::web
