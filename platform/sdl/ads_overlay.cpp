#include "platform/sdl/ads_overlay.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <string>

namespace kiln::sdl {

namespace {

constexpr SDL_Color kInk{43, 35, 64, 255};

SDL_FRect frect(const ads::ScreenRect& r) { return {r.x, r.y, r.w, r.h}; }

void fill(SDL_Renderer* r, const SDL_FRect& f, SDL_Color c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(r, &f);
}

void frame(SDL_Renderer* r, SDL_FRect f, float width, SDL_Color c) {
    fill(r, {f.x, f.y, f.w, width}, c);
    fill(r, {f.x, f.y + f.h - width, f.w, width}, c);
    fill(r, {f.x, f.y, width, f.h}, c);
    fill(r, {f.x + f.w - width, f.y, width, f.h}, c);
}

// A thick line as a row of small squares.
void thick_line(SDL_Renderer* r, float x0, float y0, float x1, float y1, float w, SDL_Color c) {
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        fill(r, {x0 + (x1 - x0) * t - w / 2, y0 + (y1 - y0) * t - w / 2, w, w}, c);
    }
}

// The "Ad" label every ad carries: white letters on a dark pill, so that a
// parent (and a child) can always tell an ad from the game.
class AdLabel {
public:
    explicit AdLabel(std::string font_file) : font_file_(std::move(font_file)) {}
    ~AdLabel() {
        if (texture_) SDL_DestroyTexture(texture_);
    }
    AdLabel(const AdLabel&) = delete;
    AdLabel& operator=(const AdLabel&) = delete;

    // Draws the label with its top-left corner at (x, y), `h` pixels high.
    void draw(SDL_Renderer* r, float x, float y, float h) {
        SDL_Texture* t = letters(r);
        float w = h * 1.7f;
        fill(r, {x, y, w, h}, kInk);
        frame(r, {x, y, w, h}, 3, SDL_Color{255, 255, 255, 255});
        if (!t) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        float scale = (h * 0.8f) / static_cast<float>(th);
        SDL_FRect to{x + (w - tw * scale) / 2, y + (h - th * scale) / 2, tw * scale, th * scale};
        SDL_RenderCopyF(r, t, nullptr, &to);
    }

private:
    // Made once, on the first draw; a font that cannot be read leaves the pill without letters.
    SDL_Texture* letters(SDL_Renderer* r) {
        if (tried_) return texture_;
        tried_ = true;
        if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
        TTF_Font* font = TTF_OpenFont(font_file_.c_str(), 64);
        if (!font) return nullptr;
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, "Ad", SDL_Color{255, 255, 255, 255})) {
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
    AdsOverlay(ads::TestAdNetwork& net, std::string font_file) : net_(net), label_(std::move(font_file)) {}

    void draw(SDL_Renderer* r, Engine&) override {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        for (const auto& b : net_.banners()) {
            if (!b.drawn()) continue;
            SDL_FRect f = frect(ads::banner_rect(b.size, b.position));
            bool big = b.size == ads::BannerSize::MediumRectangle;
            fill(r, f, big ? SDL_Color{214, 236, 255, 245} : SDL_Color{255, 244, 214, 245});
            // Diagonal stripes mark it plainly as an ad space.
            SDL_Rect clip{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w), static_cast<int>(f.h)};
            SDL_RenderSetClipRect(r, &clip);
            SDL_Color stripe = big ? SDL_Color{170, 205, 245, 255} : SDL_Color{245, 214, 150, 255};
            for (float x = f.x - f.h; x < f.x + f.w; x += 36)
                thick_line(r, std::max(x, f.x), x < f.x ? f.y + (f.x - x) : f.y, std::min(x + f.h, f.x + f.w),
                           x + f.h > f.x + f.w ? f.y + (f.x + f.w - x) : f.y + f.h, 8, stripe);
            SDL_RenderSetClipRect(r, nullptr);
            frame(r, f, 4, kInk);
            label_.draw(r, f.x + 6, f.y + 6, big ? 34 : 26);
        }
        if (auto shown = net_.showing()) {
            SDL_FRect all = frect(ads::full_screen_rect());
            fill(r, all, {43, 35, 64, 235});
            SDL_FRect card{all.w * 0.15f, all.h * 0.15f, all.w * 0.7f, all.h * 0.7f};
            fill(r, card, shown->rewarded ? SDL_Color{255, 217, 59, 255} : SDL_Color{94, 196, 255, 255});
            frame(r, card, 8, kInk);
            SDL_FRect c = frect(ads::close_button_rect());
            fill(r, c, {255, 255, 255, 255});
            frame(r, c, 6, kInk);
            thick_line(r, c.x + 20, c.y + 20, c.x + c.w - 20, c.y + c.h - 20, 9, kInk);
            thick_line(r, c.x + c.w - 20, c.y + 20, c.x + 20, c.y + c.h - 20, 9, kInk);
            label_.draw(r, 16, 16, 64);
        }
    }

    bool pointer(const PointerEvent& ev, Engine&) override {
        if (!net_.showing()) return false;
        if (ev.phase == PointerEvent::Phase::Down) {
            ads::ScreenRect c = ads::close_button_rect();
            if (ev.position.x >= c.x && ev.position.x <= c.x + c.w && ev.position.y >= c.y &&
                ev.position.y <= c.y + c.h)
                net_.close_full_screen();
        }
        return true;  // the ad covers the game
    }

private:
    ads::TestAdNetwork& net_;
    AdLabel label_;
};

}  // namespace

std::unique_ptr<Overlay> make_ads_overlay(ads::TestAdNetwork& network, const std::string& font_file) {
    return std::make_unique<AdsOverlay>(network, font_file);
}

}  // namespace kiln::sdl
