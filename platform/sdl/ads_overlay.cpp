/*
 * Draws the test network's ads as filled rectangles and a text label, and offers presses to the
 * network. Each draw asks `ad_shapes` for the current shapes and paints them in list order, so
 * later ones cover earlier ones. The label is rendered to a texture once and scaled to each box.
 */
#include "platform/sdl/ads_overlay.h"

#include <SDL_ttf.h>

#include <string>

#include "platform/ads/ad_shapes.h"

namespace kiln::sdl {

namespace {

// The letters of the "Ad" label, white, made once on the first draw; a font
// that cannot be read leaves the pill without letters.
class AdLetters {
public:
    explicit AdLetters(std::string font_file) : font_file_(std::move(font_file)) {}
    ~AdLetters() {
        // The overlay must be destroyed before its renderer, because SDL_DestroyRenderer frees the
        // renderer's textures itself.
        if (texture_) SDL_DestroyTexture(texture_);
    }
    AdLetters(const AdLetters&) = delete;
    AdLetters& operator=(const AdLetters&) = delete;

    // Draws them centred in `box`, kLabelHeight of its height.
    void draw(SDL_Renderer* r, const ads::ScreenRect& box) {
        SDL_Texture* t = letters(r);
        if (!t) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        // One scale for both axes keeps the letters' proportions. If the target height is 20 and
        // the texture is 80 high, scale is 0.25, and a 120 wide texture is drawn 30 wide.
        float scale = (box.h * ads::kLabelHeight) / static_cast<float>(th);
        SDL_FRect to{box.x + (box.w - tw * scale) / 2, box.y + (box.h - th * scale) / 2, tw * scale, th * scale};
        SDL_RenderCopyF(r, t, nullptr, &to);
    }

private:
    SDL_Texture* letters(SDL_Renderer* r) {
        // Set before the first attempt, `tried_` makes a failure final instead of reopening the
        // font every frame. The texture belongs to the renderer of that first call, so later draws
        // must use the same one.
        if (tried_) return texture_;
        tried_ = true;
        if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
        TTF_Font* font = TTF_OpenFont(font_file_.c_str(), 64);
        if (!font) return nullptr;
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, ads::kAdLabel, SDL_Color{255, 255, 255, 255})) {
            // The texture holds its own copy of the pixels, so surface and font can both be
            // released here.
            texture_ = SDL_CreateTextureFromSurface(r, s);
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
        return texture_;
    }
    std::string font_file_;
    SDL_Texture* texture_ = nullptr;
    bool tried_ = false;
};

class AdsOverlay : public Overlay {
public:
    AdsOverlay(ads::TestAdNetwork& net, std::string font_file) : net_(net), letters_(std::move(font_file)) {}

    void draw(SDL_Renderer* r, Engine&) override {
        // Without blending SDL would ignore the shapes' alpha and fill them solid.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        ads::ad_shapes(net_, shapes_);
        for (const ads::AdShape& s : shapes_) {
            if (s.letters) {
                letters_.draw(r, s.rect);
                continue;
            }
            if (s.clipped) {
                SDL_Rect clip{static_cast<int>(s.clip.x), static_cast<int>(s.clip.y), static_cast<int>(s.clip.w),
                              static_cast<int>(s.clip.h)};
                SDL_RenderSetClipRect(r, &clip);
            }
            SDL_SetRenderDrawColor(r, s.r, s.g, s.b, s.a);
            SDL_FRect f{s.rect.x, s.rect.y, s.rect.w, s.rect.h};
            SDL_RenderFillRectF(r, &f);
            // The clip is renderer state; left on, it would also cut off the shapes drawn after
            // this one.
            if (s.clipped) SDL_RenderSetClipRect(r, nullptr);
        }
    }

    bool pointer(const PointerEvent& ev, Engine&) override {
        // Move and Up both arrive as false, so the network can tell a new press from the rest of
        // one.
        return ads::ad_takes_press(net_, ev.position, ev.phase == PointerEvent::Phase::Down);
    }

private:
    ads::TestAdNetwork& net_;
    AdLetters letters_;
    std::vector<ads::AdShape> shapes_;  // kept from frame to frame
};

}  // namespace

// The overlay keeps a reference to `network`, which must outlive it.
std::unique_ptr<Overlay> make_ads_overlay(ads::TestAdNetwork& network, const std::string& font_file) {
    return std::make_unique<AdsOverlay>(network, font_file);
}

}  // namespace kiln::sdl
