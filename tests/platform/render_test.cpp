// The window's drawing, checked pixel by pixel on a small scene built in
// code, under SDL's offscreen driver with the software renderer. Skips where
// no video driver starts. Checks run over a few frames: the first draws each
// picture stretched, later ones from copies kept at the on-screen size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/sdl/ads_overlay.h"
#include "platform/sdl/window.h"

namespace kiln {
namespace {

constexpr SDL_Color kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

std::string source_dir() {
    const char* d = std::getenv("KILN_SOURCE_DIR");
    return d ? d : KILN_SOURCE_DIR;
}

SDL_Surface* solid(int w, int h, SDL_Color c, Uint8 alpha = 255) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, alpha));
    return s;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        sdl::WindowSettings ws;
        ws.hidden = true;
        ws.vsync = false;
        ws.sprites_dir = "/nonexistent";
        ws.font_file = source_dir() + "/assets/fonts/DejaVuSans-Bold.ttf";
        window_ = std::make_unique<sdl::Window>();
        std::string error;
        bool no_display = false;
        if (!window_->open(ws, engine_.log(), error, no_display)) {
            if (no_display) GTEST_SKIP() << "no video driver: " << error;
            FAIL() << error;
        }
        auto picture = [&](const char* name, SDL_Surface* s) {
            window_->renderer().set_picture("t", name, s);
            SDL_FreeSurface(s);
        };
        picture("red", solid(100, 100, kRed));
        picture("green", solid(100, 100, kGreen));
        picture("blue", solid(200, 50, kBlue));
        picture("veil", solid(100, 100, kBlue, 128));  // see-through all over
        // Left half red, right half green: shows where a texture offset moved the picture.
        SDL_Surface* halves = solid(100, 100, kRed);
        SDL_Rect right{50, 0, 50, 100};
        SDL_FillRect(halves, &right, SDL_MapRGBA(halves->format, 0, 255, 0, 255));
        picture("halves", halves);

        SceneObject& cam = engine_.create("Camera");
        cam.set_local_position({0, 0, -10});
        cam.add_camera().half_height = 5;  // 72 canvas pixels per unit
    }
    void TearDown() override {
        window_.reset();
        SDL_setenv("SDL_VIDEODRIVER", "", 1);
    }

    SceneObject& sprite(const char* name, const char* picture, Vec3 at, int order, Color tint = kShown) {
        SceneObject& o = engine_.create(name);
        o.set_local_position(at);
        Sprite& s = o.add_sprite();
        s.collection = "t";
        s.name = picture;
        s.order = order;
        s.color = tint;
        s.size = {picture == std::string("blue") ? 2.0f : 1.0f, picture == std::string("blue") ? 0.5f : 1.0f};
        return o;
    }
    // The canvas pixel at a world point.
    SDL_Color at(float x, float y) {
        Vec2 p = engine_.world_to_screen({x, y, 0});
        return window_->renderer().pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    void draw() { window_->draw(engine_); }
    // Draws `n` frames, running the checks after each.
    template <class Checks>
    void frames(int n, Checks checks) {
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            draw();
            checks();
        }
    }

    Engine engine_;
    std::unique_ptr<sdl::Window> window_;
};

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::string show(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
#define EXPECT_COLOUR(actual, expected) \
    EXPECT_TRUE(same(actual, expected)) << "got " << show(actual) << ", wanted " << show(expected)

TEST_F(Render, SortingOrderThenDepthThenSceneOrder) {
    // Higher order in front even when made first.
    sprite("front", "green", {-6, 3, 0}, 2);
    sprite("back", "red", {-5.6f, 3, 0}, 1);
    // Same order: the nearer one (smaller z) in front, whatever the scene order.
    sprite("near", "green", {-2, 3, -1}, 1);
    sprite("far", "red", {-1.6f, 3, 1}, 1);
    // Same order and depth: the later one in front.
    sprite("first", "red", {2, 3, 0}, 1);
    sprite("second", "blue", {3.0f, 3, 0}, 1);  // 2 wide: from 2 to 4
    frames(3, [&] {
        EXPECT_COLOUR(at(-5.8f, 3), kGreen);
        EXPECT_COLOUR(at(-1.8f, 3), kGreen);
        EXPECT_COLOUR(at(2.2f, 3), kBlue);
        EXPECT_COLOUR(at(1.7f, 3), kRed);
    });

    engine_.find("back")->sprite()->order = 3;  // restacked at run time
    draw();
    EXPECT_COLOUR(at(-5.8f, 3), kRed);
}

TEST_F(Render, AlphaIsClampedOnlyWhenDrawn) {
    sprite("under", "red", {-4, 0, 0}, 0);
    sprite("hidden", "green", {-4, 0, 0}, 1, kHidden);
    sprite("under2", "red", {0, 0, 0}, 0);
    sprite("below zero", "green", {0, 0, 0}, 1, {1, 1, 1, -0.5f});
    sprite("above one", "green", {4, 0, 0}, 1, {1, 1, 1, 1.7f});
    sprite("under3", "red", {4, 0, 0}, 0);
    draw();
    EXPECT_COLOUR(at(-4, 0), kRed);
    EXPECT_COLOUR(at(0, 0), kRed);
    EXPECT_COLOUR(at(4, 0), kGreen);
    EXPECT_FLOAT_EQ(engine_.find("above one")->sprite()->color.a, 1.7f);  // stored as set

    engine_.find("hidden")->sprite()->color = kShown;
    draw();
    EXPECT_COLOUR(at(-4, 0), kGreen);
}

TEST_F(Render, RotationScaleAndPivot) {
    // A 2 x 0.5 bar turned a quarter turn stands upright.
    SceneObject& bar = sprite("bar", "blue", {0, 0, 0}, 0);
    bar.set_local_rotation({0, 0, 90});
    // A square pivoting on its bottom-left corner, doubled in size.
    SceneObject& corner = sprite("corner", "red", {3, -2, 0}, 0);
    corner.sprite()->pivot = {0, 0};
    corner.set_local_scale({2, 2, 1});
    frames(3, [&] {
        EXPECT_COLOUR(at(0, 0.8f), kBlue);
        EXPECT_COLOUR(at(0, -0.8f), kBlue);
        EXPECT_COLOUR(at(0.8f, 0), sdl::kCanvasColour);
        EXPECT_COLOUR(at(4.8f, -0.2f), kRed);
        EXPECT_COLOUR(at(2.8f, -0.2f), sdl::kCanvasColour);
        EXPECT_COLOUR(at(3.5f, -2.2f), sdl::kCanvasColour);
    });
    EXPECT_GT(window_->renderer().scaled_copies(), 0);

    // Shrunk back after its copy was made: drawn at the new size at once,
    // and from a copy of that size once it stays.
    corner.set_local_scale({0.5f, 0.5f, 1});
    frames(3, [&] {
        EXPECT_COLOUR(at(3.2f, -1.8f), kRed);
        EXPECT_COLOUR(at(3.8f, -1.2f), sdl::kCanvasColour);
        EXPECT_COLOUR(at(4.8f, -0.2f), sdl::kCanvasColour);
    });
    // Growing every frame: each size drawn right, none of them kept.
    int kept = window_->renderer().scaled_copies();
    for (int i = 1; i <= 5; ++i) {
        corner.set_local_scale({1 + 0.2f * i, 1 + 0.2f * i, 1});
        draw();
        float edge = 3 + 1 + 0.2f * i;  // right edge of the square
        EXPECT_COLOUR(at(edge - 0.1f, -1.9f), kRed) << "scale step " << i;
        EXPECT_COLOUR(at(edge + 0.1f, -1.9f), sdl::kCanvasColour) << "scale step " << i;
    }
    EXPECT_LE(window_->renderer().scaled_copies(), kept);
}

TEST_F(Render, OpaquePicturesStillFadeAndTint) {
    // Fully opaque pictures draw without blending, but faded they must still
    // blend and tinted they must still take the tint.
    sprite("under", "red", {-3, 0, 0}, 0);
    sprite("faded", "green", {-3, 0, 0}, 1, {1, 1, 1, 0.5f}).set_local_scale({1.5f, 1.5f, 1});
    sprite("tinted", "green", {3, 0, 0}, 0, {0.5f, 0.5f, 0.5f, 1}).set_local_scale({1.5f, 1.5f, 1});
    frames(3, [&] {
        SDL_Color mix = at(-3, 0);
        EXPECT_NEAR(mix.r, 128, 2);
        EXPECT_NEAR(mix.g, 128, 2);
        EXPECT_COLOUR(at(3, 0), (SDL_Color{0, 128, 0, 255}));
    });
}

TEST_F(Render, SeeThroughPicturesBlendAndFade) {
    sprite("under", "red", {-3, 0, 0}, 0);
    SceneObject& veil = sprite("veil", "veil", {-3, 0, 0}, 1);
    veil.set_local_scale({1.5f, 1.5f, 1});
    sprite("under2", "red", {3, 0, 0}, 0);
    sprite("faded veil", "veil", {3, 0, 0}, 1, {1, 1, 1, 0.5f});
    frames(3, [&] {
        SDL_Color half = at(-3, 0), quarter = at(3, 0);
        EXPECT_NEAR(half.r, 127, 2);
        EXPECT_NEAR(half.b, 128, 2);
        EXPECT_NEAR(quarter.r, 191, 2);
        EXPECT_NEAR(quarter.b, 64, 2);
        EXPECT_COLOUR(at(-3, 1.2f), sdl::kCanvasColour);  // outside the red, above it
    });
    veil.sprite()->color = kHidden;
    draw();
    EXPECT_COLOUR(at(-3, 0), kRed);
}

TEST_F(Render, TextTakesItsColourWhenItChanges) {
    SceneObject& words = engine_.create("words");
    words.set_local_position({0, 0, 0});
    TextMesh& t = words.add_text();
    t.text = "Hello";
    t.size = 1;
    auto count = [&](auto test) {
        int n = 0;
        for (int x = 540; x < 740; ++x)
            for (int y = 320; y < 400; ++y)
                if (test(window_->renderer().pixel(x, y))) ++n;
        return n;
    };
    auto dark = [](SDL_Color c) { return c.r < 80 && c.g < 80 && c.b < 80; };
    auto green = [](SDL_Color c) { return c.g > 200 && c.r < 80 && c.b < 80; };
    t.color = {0, 0, 0, 1};
    frames(3, [&] {
        EXPECT_GT(count(dark), 50);
        EXPECT_EQ(count(green), 0);
    });
    t.color = {0, 1, 0, 1};
    frames(3, [&] {
        EXPECT_GT(count(green), 50);
        EXPECT_EQ(count(dark), 0);
    });
    // Colour changing every frame: each frame shows its own.
    for (int i = 0; i < 4; ++i) {
        bool black = i % 2 == 0;
        t.color = black ? Color{0, 0, 0, 1} : Color{0, 1, 0, 1};
        draw();
        EXPECT_EQ(count(dark) > 50, black) << "step " << i;
        EXPECT_EQ(count(green) > 50, !black) << "step " << i;
    }
}

TEST_F(Render, FillAndTextureOffset) {
    SceneObject& bar = engine_.create("bar");
    bar.set_local_position({-3, 0, 0});
    FilledImage& f = bar.add_filled_image();
    f.size = {4, 1};
    f.color = {0, 0, 1, 1};
    f.set_fill(0.5f);
    SceneObject& scroll = sprite("scroll", "halves", {3, 0, 0}, 0);
    scroll.sprite()->size = {2, 2};
    scroll.sprite()->texture_offset = {0.5f, 0};  // halves swap places, wrapping
    frames(3, [&] {
        EXPECT_COLOUR(at(-4.5f, 0), kBlue);
        EXPECT_COLOUR(at(-1.5f, 0), sdl::kCanvasColour);
        EXPECT_COLOUR(at(2.5f, 0), kGreen);
        EXPECT_COLOUR(at(3.5f, 0), kRed);
    });
}

TEST_F(Render, LetterboxInANarrowWindow) {
    sprite("big", "red", {0, 0, 0}, 0).set_local_scale({40, 40, 1});  // covers the whole view
    SDL_SetWindowSize(window_->sdl_window(), 800, 800);
    SDL_Event e;
    while (SDL_PollEvent(&e)) window_->handle(e, engine_);
    draw();
    window_->renderer().compose();
    SDL_Renderer* r = window_->renderer().sdl();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 800);
    auto window_pixel = [&](int x, int y) {
        Uint32 v = 0;
        SDL_Rect rect{x, y, 1, 1};
        SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, &v, 4);
        return SDL_Color{Uint8(v >> 16), Uint8(v >> 8), Uint8(v), 255};
    };
    // The 16:9 picture is 800 x 450, centred: bars of 175 above and below.
    EXPECT_COLOUR(window_pixel(400, 100), (SDL_Color{0, 0, 0, 255}));
    EXPECT_COLOUR(window_pixel(400, 700), (SDL_Color{0, 0, 0, 255}));
    EXPECT_COLOUR(window_pixel(400, 400), kRed);
    EXPECT_COLOUR(window_pixel(5, 180), kRed);
    // Input follows the same box.
    EXPECT_FLOAT_EQ(window_->input().letterbox().y, 175);
}

// Draws a blue square in the corner of the logical screen, over the scene.
class CornerMark : public sdl::Overlay {
public:
    void draw(SDL_Renderer* r, Engine&) override {
        SDL_SetRenderDrawColor(r, 0, 0, 255, 255);
        SDL_Rect rect{10, 10, 20, 20};
        SDL_RenderFillRect(r, &rect);
    }
};

TEST_F(Render, ScreenshotShowsTheFrameWithItsOverlays) {
    sprite("mark", "green", {0, 0, 0}, 0);
    SceneObject& text = engine_.create("words");
    text.set_local_position({0, -3, 0});
    text.add_text().text = "Hello";
    text.text()->size = 1;
    window_->add_overlay(std::make_unique<CornerMark>());
    // A window of the logical size is drawn on directly; any other through the canvas.
    struct Case {
        int w, h;
        bool direct;
    };
    for (Case c : {Case{1280, 720, true}, Case{800, 800, false}, Case{1280, 720, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_SetWindowSize(window_->sdl_window(), c.w, c.h);
        SDL_Event e;
        while (SDL_PollEvent(&e)) window_->handle(e, engine_);
        draw();
        EXPECT_EQ(window_->renderer().direct(), c.direct);
        // One file per process: several test runs may share the machine.
        std::string path = ::testing::TempDir() + "kiln_render_test_" + std::to_string(::getpid()) + ".png";
        std::string error;
        ASSERT_TRUE(window_->renderer().save_png(path, error)) << error;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        std::remove(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->w, 1280);
        EXPECT_EQ(shot->h, 720);
        auto shot_pixel = [&](int x, int y) {
            Uint32 v = static_cast<const Uint32*>(shot->pixels)[y * (shot->pitch / 4) + x];
            return SDL_Color{Uint8(v >> 16), Uint8(v >> 8), Uint8(v), Uint8(v >> 24)};
        };
        EXPECT_COLOUR(shot_pixel(640, 360), kGreen);
        EXPECT_COLOUR(shot_pixel(20, 20), kBlue);
        EXPECT_EQ(shot_pixel(20, 20).a, 255);
        EXPECT_COLOUR(shot_pixel(40, 40), sdl::kCanvasColour);
        // The text drew dark letters somewhere in its line.
        int dark = 0;
        for (int x = 540; x < 740; x += 2)
            for (int y = 540; y < 610; y += 2) {
                SDL_Color p = shot_pixel(x, y);
                if (p.r < 80 && p.g < 80) ++dark;
            }
        EXPECT_GT(dark, 20);
        EXPECT_COLOUR(window_->renderer().pixel(20, 20), kBlue);
        SDL_FreeSurface(shot);
    }
}

// A full-screen test ad shows its close button and its "Ad" label from the
// very frame it is shown in.
TEST_F(Render, FullScreenAdShowsItsCloseButtonAndLabelAtOnce) {
    ads::TestAdNetwork net({.load_delay = 0});
    window_->add_overlay(sdl::make_ads_overlay(net, source_dir() + "/assets/fonts/DejaVuSans-Bold.ttf"));
    std::unique_ptr<ads::InterstitialAd> ad;
    net.load_interstitial("u", {.child_directed = true, .max_content_rating = "G"},
                          [&](std::unique_ptr<ads::InterstitialAd> a, const ads::LoadError*) { ad = std::move(a); });
    net.update(0);
    ASSERT_TRUE(ad);
    ad->show();
    draw();
    auto px = [&](float x, float y) { return window_->renderer().pixel(static_cast<int>(x), static_cast<int>(y)); };
    const SDL_Color white{255, 255, 255, 255}, ink{43, 35, 64, 255};
    const ads::ScreenRect close = ads::close_button_rect();
    EXPECT_COLOUR(px(close.x + 12, close.y + close.h / 2), white) << "the close button, left of its cross";
    EXPECT_COLOUR(px(close.x + close.w / 2, close.y + close.h / 2), ink) << "the cross";
    // The label: a dark pill at the top left with white letters in it.
    EXPECT_COLOUR(px(22, 48), ink);
    int letters = 0;
    for (int y = 24; y < 76; ++y)
        for (int x = 30; x < 115; ++x) letters += same(px(static_cast<float>(x), static_cast<float>(y)), white);
    EXPECT_GT(letters, 150) << "white letters on the label";
}

}  // namespace
}  // namespace kiln
