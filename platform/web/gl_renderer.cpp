/*
 * Draws the game with WebGL into an offscreen picture of the logical screen, then fits that
 * picture onto the canvas between black bars. draw walks the scene's draw list and then the ads,
 * turning them into textured triangles in one shared batch, which goes to the GPU when the texture
 * or the clipping changes. Sprite pictures and texts become textures on first use and are kept for
 * later frames. init must succeed first, draw comes before present or read_screen, and restored
 * rebuilds everything once a lost GL context is back.
 */
#include "platform/web/gl_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/screen/letterbox.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace kiln::web {

namespace {

using screen::channel;

// Canvas colour behind everything a scene draws (as the window's).
constexpr float kCanvas[3] = {255 / 255.0f, 244 / 255.0f, 220 / 255.0f};
constexpr int kW = static_cast<int>(kScreenWidth), kH = static_cast<int>(kScreenHeight);

// Turns pixels, with y running down from the top left, into GL's -1 to 1 with y up. scale is 2
// over the target's size: on a target 1280 wide, x 0 goes to -1, 640 to 0 and 1280 to 1.
const char* kVertex = R"(
attribute vec2 pos;
attribute vec2 uv;
attribute vec4 colour;
uniform vec2 scale;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    v_uv = uv;
    v_colour = colour;
    gl_Position = vec4(pos.x * scale.x - 1.0, 1.0 - pos.y * scale.y, 0.0, 1.0);
}
)";
// Multiplies the texture by the vertex colour, so a white texture shows the plain tint and one
// program serves sprites, boxes, dots and letters.
const char* kFragment = R"(
precision mediump float;
uniform sampler2D tex;
varying vec2 v_uv;
varying vec4 v_colour;
void main() { gl_FragColor = texture2D(tex, v_uv) * v_colour; }
)";

// Returns 0 on failure, which GL never gives as a shader's name, with the compiler's message in
// error, cut to 511 characters.
GLuint compile(GLenum kind, const char* text, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("WebGL shader: ") + log;
        return 0;
    }
    return s;
}

// Whether a file's part of the page's files is still on its way (page.js).
EM_JS(int, kiln_file_coming, (const char* path), {
    return Module.kilnFileComing && Module.kilnFileComing(UTF8ToString(path)) ? 1 : 0;
});

// The text in the game's font, white on clear, drawn by the page's 2D canvas;
// lines break at newlines only. Returns malloc'd RGBA rows (the caller frees).
EM_JS(unsigned char*, kiln_text_pixels, (const char* text, int px, int* w, int* h), {
    return Module.kilnText(UTF8ToString(text), px, w, h);
});

}  // namespace

// Runs at the start and again from restored, so whatever lives in the GL context must be made
// here, or on demand by picture and text.
bool GlRenderer::init(std::string sprites_dir, std::string& error) {
    sprites_dir_ = std::move(sprites_dir);
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragment, error);
    if (!fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "WebGL: the shaders do not link";
        return false;
    }
    glUseProgram(program_);
    at_pos_ = glGetAttribLocation(program_, "pos");
    at_uv_ = glGetAttribLocation(program_, "uv");
    at_colour_ = glGetAttribLocation(program_, "colour");
    un_scale_ = glGetUniformLocation(program_, "scale");
    // Texture unit 0 is the active one by default and nothing here selects another, so a plain
    // glBindTexture is what the shader sees.
    glUniform1i(glGetUniformLocation(program_, "tex"), 0);
    glGenBuffers(1, &buffer_);
    // Stays bound from here on: flush fills whichever array buffer is bound, and the attribute
    // pointers below refer to this one.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(static_cast<GLuint>(at_pos_));
    glEnableVertexAttribArray(static_cast<GLuint>(at_uv_));
    glEnableVertexAttribArray(static_cast<GLuint>(at_colour_));
    // A Vertex is eight floats: position at byte 0, texture place at 8, colour at 16. A change to
    // its layout must be matched in these offsets and in the brace lists of rect and quad.
    glVertexAttribPointer(static_cast<GLuint>(at_pos_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(static_cast<GLuint>(at_uv_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(static_cast<GLuint>(at_colour_), 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));

    // The logical screen.
    glGenTextures(1, &screen_tex_);
    glBindTexture(GL_TEXTURE_2D, screen_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Without mipmaps the default minifying filter would leave the texture incomplete and it would
    // sample as black; WebGL 1 also asks for clamped edges when a side is not a power of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screen_tex_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "WebGL: cannot draw into a 1280x720 picture";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // A white square for plain boxes and a soft dot for particles.
    std::vector<std::uint8_t> px(screen::kDotSize * screen::kDotSize * 4, 255);
    // Uploaded while the pixels are still all 255; the loop after it rewrites just the alpha bytes
    // to make the dot from the same buffer.
    white_ = upload(px.data(), screen::kDotSize, screen::kDotSize);
    for (int y = 0; y < screen::kDotSize; ++y)
        for (int x = 0; x < screen::kDotSize; ++x)
            px[static_cast<std::size_t>((y * screen::kDotSize + x) * 4 + 3)] =
                static_cast<std::uint8_t>(screen::dot_alpha(x, y) * 255);
    dot_ = upload(px.data(), screen::kDotSize, screen::kDotSize);
    std::vector<std::uint8_t> checks(screen::kPlaceholderSize * screen::kPlaceholderSize * 4, 255);
    for (int y = 0; y < screen::kPlaceholderSize; ++y)
        for (int x = 0; x < screen::kPlaceholderSize; ++x) {
            std::uint32_t rgb = screen::placeholder_rgb(x, y);
            std::uint8_t* c = &checks[static_cast<std::size_t>((y * screen::kPlaceholderSize + x) * 4)];
            // The colour is packed as red, green, blue from the high byte down: 0xFF8000 gives
            // 255, 128, 0. Alpha keeps the 255 it was filled with.
            c[0] = static_cast<std::uint8_t>(rgb >> 16);
            c[1] = static_cast<std::uint8_t>(rgb >> 8);
            c[2] = static_cast<std::uint8_t>(rgb);
        }
    placeholder_ = upload(checks.data(), screen::kPlaceholderSize, screen::kPlaceholderSize);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the offscreen picture stays opaque: half-clear paint over
    // alpha 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

bool GlRenderer::restored(std::string& error) {
    // The old names mean nothing in the new context; they are dropped, not deleted.
    pictures_.clear();
    // Sprites and texts are made again as draw next asks for them. Remembered failures are
    // forgotten too, so those files are tried once more.
    texts_.clear();
    batch_.clear();
    // A new context may hand out the same numbers again, and use would then skip a bind that is
    // needed.
    bound_ = 0;
    lost_ = false;
    return init(sprites_dir_, error);
}

// Leaves the new texture bound and records it in bound_. Vertices already batched for another
// texture would be drawn with this one, so a caller in the middle of a frame flushes first.
GlRenderer::Picture GlRenderer::upload(const std::uint8_t* rgba, int w, int h) {
    Picture p;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    bound_ = p.texture;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    p.w = w;
    p.h = h;
    return p;
}

// Builds <sprites_dir>/<collection>/<name>.png, or returns false and leaves path alone when either
// part is not a plain name.
bool GlRenderer::sprite_path(const std::string& collection, const std::string& name, std::string& path) const {
    if (!screen::plain_name(collection) || !screen::plain_name(name)) return false;
    path.assign(sprites_dir_).append(1, '/').append(collection).append(1, '/').append(name).append(".png");
    return true;
}

GlRenderer::Picture* GlRenderer::picture(const std::string& collection, const std::string& name) {
    // The key is made in a buffer kept between frames: a drawn picture costs a lookup, no allocation.
    key_.assign(collection).append(1, '/').append(name);
    if (auto it = pictures_.find(key_); it != pictures_.end()) return it->second.texture ? &it->second : nullptr;
    const std::string key = key_;
    Picture p;
    std::string path;
    if (!sprite_path(collection, name, path)) {
        log_.write(LogLevel::Error, LogItem::Game, "sprite \"" + key + "\" is not a plain name; drawn as a checkered box");
    } else {
        // Its part of the page's files still on its way: drawn once it has
        // come, and meanwhile nothing stands in its place.
        if (kiln_file_coming(path.c_str())) return &coming_;
        // The final 4 makes stb_image return RGBA whatever the file holds, which is the layout
        // upload expects.
        int w = 0, h = 0, n = 0;
        if (unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4)) {
            flush();
            p = upload(data, w, h);
            stbi_image_free(data);
        } else {
            log_.write(LogLevel::Error, LogItem::Game,
                       "sprite image " + path + " could not be loaded (" + stbi_failure_reason() +
                           "); drawn as a checkered box");
        }
    }
    auto& slot = pictures_[key];  // a failure is remembered, so it logs once
    slot = p;
    return slot.texture ? &slot : nullptr;
}

// The key is the size, a colon and the text, as in "32:Hello", so one text at two sizes has two
// textures. Null means the page gave no pixels; that result is kept as well, with texture 0, and
// not asked for again while the text stays in use.
GlRenderer::Text* GlRenderer::text(const std::string& s, int px) {
    char size[16];
    std::snprintf(size, sizeof size, "%d:", px);
    key_.assign(size).append(s);
    auto it = texts_.find(key_);
    if (it == texts_.end()) {
        std::string key = key_;
        Text t;
        int w = 0, h = 0;
        if (unsigned char* rgba = kiln_text_pixels(s.c_str(), px, &w, &h)) {
            if (w > 0 && h > 0) {
                flush();
                t.picture = upload(rgba, w, h);
            }
            std::free(rgba);
        }
        it = texts_.emplace(std::move(key), t).first;
    }
    // Marks the text as seen in this frame; draw lets go of entries whose mark grows old.
    it->second.used = frame_;
    return it->second.picture.texture ? &it->second : nullptr;
}

// Whatever is batched belongs to the texture bound until now, so it is drawn before the bind.
// Calls that keep the same texture cost nothing and let the batch grow.
void GlRenderer::use(GLuint texture) {
    if (texture == bound_) return;
    flush();
    glBindTexture(GL_TEXTURE_2D, texture);
    bound_ = texture;
}

// Draws with the framebuffer, scale, blending and scissor set at this moment, not those in force
// when the vertices were added. Code that changes one of them must flush beforehand.
void GlRenderer::flush() {
    if (batch_.empty()) return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
}

// Adds an upright box to the batch without choosing a texture; the caller calls use first.
void GlRenderer::rect(float x, float y, float w, float h, float u0, float v0, float u1, float v1, const float c[4]) {
    Vertex a{x, y, u0, v0, c[0], c[1], c[2], c[3]}, b{x + w, y, u1, v0, c[0], c[1], c[2], c[3]},
        d{x, y + h, u0, v1, c[0], c[1], c[2], c[3]}, e{x + w, y + h, u1, v1, c[0], c[1], c[2], c[3]};
    // Two triangles, a-b-d and b-e-d, share the diagonal from top right to bottom left. There is
    // no index buffer, so the shared corners are written twice.
    batch_.insert(batch_.end(), {a, b, d, b, e, d});
}

// A picture over a quad turned about its pivot, cut into the pieces its fill
// and offset make; each piece turns about the same point, as in the window.
void GlRenderer::quad(const Picture& p, const screen::Quad& q, Color tint) {
    float c[4] = {channel(tint.r) / 255.0f, channel(tint.g) / 255.0f, channel(tint.b) / 255.0f,
                  channel(tint.a) / 255.0f};
    // Written as !(w > 0) so that a NaN size is turned away along with zero and negative ones.
    if (c[3] == 0 || !(q.w > 0) || !(q.h > 0) || q.fill <= 0) return;
    if (!std::isfinite(q.at.x) || !std::isfinite(q.at.y) || q.w > 1e6f || q.h > 1e6f) return;
    use(p.texture);
    // The pivot is a fraction of the size from the top left: at x 100, width 40 and pivot 0.5, the
    // left edge is 80.
    float left = q.at.x - q.pivot.x * q.w, top = q.at.y - q.pivot.y * q.h;
    double rad = q.angle * 3.14159265358979323846 / 180.0;
    auto cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    const bool upright = std::fmod(q.angle, 360.0) == 0;
    screen::Piece pieces[4];
    int n = screen::quad_pieces(q, p.w, p.h, pieces);
    for (int i = 0; i < n; ++i) {
        const screen::Piece& k = pieces[i];
        // Pixels of the picture become fractions of it: a piece from 32 to 96 in a picture 128
        // wide runs from 0.25 to 0.75.
        float u0 = static_cast<float>(k.sx) / static_cast<float>(p.w);
        float u1 = static_cast<float>(k.sx + k.sw) / static_cast<float>(p.w);
        float v0 = static_cast<float>(k.sy) / static_cast<float>(p.h);
        float v1 = static_cast<float>(k.sy + k.sh) / static_cast<float>(p.h);
        // Flipping swaps the texture's edges and leaves the corners where they are, so the piece
        // keeps its place and its turning point.
        if (q.flip_x) std::swap(u0, u1);
        if (q.flip_y) std::swap(v0, v1);
        float x0 = left + k.dx, y0 = top + k.dy, w = k.dw, h = k.dh;
        // k.centre is measured from the piece's own corner, so it is added before that corner is
        // cut to a whole pixel.
        float cx = x0 + k.centre.x, cy = y0 + k.centre.y;
        if (upright) {
            // Upright pictures land on whole pixels, as the window places them
            // (fractions cut off), so that they look as sharp as there.
            x0 = std::trunc(x0);
            y0 = std::trunc(y0);
            w = std::trunc(w);
            h = std::trunc(h);
        }
        // Corners turned clockwise (y runs down) about the centre.
        auto turn = [&](float x, float y, float u, float v) {
            float dx = x - cx, dy = y - cy;
            // At 90 degrees a corner 10 to the right of the centre, (10, 0), lands at (0, 10),
            // which is below it on a screen whose y runs down.
            return Vertex{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs, u, v, c[0], c[1], c[2], c[3]};
        };
        Vertex a = turn(x0, y0, u0, v0), b = turn(x0 + w, y0, u1, v0), d = turn(x0, y0 + h, u0, v1),
               e = turn(x0 + w, y0 + h, u1, v1);
        batch_.insert(batch_.end(), {a, b, d, b, e, d});
    }
}

// Renders one frame into the offscreen picture and leaves that framebuffer bound; the canvas is
// untouched until present. The scale is set on each call because present changes it.
void GlRenderer::draw(const Engine& e, const std::vector<ads::AdShape>& ads) {
    ++frame_;
    items_ = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kW, kH);
    glUseProgram(program_);
    glUniform2f(un_scale_, 2.0f / kScreenWidth, 2.0f / kScreenHeight);
    glClearColor(kCanvas[0], kCanvas[1], kCanvas[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    units_to_px_ = screen::units_to_px(e);

    // The list is walked in order and there is no depth test, so later items cover earlier ones.
    screen::draw_list(e, items_list_);
    for (const screen::DrawItem& it : items_list_) {
        const SceneObject& o = *it.object;
        switch (it.kind) {
        case screen::DrawKind::Sprite: {
            const Sprite& s = *o.sprite();
            // Tested before the picture is fetched, so a wholly clear sprite does not make its
            // file load.
            if (channel(s.color.a) == 0) break;
            Picture* p = picture(s.collection, s.name);
            if (p == &coming_) break;
            screen::Quad q = screen::place(e, o, s.size, s.pivot, units_to_px_);
            q.offset = s.texture_offset;
            if (p) quad(*p, q, s.color);
            else quad(placeholder_, q, {1, 1, 1, s.color.a});  // seen, whatever its tint
            ++items_;
            break;
        }
        case screen::DrawKind::Filled: {
            const FilledImage& f = *o.filled_image();
            const Sprite* s = o.sprite();
            Picture* p = s ? picture(s->collection, s->name) : nullptr;
            if (p == &coming_) break;
            Color c = f.color;
            // The two tints multiply, channel by channel: a fill alpha of 0.5 on a sprite alpha of
            // 0.5 draws at 0.25.
            if (s && p) c = {c.r * s->color.r, c.g * s->color.g, c.b * s->color.b, c.a * s->color.a};
            // Without a usable sprite picture the fill's own size and a centred pivot apply, and
            // the white square below takes the fill's colour alone.
            screen::Quad q =
                screen::place(e, o, s && p ? s->size : f.size, s && p ? s->pivot : Vec2{0.5f, 0.5f}, units_to_px_);
            q.fill = f.fill();
            quad(p ? *p : white_, q, c);
            ++items_;
            break;
        }
        case screen::DrawKind::Text: {
            const TextMesh& t = *o.text();
            if (t.text.empty() || channel(t.color.a) == 0) break;
            // A size of 0 pixels draws nothing and does not reach the page's text drawing.
            int px = screen::text_px(o, units_to_px_);
            Text* entry = px ? text(t.text, px) : nullptr;
            if (!entry) break;
            quad(entry->picture, screen::text_quad(e, o, entry->picture.w, entry->picture.h), t.color);
            ++items_;
            break;
        }
        case screen::DrawKind::Particles: {
            const ParticleSystem& ps = *o.particles();
            screen::particles(e, o, units_to_px_, particles_);
            if (particles_.empty()) break;
            use(dot_.texture);
            for (const screen::Particle& d : particles_) {
                // The colour comes from the system but the alpha from the particle, so each one
                // can fade by itself.
                float c[4] = {channel(ps.color.r) / 255.0f, channel(ps.color.g) / 255.0f,
                              channel(ps.color.b) / 255.0f, channel(d.alpha) / 255.0f};
                // d.x and d.y are the dot's middle: at x 10 with size 4 it covers 8 to 12.
                rect(d.x - d.size / 2, d.y - d.size / 2, d.size, d.size, 0, 0, 1, 1, c);
            }
            ++items_;
            break;
        }
        }
    }

    // The ads, over the scene.
    use(white_.texture);
    bool scissor = false;
    for (const ads::AdShape& s : ads) {
        if (s.clipped != scissor) {
            // The shapes batched so far were meant for the old clipping, so they go out before the
            // scissor test changes.
            flush();
            scissor = s.clipped;
            if (scissor) {
                glEnable(GL_SCISSOR_TEST);
                // GL counts scissor rows from the bottom: with kH 720, a clip at y 100 and 50 high
                // starts at 720 - 150 = 570.
                glScissor(static_cast<GLint>(s.clip.x), kH - static_cast<GLint>(s.clip.y + s.clip.h),
                          static_cast<GLsizei>(s.clip.w), static_cast<GLsizei>(s.clip.h));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
        if (s.letters) {
            // The label's letters, made at 64 pixels and fitted to the pill.
            if (Text* t = text(ads::kAdLabel, 64)) {
                const Picture& p = t->picture;
                // The height is set by the pill and the width follows by the same factor, so the
                // letters keep their shape; rect then centres them.
                float scale = s.rect.h * ads::kLabelHeight / static_cast<float>(p.h);
                float w = static_cast<float>(p.w) * scale, h = static_cast<float>(p.h) * scale;
                use(p.texture);
                float c[4] = {s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, s.a / 255.0f};
                rect(s.rect.x + (s.rect.w - w) / 2, s.rect.y + (s.rect.h - h) / 2, w, h, 0, 0, 1, 1, c);
                // Back to the white square, which the plain boxes after the letters rely on.
                use(white_.texture);
            }
            continue;
        }
        float c[4] = {s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, s.a / 255.0f};
        rect(s.rect.x, s.rect.y, s.rect.w, s.rect.h, 0, 0, 1, 1, c);
    }
    // The last boxes must go out while their clipping still holds, and before present changes the
    // framebuffer and the scale.
    flush();
    if (scissor) glDisable(GL_SCISSOR_TEST);

    // Texts not shown for a few seconds are let go.
    for (auto it = texts_.begin(); it != texts_.end();) {
        // 240 frames is 4 seconds at 60 frames a second. This runs after the flush, so no waiting
        // vertices need a texture deleted here.
        if (frame_ - it->second.used > 240) {
            // Deleting a bound texture unbinds it, and GL may give its number to a new one; a
            // stale bound_ would make use skip that bind.
            if (it->second.picture.texture == bound_) bound_ = 0;
            glDeleteTextures(1, &it->second.picture.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// Puts the finished picture on the canvas and can be called again without a new draw, since it
// only reads the offscreen texture.
void GlRenderer::present(int canvas_w, int canvas_h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, canvas_w, canvas_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    screen::Letterbox b = screen::letterbox_for(static_cast<float>(canvas_w), static_cast<float>(canvas_h));
    // The offscreen picture's rows run from the bottom: v 1 is its top.
    glUniform2f(un_scale_, 2.0f / static_cast<float>(canvas_w), 2.0f / static_cast<float>(canvas_h));
    use(screen_tex_);
    const float white[4] = {1, 1, 1, 1};
    // The picture is already blended, so it is copied as it stands, alpha included. Blending is
    // turned back on afterwards because draw expects it.
    glDisable(GL_BLEND);
    rect(b.x, b.y, b.w, b.h, 0, 1, 1, 0, white);
    flush();
    glEnable(GL_BLEND);
}

// Returns the logical screen as RGBA rows from the top down. The result lives in pixels_ and is
// overwritten by the next call, so a caller that needs it longer must copy it.
const std::vector<std::uint8_t>& GlRenderer::read_screen() {
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kW) * kH * 4);
    // Rows are packed with no padding, which the stride of kW * 4 used below depends on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    pixels_.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(kW) * 4;
    // glReadPixels gives the bottom row first, so output row 0 is taken from row kH - 1.
    for (int y = 0; y < kH; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(kH - 1 - y) * stride, stride,
                    pixels_.data() + static_cast<std::size_t>(y) * stride);
    // Every fourth byte, from index 3, is an alpha; all are set to 255 so that the picture is
    // opaque.
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    return pixels_;
}

}  // namespace kiln::web
