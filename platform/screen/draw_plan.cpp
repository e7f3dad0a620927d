/*
 * Works out a frame's picture from the engine's state and keeps nothing between calls. draw_list
 * decides which parts are drawn and in what order; units_to_px gives the scale that place, text_px
 * and particles take as an argument. A picture goes from place to quad_pieces, while text gets its
 * pixel height from text_px first and its quad from text_quad once the size of its picture is
 * known. Particles are computed afresh from their system's age, so skipping or repeating a frame
 * does not change them.
 */
#include "platform/screen/draw_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kiln::screen {

namespace {

// A small, well-mixed hash for particle randomness.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
float unit_of(std::uint64_t h) { return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24); }

std::uint64_t name_hash(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    // Unsigned bytes keep the hash, and with it the particles' look, the same whether or not the
    // platform's char is signed.
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

std::uint8_t channel(float v) {
    if (!std::isfinite(v)) return 255;
    return static_cast<std::uint8_t>(std::lround(clampf(v, 0, 1) * 255));
}

float frac(float v) {
    if (!std::isfinite(v)) return 0;
    float f = v - std::floor(v);
    // A tiny negative v such as -1e-9 rounds to 1 after the subtraction; it becomes 0 to stay
    // below 1.
    return f >= 1 ? 0 : f;
}

bool plain_name(const std::string& s) {
    if (s.empty() || s.size() > 128 || s.front() == '.') return false;
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

std::vector<DrawItem> draw_list(const Engine& e) {
    std::vector<DrawItem> items;
    draw_list(e, items);
    return items;
}

void draw_list(const Engine& e, std::vector<DrawItem>& items) {
    items.clear();
    // The sort below leaves no ties, so the objects may come in any order:
    // in creation order, without building the hierarchy's list.
    e.for_each_object([&](const SceneObject& object) {
        const SceneObject* o = &object;
        if (o->destroyed || !o->active_in_hierarchy()) return;
        // A depth that is not a number sorts as the farthest (such an object
        // is placed nowhere and draws nothing), so that the order stays total.
        float z = std::isnan(o->position().z) ? std::numeric_limits<float>::infinity() : o->position().z;
        // A filled image takes the place of the object's sprite, but text and particles are added
        // besides, so one object can give three items.
        if (o->filled_image())
            items.push_back({o->filled_image()->order, z, o->scene_order, DrawKind::Filled, o});
        else if (o->sprite())
            items.push_back({o->sprite()->order, z, o->scene_order, DrawKind::Sprite, o});
        if (o->text()) items.push_back({o->text()->order, z, o->scene_order, DrawKind::Text, o});
        if (o->particles() && o->particles()->playing)
            items.push_back({o->particles()->order, z, o->scene_order, DrawKind::Particles, o});
    });
    // Scene order is each object's own, so no two items tie: a plain sort
    // (which, unlike a stable one, needs no buffer) gives the one order.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        if (a.scene_order != b.scene_order) return a.scene_order < b.scene_order;
        // Decides between parts of one object that share an order: the picture first, then the
        // text, then the particles.
        return a.kind < b.kind;
    });
}

float units_to_px(const Engine& e) {
    const SceneObject* cam = e.camera_object();
    float hh = cam ? cam->camera()->half_height : 5.0f;
    return hh > 0 ? kScreenHeight / (2 * hh) : 72;
}

// Leaves fill and offset at their defaults, for the caller to set before quad_pieces. Negative
// scales become flip flags, so that w and h are plain sizes.
Quad place(const Engine& e, const SceneObject& o, Vec2 size, Vec2 pivot, float units_to_px) {
    Quad q;
    Vec3 scale = o.lossy_scale();
    q.at = e.world_to_screen(o.position());
    q.w = std::fabs(size.x * scale.x) * units_to_px;
    q.h = std::fabs(size.y * scale.y) * units_to_px;
    q.flip_x = scale.x < 0;
    q.flip_y = scale.y < 0;
    // Pivots count up from the bottom-left; the screen counts down from the top-left.
    q.pivot = {q.flip_x ? 1 - pivot.x : pivot.x, q.flip_y ? pivot.y : 1 - pivot.y};
    // World angles turn anticlockwise with y up; the screen turns clockwise with y down.
    q.angle = -static_cast<double>(o.rotation().z);
    return q;
}

int text_px(const SceneObject& o, float units_to_px) {
    const TextMesh& t = *o.text();
    float height = std::fabs(t.size * o.lossy_scale().y) * units_to_px;
    if (!std::isfinite(height) || height < 2) return 0;
    return static_cast<int>(std::lround(std::min(height, 400.0f)));
}

Quad text_quad(const Engine& e, const SceneObject& o, int w, int h) {
    Vec3 scale = o.lossy_scale();
    Quad q;
    q.at = e.world_to_screen(o.position());
    q.h = static_cast<float>(h);
    // A height from text_px already includes the y scale, so only the ratio is left to apply:
    // scale (2, 1) doubles the width, scale (2, 2) leaves w as it is.
    q.w = static_cast<float>(w) * (scale.y != 0 ? std::fabs(scale.x / scale.y) : 1);
    q.pivot = {0.5f, 0.5f};
    q.flip_x = scale.x < 0;
    q.flip_y = scale.y < 0;
    q.angle = -static_cast<double>(o.rotation().z);
    return q;
}

int quad_pieces(const Quad& q, int pic_w, int pic_h, Piece out[4]) {
    // Pieces along one axis: [from, to) of the rectangle showing the picture from `src`.
    struct Span {
        float from, to, src;
    };
    auto spans = [](float offset, float end, Span s[2]) {
        float o = frac(offset);
        // With offset 0.25 and end 1 the picture wraps at 0.75: [0, 0.75) shows it from 0.25 and
        // [0.75, 1) from 0. With end 0.5 the wrap is not reached and one span is enough.
        if (o == 0 || 1 - o >= end) {
            s[0] = {0, end, o};
            return 1;
        }
        s[0] = {0, 1 - o, o};
        s[1] = {1 - o, end, 0};
        return 2;
    };
    Span xs[2], ys[2];
    int nx = spans(q.offset.x, q.fill, xs);
    // The offset's y runs up the picture; the screen runs down.
    int ny = spans(-q.offset.y, 1, ys);
    int n = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const Span& sx = xs[i];
            const Span& sy = ys[j];
            Piece p;
            p.sx = static_cast<int>(std::lround(sx.src * pic_w));
            p.sy = static_cast<int>(std::lround(sy.src * pic_h));
            // Start and length are rounded separately and can overrun the picture: 5 pixels at
            // offset 0.5 give sx 3 and sw 3, which is cut to 2.
            p.sw = std::min(static_cast<int>(std::lround((sx.to - sx.from) * pic_w)), pic_w - p.sx);
            p.sh = std::min(static_cast<int>(std::lround((sy.to - sy.from) * pic_h)), pic_h - p.sy);
            if (p.sw <= 0 || p.sh <= 0) continue;
            p.dx = sx.from * q.w;
            p.dw = (sx.to - sx.from) * q.w;
            p.dy = sy.from * q.h;
            p.dh = (sy.to - sy.from) * q.h;
            if (q.flip_x) p.dx = q.w - p.dx - p.dw;
            if (q.flip_y) p.dy = q.h - p.dy - p.dh;
            // This is the quad's pivot seen from the piece's own corner; turning about it keeps
            // the pieces joined at any angle.
            p.centre = {q.pivot.x * q.w - p.dx, q.pivot.y * q.h - p.dy};
            out[n++] = p;
        }
    return n;
}

void particles(const Engine& e, const SceneObject& o, float units_to_px, std::vector<Particle>& out) {
    out.clear();
    const ParticleSystem& ps = *o.particles();
    if (!ps.playing || !(ps.lifetime > 0) || channel(ps.color.a) == 0) return;
    double age = e.time() - ps.started_at;
    if (age < 0 || (!ps.looping && age > ps.duration + ps.lifetime)) return;
    // The start time counts in milliseconds, so a system started again at another time gets a new
    // pattern, while the same name and start repeat the old one.
    std::uint64_t seed = mix(name_hash(o.name()) ^ static_cast<std::uint64_t>(std::llround(ps.started_at * 1000)));
    Vec2 origin = e.world_to_screen(o.position());
    const double life = ps.lifetime;
    const double cycle = ps.duration > 0 ? ps.duration : 1;
    constexpr int kMax = kMaxParticles;

    auto particle = [&](std::uint64_t id, double born) {
        double a = age - born;
        if (a < 0 || a >= life || out.size() >= kMax) return;
        std::uint64_t h = mix(seed ^ id);
        float angle = unit_of(h) * 2 * kPi;
        float speed = ps.speed * (0.5f + 0.5f * unit_of(mix(h)));
        float grow = 0.6f + 0.4f * unit_of(mix(h + 1));
        auto t = static_cast<float>(a);
        float dx = std::cos(angle) * speed * t;
        float dy = std::sin(angle) * speed * t - 0.5f * ps.gravity * 9.81f * t * t;
        float size = ps.size * grow * units_to_px;
        float fade = 1 - t / ps.lifetime;
        out.push_back({origin.x + dx * units_to_px, origin.y - dy * units_to_px, size, ps.color.a * fade});
    };

    // Steady emission: particle j is born at j / rate.
    if (ps.rate > 0 && std::isfinite(ps.rate)) {
        double end = ps.looping ? age : std::min(age, static_cast<double>(ps.duration));
        // Skips particles that have already died: age 10, life 2 and rate 5 begin at j = 40, born
        // at 8, and end at 50.
        auto first = static_cast<long long>(std::max(0.0, std::ceil((age - life) * ps.rate)));
        auto last = static_cast<long long>(std::floor(end * ps.rate));
        // A birth exactly at the end of the duration is left out: duration 2 at rate 5 gives j
        // from 0 to 9, ten particles.
        if (!ps.looping && last * 1.0 >= ps.duration * ps.rate) last = static_cast<long long>(std::ceil(ps.duration * ps.rate)) - 1;
        // Steady particles take even ids and bursts odd ones, so the two kinds do not share a
        // random pattern.
        for (long long j = std::max(first, last - kMax); j <= last; ++j) particle(2 * static_cast<std::uint64_t>(j), j / ps.rate);
    }
    // Bursts at the start of each cycle.
    if (ps.burst > 0) {
        // With age 10, life 3 and cycle 2 this gives cycles 4 and 5, whose bursts are born at 8
        // and 10.
        long long c0 = ps.looping ? static_cast<long long>(std::max(0.0, std::ceil((age - life) / cycle))) : 0;
        long long c1 = ps.looping ? static_cast<long long>(std::floor(age / cycle)) : 0;
        for (long long c = std::max(c0, c1 - 8); c <= c1; ++c)
            for (int b = 0; b < std::min(ps.burst, kMax); ++b)
                particle(2 * static_cast<std::uint64_t>(c * ps.burst + b) + 1, static_cast<double>(c) * cycle);
    }
}

float dot_alpha(int x, int y) {
    const float r = kDotSize / 2.0f;
    float dx = (static_cast<float>(x) + 0.5f) / r - 1, dy = (static_cast<float>(y) + 0.5f) / r - 1;
    // The dot is opaque out to 5/6 of its radius, then fades evenly to 0 at the edge.
    return clampf((1 - std::sqrt(dx * dx + dy * dy)) * 6, 0, 1);
}

}  // namespace kiln::screen
