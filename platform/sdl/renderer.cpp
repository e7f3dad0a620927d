#include "platform/sdl/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/screen/draw_plan.h"
#include "platform/sdl/letterbox.h"

namespace kiln::sdl {

namespace {

using screen::channel;
using screen::frac;
using screen::plain_name;


// The one alpha every pixel of a surface has (255 when it has no alpha), or
// -1 when they differ.
int shared_alpha(SDL_Surface* s) {
    if (SDL_HasColorKey(s)) return -1;
    const SDL_PixelFormat* f = s->format;
    if (!SDL_ISPIXELFORMAT_ALPHA(f->format) && f->Amask == 0) return SDL_ISPIXELFORMAT_INDEXED(f->format) ? -1 : 255;
    if (f->BytesPerPixel != 4 || f->Amask == 0 || s->w <= 0 || s->h <= 0) return -1;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return -1;
    const Uint32 first = *static_cast<const Uint32*>(s->pixels) & f->Amask;
    bool shared = true;
    for (int y = 0; y < s->h && shared; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & f->Amask) != first) {
                shared = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return shared ? static_cast<int>((first >> f->Ashift) << f->Aloss) : -1;
}

// A picture read at `density` screen pixels to each of its own, below one,
// at that size: the logical screen never shows more of it, so the pixels it
// would never show take no memory. Filtered linearly with the colours weighed
// by their alpha, so that see-through edges do not darken. `s` itself when it
// is already no bigger, or when it cannot be made smaller.
SDL_Surface* fit_to_screen(SDL_Surface* s, float density) {
    if (!(density < 0.99f) || !(density > 0)) return s;
    const int w = std::max(1, static_cast<int>(std::lround(s->w * density)));
    const int h = std::max(1, static_cast<int>(std::lround(s->h * density)));
    if (w >= s->w || h >= s->h) return s;
    SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = out && SDL_PremultiplyAlpha(src->w, src->h, SDL_PIXELFORMAT_ARGB8888, src->pixels, src->pitch,
                                          SDL_PIXELFORMAT_ARGB8888, src->pixels, src->pitch) == 0 &&
              SDL_SoftStretchLinear(src, nullptr, out, nullptr) == 0;
    SDL_FreeSurface(src);
    if (!ok) {
        if (out) SDL_FreeSurface(out);
        return s;
    }
    // Back to straight alpha, as every picture is kept.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 v = row[x], a = v >> 24;
            if (a == 0 || a == 255) continue;
            auto un = [&](int shift) { return std::min<Uint32>(255, (((v >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
            row[x] = (a << 24) | un(16) | un(8) | un(0);
        }
    }
    return out;
}

// Copies bigger than this stretch on every draw instead (twice the screen).
constexpr long long kMaxScaledPixels = 2LL * 1280 * 720;
// All copies together stay under this.
constexpr std::size_t kScaledBudget = 40u << 20;
// Copies not drawn for this many frames are let go.
constexpr std::uint64_t kScaledKeepFrames = 120;
constexpr std::size_t kScaledPerPicture = 8;

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, Log& log) : renderer_(renderer), log_(log) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
}

Renderer::~Renderer() {
    for (auto& [k, p] : pictures_) free_picture(p);
    for (auto& [k, t] : texts_) {
        free_picture(t.picture);
        free_picture(t.coloured);
    }
    free_picture(white_);
    free_picture(dot_);
    free_picture(placeholder_);
    if (canvas_) SDL_DestroyTexture(canvas_);
    if (font_) TTF_CloseFont(font_);
}

Renderer::Picture Renderer::make_picture(SDL_Surface* s) {
    Picture p;
    int alpha = shared_alpha(s);
    SDL_Surface* plain = nullptr;
    if (software_ && alpha >= 0 && alpha < 255) plain = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    p.texture = SDL_CreateTextureFromSurface(renderer_, plain ? plain : s);
    if (plain) SDL_FreeSurface(plain);
    if (!p.texture) return p;
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    p.w = s->w;
    p.h = s->h;
    p.opaque = alpha == 255;
    p.scaled.reserve(2 * kScaledPerPicture);
    if (plain) p.alpha = static_cast<Uint8>(alpha);
    return p;
}

void Renderer::free_picture(Picture& p) {
    for (Scaled& c : p.scaled)
        if (c.texture) {
            SDL_DestroyTexture(c.texture);
            scaled_bytes_ -= static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h) * 4;
            --scaled_count_;
        }
    p.scaled.clear();
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture = nullptr;
}

// The copy of `part` of `p` at w x h, made now if it was asked for in an
// earlier frame too; null where the picture is to be stretched as it is. Copies for
// upright drawing keep the picture's own pixel format, so that they blend
// exactly as the picture would; those for turning or mirroring are in the
// format the renderer turns pictures in, for the same reason.
const Renderer::Scaled* Renderer::scaled(Picture& p, const SDL_Rect& part, int w, int h, bool upright) {
    if (!software_ || w <= 0 || h <= 0 || (w == part.w && h == part.h)) return nullptr;
    if (static_cast<long long>(w) * h > kMaxScaledPixels) return nullptr;
    auto it = std::find_if(p.scaled.begin(), p.scaled.end(), [&](const Scaled& c) { return c.is(part, w, h, upright); });
    if (it == p.scaled.end()) {
        p.scaled.push_back({nullptr, part, w, h, upright, frame_});
        return nullptr;
    }
    if (it->texture) {
        it->seen = frame_;
        return &*it;
    }
    bool again = it->seen < frame_;
    it->seen = frame_;
    if (!again) return nullptr;

    std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    auto made = [](const Scaled& c) { return c.texture != nullptr; };
    if (static_cast<std::size_t>(std::count_if(p.scaled.begin(), p.scaled.end(), made)) >= kScaledPerPicture) {
        // Room for this size: the copy drawn longest ago goes.
        auto oldest = p.scaled.end();
        for (auto c = p.scaled.begin(); c != p.scaled.end(); ++c)
            if (c->texture && (oldest == p.scaled.end() || c->seen < oldest->seen)) oldest = c;
        SDL_DestroyTexture(oldest->texture);
        oldest->texture = nullptr;
        scaled_bytes_ -= static_cast<std::size_t>(oldest->w) * static_cast<std::size_t>(oldest->h) * 4;
        --scaled_count_;
    }
    if (scaled_bytes_ + bytes > kScaledBudget) return nullptr;

    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (upright) SDL_QueryTexture(p.texture, &format, nullptr, nullptr, nullptr);
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    // The same stretch the renderer would make while drawing, made once: the
    // picture copied as it is, with no blending or tint.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, t);
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(p.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(p.texture, 255);
    int failed = SDL_RenderCopy(renderer_, p.texture, &part, nullptr);
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, target);
    if (failed != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    it->texture = t;
    scaled_bytes_ += bytes;
    ++scaled_count_;
    return &*it;
}

// Lets go of copies not drawn for a while and of sizes not asked for again.
void Renderer::prune(Picture& p) {
    if (p.scaled.empty()) return;
    auto stale = [&](Scaled& c) {
        if (c.texture ? c.seen + kScaledKeepFrames >= frame_ : c.seen + 1 >= frame_) return false;
        if (c.texture) {
            SDL_DestroyTexture(c.texture);
            scaled_bytes_ -= static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h) * 4;
            --scaled_count_;
        }
        return true;
    };
    p.scaled.erase(std::remove_if(p.scaled.begin(), p.scaled.end(), stale), p.scaled.end());
}

bool Renderer::init(std::string sprites_dir, const std::string& font_file, std::string& error) {
    sprites_dir_ = std::move(sprites_dir);
    particles_.reserve(screen::kMaxParticles);
    key_.reserve(256);

    // A white square for plain boxes and a soft dot for particles.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, screen::kDotSize, screen::kDotSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    SDL_FillRect(s, nullptr, 0xFFFFFFFF);
    white_ = make_picture(s);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < screen::kDotSize; ++y)
        for (int x = 0; x < screen::kDotSize; ++x)
            px[y * (s->pitch / 4) + x] = (static_cast<Uint32>(screen::dot_alpha(x, y) * 255) << 24) | 0xFFFFFF;
    dot_ = make_picture(s);
    SDL_FreeSurface(s);
    s = SDL_CreateRGBSurfaceWithFormat(0, screen::kPlaceholderSize, screen::kPlaceholderSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < screen::kPlaceholderSize; ++y)
        for (int x = 0; x < screen::kPlaceholderSize; ++x) px[y * (s->pitch / 4) + x] = 0xFF000000u | screen::placeholder_rgb(x, y);
    placeholder_ = make_picture(s);
    SDL_FreeSurface(s);

    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return false;
    }
    std::ifstream in(font_file, std::ios::binary);
    font_data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (font_data_.empty()) {
        error = font_file + ": cannot read the font";
        return false;
    }
    font_px_ = 32;
    font_ = TTF_OpenFontRW(SDL_RWFromConstMem(font_data_.data(), static_cast<int>(font_data_.size())), 1, font_px_);
    if (!font_) {
        error = font_file + ": not a usable font: " + TTF_GetError();
        return false;
    }
    return true;
}

void Renderer::set_picture(const std::string& collection, const std::string& name, SDL_Surface* surface) {
    std::string key = collection + "/" + name;
    if (auto it = pictures_.find(key); it != pictures_.end()) free_picture(it->second);
    Picture& p = pictures_[key];
    p = make_picture(surface);
    p.given = true;
}

void Renderer::forget_old_pictures(std::uint64_t scene) {
    // A picture let go is read again when it is drawn again; a failed load
    // keeps its slot, so that it is still reported once.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        Picture& p = it->second;
        if (p.texture && !p.given && p.scene < scene) {
            free_picture(p);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
// Calls `fn(collection, name)` for every picture the objects of the scene
// show: their sprites and the frames of their animations.
template <class Fn>
void each_scene_picture(const Engine& e, Fn&& fn) {
    e.for_each_object([&](const SceneObject& o) {
        if (o.destroyed) return;
        const Sprite* s = o.sprite();
        if (!s || s->collection.empty()) return;
        if (!s->name.empty()) fn(s->collection, s->name, s->pixels_per_unit);
        if (const SpriteAnimator* a = o.animator())
            for (const SpriteClip& clip : a->clips)
                for (const std::string& frame : clip.frames) fn(s->collection, frame, s->pixels_per_unit);
    });
}
}  // namespace

void Renderer::start_scene(const Engine& e) {
    scene_ = e.scene_loads();
    units_to_px_ = screen::units_to_px(e);
    // What the new scene shares with the old one stays; the rest of the old
    // goes before the new is read, so that the two are never held together.
    each_scene_picture(e, [&](const std::string& collection, const std::string& name, float) {
        key_.assign(collection).append("/").append(name);
        if (auto it = pictures_.find(key_); it != pictures_.end()) it->second.scene = scene_;
    });
    forget_old_pictures(scene_);
    each_scene_picture(e, [&](const std::string& collection, const std::string& name, float ppu) {
        picture(collection, name, ppu);
    });
    // Room for every part of every object, and for what play adds.
    const std::size_t room = 2 * e.object_count() + 64;
    draw_items_.reserve(room);
}

void Renderer::forget_picture(const std::string& collection, const std::string& name) {
    if (auto it = pictures_.find(collection + "/" + name); it != pictures_.end()) {
        free_picture(it->second);
        pictures_.erase(it);
    }
}

Renderer::Picture* Renderer::picture(const std::string& collection, const std::string& name, float ppu) {
    key_.assign(collection).append("/").append(name);
    if (auto it = pictures_.find(key_); it != pictures_.end()) {
        it->second.scene = scene_;
        return it->second.texture ? &it->second : nullptr;
    }
    const std::string key = key_;
    Picture p;
    if (!plain_name(collection) || !plain_name(name)) {
        log_.write(LogLevel::Error, LogItem::Game, "sprite \"" + key + "\" is not a plain name; drawn as a checkered box");
    } else {
        std::string path = sprites_dir_ + "/" + key + ".png";
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            SDL_Surface* fitted = fit_to_screen(s, units_to_px_ / ppu);
            p = make_picture(fitted);
            if (fitted != s) SDL_FreeSurface(fitted);
            SDL_FreeSurface(s);
        }
        if (!p.texture)
            log_.write(LogLevel::Error, LogItem::Game,
                       "sprite image " + path + " could not be loaded (" + IMG_GetError() + "); drawn as a checkered box");
    }
    auto& slot = pictures_[key];  // a failure is remembered, so it logs once
    slot = std::move(p);
    slot.scene = scene_;
    return slot.texture ? &slot : nullptr;
}

SDL_Surface* Renderer::render_text(const std::string& text, int px, SDL_Color colour) {
    if (px != font_px_) {
        TTF_SetFontSize(font_, px);
        font_px_ = px;
    }
    return TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), colour, 0);
}

Renderer::Text* Renderer::text_entry(const std::string& text, int px) {
    char size[16];
    std::snprintf(size, sizeof size, "%d:", px);
    key_.assign(size).append(text);
    auto it = texts_.find(key_);
    if (it == texts_.end()) {
        Text t;
        if (SDL_Surface* s = render_text(text, px, SDL_Color{255, 255, 255, 255})) {
            t.picture = make_picture(s);
            SDL_FreeSurface(s);
        }
        it = texts_.emplace(key_, std::move(t)).first;
    }
    it->second.used = frame_;
    return it->second.picture.texture ? &it->second : nullptr;
}

// Draws a picture over a rectangle turned about its pivot. With a fill below
// one or a texture offset the rectangle is cut into up to four pieces, each
// drawing one part of the picture and all turning about the same point.
void Renderer::draw_quad(Picture& p, const Quad& q, Color tint) {
    Uint8 alpha = static_cast<Uint8>(channel(tint.a) * p.alpha / 255);
    if (alpha == 0 || q.w <= 0 || q.h <= 0 || q.fill <= 0) return;
    int flip = (q.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (q.flip_y ? SDL_FLIP_VERTICAL : 0);
    float left = q.at.x - q.pivot.x * q.w, top = q.at.y - q.pivot.y * q.h;
    // A fully opaque picture drawn unfaded and upright covers what is under it:
    // no blending needed.
    bool upright = flip == 0 && std::fmod(q.angle, 360.0) == 0;
    SDL_BlendMode mode = p.opaque && alpha == 255 && upright ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    auto prepare = [&](SDL_Texture* t) {
        SDL_SetTextureColorMod(t, channel(tint.r), channel(tint.g), channel(tint.b));
        SDL_SetTextureAlphaMod(t, alpha);
        SDL_SetTextureBlendMode(t, mode);
    };

    screen::Piece pieces[4];
    int n = screen::quad_pieces(q, p.w, p.h, pieces);
    prepare(p.texture);
    for (int i = 0; i < n; ++i) {
        const screen::Piece& piece = pieces[i];
        SDL_Rect src{piece.sx, piece.sy, piece.sw, piece.sh};
        float pw = piece.dw, ph = piece.dh;
        SDL_FRect dst{left + piece.dx, top + piece.dy, pw, ph};
        SDL_FPoint centre{piece.centre.x, piece.centre.y};
        // The renderer places whole pixels, cutting fractions off: a ready
        // copy of this part at that size draws pixel for pixel, the same
        // pixels as the stretch.
        SDL_Texture* texture = p.texture;
        if (std::isfinite(dst.x) && std::isfinite(dst.y) && std::fabs(dst.x) < 1e6f && std::fabs(dst.y) < 1e6f &&
            pw < 1e6f && ph < 1e6f)
            if (const Scaled* c = scaled(p, src, static_cast<int>(pw), static_cast<int>(ph), upright)) {
                texture = c->texture;
                prepare(texture);
                src = {0, 0, c->w, c->h};
            }
        // Upright pieces go the plain way: the software renderer turns a
        // picture through new surfaces on every draw, even by no angle.
        if (upright) SDL_RenderCopyF(renderer_, texture, &src, &dst);
        else SDL_RenderCopyExF(renderer_, texture, &src, &dst, q.angle, &centre, static_cast<SDL_RendererFlip>(flip));
    }
}

// Whether a sprite paints every pixel of the logical screen: a fully opaque
// picture, unfaded, upright and unscrolled, over all of it.
bool Renderer::covers_screen(const Engine& e, const SceneObject& o) {
    const Sprite& s = *o.sprite();
    if (channel(s.color.a) != 255 || frac(s.texture_offset.x) != 0 || frac(s.texture_offset.y) != 0) return false;
    Picture* p = picture(s.collection, s.name, s.pixels_per_unit);
    if (!p || !p->opaque) return false;
    Quad q = screen::place(e, o, s.size, s.pivot, units_to_px_);
    if (q.flip_x || q.flip_y || std::fmod(q.angle, 360.0) != 0) return false;
    float left = q.at.x - q.pivot.x * q.w, top = q.at.y - q.pivot.y * q.h;
    if (!std::isfinite(left) || !std::isfinite(top) || !(q.w < 1e6f) || !(q.h < 1e6f) || std::fabs(left) > 1e6f ||
        std::fabs(top) > 1e6f)
        return false;
    // The whole pixels the renderer fills, fractions cut off.
    auto x0 = static_cast<long>(left), y0 = static_cast<long>(top);
    long x1 = x0 + static_cast<long>(q.w), y1 = y0 + static_cast<long>(q.h);
    return x0 <= 0 && y0 <= 0 && x1 >= static_cast<long>(kScreenWidth) && y1 >= static_cast<long>(kScreenHeight);
}

void Renderer::draw_sprite(const Engine& e, const SceneObject& o) {
    const Sprite& s = *o.sprite();
    if (channel(s.color.a) == 0) return;
    Picture* p = picture(s.collection, s.name, s.pixels_per_unit);
    Quad q = screen::place(e, o, s.size, s.pivot, units_to_px_);
    q.offset = s.texture_offset;
    if (p) draw_quad(*p, q, s.color);
    else draw_quad(placeholder_, q, {1, 1, 1, s.color.a});  // seen, whatever its tint
    ++stats_.items;
}

void Renderer::draw_filled(const Engine& e, const SceneObject& o) {
    const FilledImage& f = *o.filled_image();
    const Sprite* s = o.sprite();
    Picture* p = s ? picture(s->collection, s->name, s->pixels_per_unit) : nullptr;
    Color c = f.color;
    if (s && p) c = {c.r * s->color.r, c.g * s->color.g, c.b * s->color.b, c.a * s->color.a};
    Quad q = screen::place(e, o, s && p ? s->size : f.size, s && p ? s->pivot : Vec2{0.5f, 0.5f}, units_to_px_);
    q.fill = f.fill();
    draw_quad(p ? *p : white_, q, c);
    ++stats_.items;
}

void Renderer::draw_text(const Engine& e, const SceneObject& o) {
    const TextMesh& t = *o.text();
    if (t.text.empty() || channel(t.color.a) == 0) return;
    int px = screen::text_px(o, units_to_px_);
    if (px == 0) return;
    Text* entry = text_entry(t.text, px);
    if (!entry) return;
    Picture* p = &entry->picture;
    Color tint = t.color;
    if (software_) {
        Uint8 rgb[3] = {channel(t.color.r), channel(t.color.g), channel(t.color.b)};
        bool same = std::equal(rgb, rgb + 3, entry->rgb);
        if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) {
            // White needs no tint.
        } else if (same && entry->coloured.texture) {
            p = &entry->coloured;
            tint = {1, 1, 1, t.color.a};
        } else if (same && entry->rgb_waiting && entry->rgb_seen < frame_) {
            free_picture(entry->coloured);
            if (SDL_Surface* s = render_text(t.text, px, SDL_Color{rgb[0], rgb[1], rgb[2], 255})) {
                entry->coloured = make_picture(s);
                SDL_FreeSurface(s);
            }
            entry->rgb_waiting = false;
            if (entry->coloured.texture) {
                p = &entry->coloured;
                tint = {1, 1, 1, t.color.a};
            }
        } else if (!same || !entry->rgb_waiting) {
            free_picture(entry->coloured);
            std::copy(rgb, rgb + 3, entry->rgb);
            entry->rgb_waiting = true;
            entry->rgb_seen = frame_;
        }
    }
    draw_quad(*p, screen::text_quad(e, o, p->w, p->h), tint);
    ++stats_.items;
}

void Renderer::draw_particles(const Engine& e, const SceneObject& o) {
    const ParticleSystem& ps = *o.particles();
    screen::particles(e, o, units_to_px_, particles_);
    if (particles_.empty()) return;
    SDL_SetTextureColorMod(dot_.texture, channel(ps.color.r), channel(ps.color.g), channel(ps.color.b));
    for (const screen::Particle& d : particles_) {
        SDL_SetTextureAlphaMod(dot_.texture, channel(d.alpha));
        SDL_FRect dst{d.x - d.size / 2, d.y - d.size / 2, d.size, d.size};
        SDL_RenderCopyF(renderer_, dot_.texture, nullptr, &dst);
    }
    stats_.particles += static_cast<int>(particles_.size());
    ++stats_.items;
}

// Whether this frame goes through the canvas: only when the window is not
// exactly the logical screen's size.
bool Renderer::use_canvas() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w == static_cast<int>(kScreenWidth) && h == static_cast<int>(kScreenHeight)) return false;
    if (!canvas_ && !canvas_failed_) {
        canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
        if (!canvas_) {
            // Drawn unscaled in the window's corner rather than not at all.
            canvas_failed_ = true;
            log_.write(LogLevel::Error, LogItem::Game, std::string("cannot create the canvas: ") + SDL_GetError());
        }
    }
    return canvas_ != nullptr;
}

void Renderer::draw(const Engine& e) {
    ++frame_;
    if (e.scene_loads() != scene_) start_scene(e);
    stats_ = {};
    direct_ = !use_canvas();
    target_canvas();

    units_to_px_ = screen::units_to_px(e);
    using screen::DrawKind;
    screen::draw_list(e, draw_items_);
    const std::vector<screen::DrawItem>& items = draw_items_;
    // Whatever lies under a sprite that paints the whole screen is never seen.
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = items.size(); i-- > 0;)
        if (items[i].kind == DrawKind::Sprite && covers_screen(e, *items[i].object)) {
            first = i;
            covered = true;
            break;
        }
    // The software renderer clears pixel by pixel: not worth it when all are painted over.
    if (!covered || !software_) {
        SDL_SetRenderDrawColor(renderer_, kCanvasColour.r, kCanvasColour.g, kCanvasColour.b, 255);
        SDL_RenderClear(renderer_);
    }
    for (std::size_t i = first; i < items.size(); ++i) {
        const screen::DrawItem& it = items[i];
        switch (it.kind) {
        case DrawKind::Sprite: draw_sprite(e, *it.object); break;
        case DrawKind::Filled: draw_filled(e, *it.object); break;
        case DrawKind::Text: draw_text(e, *it.object); break;
        case DrawKind::Particles: draw_particles(e, *it.object); break;
        }
    }

    // Texts not shown for a few seconds are let go.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.used > 240) {
            free_picture(it->second.picture);
            free_picture(it->second.coloured);
            it = texts_.erase(it);
        } else {
            prune(it->second.picture);
            prune(it->second.coloured);
            ++it;
        }
    }
    for (auto& [key, p] : pictures_) prune(p);
    prune(white_);
    prune(placeholder_);
}

Renderer::Memory Renderer::memory() const {
    Memory m;
    auto bytes = [](const Picture& p) { return p.texture ? static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 4 : 0; };
    for (const auto& [key, p] : pictures_) {
        m.pictures += bytes(p);
        m.picture_count += p.texture ? 1 : 0;
    }
    for (const auto& [key, t] : texts_) m.texts += bytes(t.picture) + bytes(t.coloured);
    m.copies = scaled_bytes_;
    return m;
}

void Renderer::compose() {
    SDL_SetRenderTarget(renderer_, nullptr);
    if (direct_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    Letterbox b = letterbox_for(static_cast<float>(w), static_cast<float>(h));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_FRect dst{b.x, b.y, b.w, b.h};
    SDL_RenderCopyF(renderer_, canvas_, nullptr, &dst);
}

void Renderer::present() {
    compose();
    SDL_RenderPresent(renderer_);
}

bool Renderer::save_png(const std::string& path, std::string& error) {
    target_canvas();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight),
                                                    32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = s && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // The frame is opaque; drop whatever alpha the read left behind.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int i = 0; i < s->h * (s->pitch / 4); ++i) px[i] |= 0xFF000000u;
        ok = IMG_SavePNG(s, path.c_str()) == 0;
        if (!ok) error = path + ": cannot write the screenshot: " + IMG_GetError();
    } else {
        error = std::string("cannot read the frame: ") + SDL_GetError();
    }
    if (s) SDL_FreeSurface(s);
    return ok;
}

SDL_Color Renderer::pixel(int x, int y) {
    target_canvas();
    Uint32 v = 0;
    SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
    return {static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v), static_cast<Uint8>(v >> 24)};
}

}  // namespace kiln::sdl
