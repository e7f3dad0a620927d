/*
 * Draws the state of a live reload over the game's frame and keeps the window title in step with
 * it. Each draw reads the reload's status; when its version has changed, the texts are rendered to
 * textures again, and otherwise the cached ones are copied. The textures belong to the SDL
 * renderer and the fonts need SDL_ttf, so the overlay has to be destroyed before either of them
 * goes.
 */
#include "platform/sdl/watch_overlay.h"

#include <SDL_ttf.h>

#include <cstdint>

namespace kiln::sdl {

namespace {

constexpr int kMargin = 24;
constexpr int kPanelWidth = 1280 - 2 * kMargin;

// One text made into a texture, again only when it changes.
class Label {
public:
    ~Label() { clear(); }
    void clear() {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        w_ = h_ = 0;
    }
    // `wrap` > 0 breaks the text into lines of at most that many pixels.
    void set(SDL_Renderer* r, TTF_Font* font, const std::string& text, SDL_Color colour, int wrap = 0) {
        // Clearing first means that an empty text, a missing font or a failed render leaves a
        // label of size 0 that draws nothing, not the old text.
        clear();
        if (!font || text.empty()) return;
        SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour, static_cast<Uint32>(wrap))
                                  : TTF_RenderUTF8_Blended(font, text.c_str(), colour);
        if (!s) return;
        texture_ = SDL_CreateTextureFromSurface(r, s);
        w_ = s->w;
        h_ = s->h;
        SDL_FreeSurface(s);
    }
    void draw(SDL_Renderer* r, int x, int y) const {
        if (!texture_) return;
        SDL_Rect to{x, y, w_, h_};
        SDL_RenderCopy(r, texture_, nullptr, &to);
    }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    SDL_Texture* texture_ = nullptr;
    int w_ = 0, h_ = 0;
};

class WatchOverlay : public Overlay {
public:
    WatchOverlay(watch::LiveReload& live, Window& window, const std::string& font_file) : live_(live), window_(window) {
        // SDL_ttf counts its starts, so it is started here only if it is not running yet. A font
        // that fails to open stays null, and its labels stay empty.
        if (TTF_WasInit() || TTF_Init() == 0) {
            small_ = TTF_OpenFont(font_file.c_str(), 18);
            large_ = TTF_OpenFont(font_file.c_str(), 26);
        }
        live_.on_sprite_rebuilt(
            [&window](const std::string& collection, const std::string& name) { window.renderer().forget_picture(collection, name); });
    }
    ~WatchOverlay() override {
        if (small_) TTF_CloseFont(small_);
        if (large_) TTF_CloseFont(large_);
    }
    // The fonts are owned through raw pointers, so a copy would close them twice.
    WatchOverlay(const WatchOverlay&) = delete;
    WatchOverlay& operator=(const WatchOverlay&) = delete;

    void draw(SDL_Renderer* r, Engine&) override {
        const watch::WatchStatus& st = live_.status();
        // Text is rendered only for a new version, not on every frame. version_ starts at 0, so a
        // status still at version 0 makes no labels.
        if (st.version != version_) {
            version_ = st.version;
            remake(r, st);
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        if (line_.w() > 0) {
            SDL_Rect back{kMargin - 8, 720 - kMargin - line_.h() - 4, line_.w() + 16, line_.h() + 8};
            SDL_SetRenderDrawColor(r, 20, 20, 20, 170);
            SDL_RenderFillRect(r, &back);
            line_.draw(r, kMargin, 720 - kMargin - line_.h());
        }
        if (!st.error.empty()) {
            // Label heights of 30, 42 and 21 give an inner height of 115 and a panel of 155: the
            // texts start at y 44, 84 and 138 and end at 159, 20 above the panel's bottom at 179.
            int inner = title_.h() + 10 + message_.h() + 12 + hint_.h();
            SDL_Rect panel{kMargin, kMargin, kPanelWidth, inner + 2 * 20};
            SDL_SetRenderDrawColor(r, 120, 16, 16, 225);
            SDL_RenderFillRect(r, &panel);
            SDL_SetRenderDrawColor(r, 255, 214, 102, 255);
            SDL_Rect edge{panel.x, panel.y, 8, panel.h};
            SDL_RenderFillRect(r, &edge);
            int x = panel.x + 28, y = panel.y + 20;
            title_.draw(r, x, y);
            y += title_.h() + 10;
            message_.draw(r, x, y);
            y += message_.h() + 12;
            hint_.draw(r, x, y);
        }
    }

private:
    void remake(SDL_Renderer* r, const watch::WatchStatus& st) {
        const SDL_Color white{255, 255, 255, 255}, pale{255, 226, 190, 255};
        line_.set(r, small_, st.line, white);
        // 1232 - 56 = 1176: the text starts 28 pixels in from the panel's left edge, and this
        // keeps 28 free on the right.
        const int wrap = kPanelWidth - 56;
        title_.set(r, large_, st.error.empty() ? "" : "Reload failed", white);
        message_.set(r, small_, st.error, white, wrap);
        hint_.set(r, small_, st.error.empty() ? "" : "The last good scene keeps running under this. Save again to reload.",
                  pale, wrap);
        std::string title = "Kiln";
        // A failure hides the status line in the title, though the line itself is still drawn in
        // the corner.
        if (!st.error.empty()) title += " - reload failed";
        else if (!st.line.empty()) title += " - " + st.line;
        SDL_SetWindowTitle(window_.sdl_window(), title.c_str());
    }

    watch::LiveReload& live_;
    Window& window_;
    TTF_Font* small_ = nullptr;
    TTF_Font* large_ = nullptr;
    std::uint64_t version_ = 0;
    Label line_, title_, message_, hint_;
};

}  // namespace

std::unique_ptr<Overlay> make_watch_overlay(watch::LiveReload& live, Window& window, const std::string& font_file) {
    return std::make_unique<WatchOverlay>(live, window, font_file);
}

}  // namespace kiln::sdl
