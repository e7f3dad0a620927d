/*
 * Turns the state of the ad network into a flat list of rectangles for a backend to draw, and
 * decides which presses a full-screen ad takes. Shapes appends to the caller's vector, so the
 * order of the calls is the painting order: banners first, then the full-screen ad over them. The
 * press test asks the same close_button_rect as the drawing, so the button on the screen is the
 * one that reacts.
 */
#include "platform/ads/ad_shapes.h"

#include <algorithm>

namespace kiln::ads {

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};
constexpr Rgba kInk{43, 35, 64, 255};

class Shapes {
public:
    std::vector<AdShape>& out;
    bool clipped = false;
    ScreenRect clip{};

    void fill(ScreenRect f, Rgba c) { out.push_back({f, c.r, c.g, c.b, c.a, clipped, clip}); }
    void frame(ScreenRect f, float width, Rgba c) {
        fill({f.x, f.y, f.w, width}, c);
        fill({f.x, f.y + f.h - width, f.w, width}, c);
        fill({f.x, f.y, width, f.h}, c);
        fill({f.x + f.w - width, f.y, width, f.h}, c);
    }
    // The "Ad" label with its top-left corner at (x, y), `h` pixels high.
    void label(float x, float y, float h) {
        ScreenRect pill{x, y, h * 1.7f, h};
        fill(pill, kInk);
        frame(pill, 3, {255, 255, 255, 255});
        out.push_back({pill, 255, 255, 255, 255, false, {}, true});
    }
    // A thick line as a row of small squares.
    void thick_line(float x0, float y0, float x1, float y1, float w, Rgba c) {
        const int steps = 48;
        // Both ends are included, so this lays 49 squares with t going from 0 to 1.
        for (int i = 0; i <= steps; ++i) {
            float t = static_cast<float>(i) / steps;
            fill({x0 + (x1 - x0) * t - w / 2, y0 + (y1 - y0) * t - w / 2, w, w}, c);
        }
    }
};

}  // namespace

std::vector<AdShape> ad_shapes(const TestAdNetwork& net) {
    std::vector<AdShape> out;
    ad_shapes(net, out);
    return out;
}

void ad_shapes(const TestAdNetwork& net, std::vector<AdShape>& out) {
    out.clear();
    Shapes s{out};
    // Looked at in place: a copy of the banners' states would copy their unit names every frame.
    net.each_banner([&s](const TestAdNetwork::BannerState& b) {
        if (!b.drawn()) return;
        ScreenRect f = banner_rect(b.size, b.position);
        bool big = b.size == BannerSize::MediumRectangle;
        s.fill(f, big ? Rgba{214, 236, 255, 245} : Rgba{255, 244, 214, 245});
        // Diagonal stripes mark it plainly as an ad space.
        s.clipped = true;
        s.clip = {static_cast<float>(static_cast<int>(f.x)), static_cast<float>(static_cast<int>(f.y)),
                  static_cast<float>(static_cast<int>(f.w)), static_cast<float>(static_cast<int>(f.h))};
        Rgba stripe = big ? Rgba{170, 205, 245, 255} : Rgba{245, 214, 150, 255};
        // Each stripe falls to the right at 45 degrees, its ends cut to the banner's box. Starting
        // one height to the left covers the lower left corner. For a 320 x 50 banner at x 480 the
        // first x is 430, which shrinks to a point at that corner; the next, 466, runs from (480,
        // top + 14) to (516, top + 50).
        for (float x = f.x - f.h; x < f.x + f.w; x += 36)
            s.thick_line(std::max(x, f.x), x < f.x ? f.y + (f.x - x) : f.y, std::min(x + f.h, f.x + f.w),
                         x + f.h > f.x + f.w ? f.y + (f.x + f.w - x) : f.y + f.h, 8, stripe);
        s.clipped = false;
        s.frame(f, 4, kInk);
        s.label(f.x + 6, f.y + 6, big ? 34 : 26);
    });
    if (const TestAdNetwork::FullScreenState* shown = net.shown()) {
        ScreenRect all = full_screen_rect();
        s.fill(all, {43, 35, 64, 235});
        ScreenRect card{all.w * 0.15f, all.h * 0.15f, all.w * 0.7f, all.h * 0.7f};
        s.fill(card, shown->rewarded ? Rgba{255, 217, 59, 255} : Rgba{94, 196, 255, 255});
        s.frame(card, 8, kInk);
        ScreenRect c = close_button_rect();
        s.fill(c, {255, 255, 255, 255});
        s.frame(c, 6, kInk);
        s.thick_line(c.x + 20, c.y + 20, c.x + c.w - 20, c.y + c.h - 20, 9, kInk);
        s.thick_line(c.x + c.w - 20, c.y + 20, c.x + 20, c.y + c.h - 20, 9, kInk);
        s.label(16, 16, 64);
    }
}

bool ad_takes_press(TestAdNetwork& net, Vec2 p, bool down) {
    if (!net.shown()) return false;
    if (down) {
        ScreenRect c = close_button_rect();
        if (p.x >= c.x && p.x <= c.x + c.w && p.y >= c.y && p.y <= c.y + c.h) net.close_full_screen();
    }
    // A release, or a press beside the button, is taken too but changes nothing.
    return true;  // the ad covers the game
}

}  // namespace kiln::ads
