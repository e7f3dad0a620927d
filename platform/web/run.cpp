#include "platform/web/run.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads/ad_shapes.h"
#include "platform/play/player.h"
#include "platform/play/snapshot.h"
#include "platform/runner/frame_steps.h"
#include "platform/runner/run.h"
#include "platform/screen/gamepad.h"
#include "platform/screen/letterbox.h"
#include "platform/screen/links.h"
#include "platform/screen/pointer_queue.h"
#include "platform/web/audio.h"
#include "platform/web/gl_renderer.h"
#include "platform/web/store.h"

namespace kiln::web {

namespace {

constexpr const char* kCanvas = "#kiln";
// Where the page's files are in its file system (page.html packs them there).
constexpr const char* kAssets = "/assets";
constexpr const char* kBuilt = "/built";
constexpr const char* kStore = "/store/prefs";

EM_JS(void, kiln_page_link, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(void, kiln_page_fullscreen, (int on), {
    try {
        if (on) document.documentElement.requestFullscreen().catch(function() {});
        else if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
    } catch (e) {}
});
// Browsers lock the orientation of a full-screen or installed page only; asked
// elsewhere they refuse, and the refusal costs a slow phone's start its time.
EM_JS(void, kiln_page_landscape, (), {
    var whole = document.fullscreenElement ||
                (window.matchMedia && window.matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches);
    if (!whole) return;
    try { screen.orientation.lock("landscape").catch(function() {}); } catch (e) {}
});
EM_JS(int, kiln_page_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(int, kiln_page_scene_ready, (const char* scene), {
    return !Module.kilnSceneReady || Module.kilnSceneReady(UTF8ToString(scene)) ? 1 : 0;
});
EM_JS(void, kiln_page_ended, (), { if (Module.kilnEnded) Module.kilnEnded(); });
EM_JS(void, kiln_page_failed, (const char* why), { if (Module.kilnFailed) Module.kilnFailed(UTF8ToString(why)); });

// The game cannot start: says why on the console and on the page.
int fail(int code, const std::string& why) {
    std::cerr << "kiln: " << why << "\n";
    kiln_page_failed(why.c_str());
    return code;
}
// The game's state for the page and its tests: frames run, game time, the
// scene, the first frame's time since the navigation, engine and drawing
// time (the mean of every frame, and the last frame's own), items drawn.
EM_JS(void, kiln_page_state, (double frame, double time, const char* scene, int stopped, double first_ms,
                              double frame_ms, double last_ms, int items),
      {
          var s = Module.kilnState || (Module.kilnState = {});
          s.frame = frame;
          s.time = time;
          s.scene = UTF8ToString(scene);
          s.stopped = stopped != 0;
          s.firstFrameMs = first_ms;
          s.frameMs = frame_ms;
          s.lastFrameMs = last_ms;
          s.items = items;
      });

double now_ms() { return emscripten_get_now(); }

// Real time, held while the page is hidden: a button's animation or a
// two-second hold goes on from where it was.
class PageClock : public RealClock {
public:
    double now() override { return ((held_ >= 0 ? held_ : now_ms()) - start_) / 1000; }
    void hold() {
        if (held_ < 0) held_ = now_ms();
    }
    void resume() {
        if (held_ < 0) return;
        start_ += now_ms() - held_;
        held_ = -1;
    }

private:
    double start_ = now_ms();
    double held_ = -1;
};

// The page as the game's device, and its input: pointer events mapped
// through the letterbox of the canvas; presses a full-screen ad takes never
// reach the game.
class Page : public Device {
public:
    Page(Log& log, bool network) : log_(log), network_(network) {}

    screen::PointerQueue input;
    ads::TestAdNetwork* ads = nullptr;
    bool ended = false;

    void open_link(std::string_view url) override {
        std::string u(url);
        if (!screen::link_may_open(u)) {
            log_.write(LogLevel::Error, LogItem::Game, "link not opened (not a web or store address): " + u);
            return;
        }
        kiln_page_link(u.c_str());
    }
    void quit() override { ended = true; }
    bool network_reachable() override { return network_ && kiln_page_online() != 0; }
    void set_fullscreen(bool on) override { kiln_page_fullscreen(on); }
    void set_landscape() override { kiln_page_landscape(); }

    // The browser's game controllers (the standard layout), read before each
    // display frame: each button that went down or up, and each push of the
    // left stick, is the game's key, as in the window.
    void poll_pads() {
        if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
        const int n = std::min(emscripten_get_num_gamepads(), static_cast<int>(kPads));
        for (int i = 0; i < n; ++i) {
            EmscriptenGamepadEvent g{};
            PadState& was = pads_[static_cast<std::size_t>(i)];
            if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected ||
                std::string_view(g.mapping) != "standard") {
                was = {};
                continue;
            }
            for (int b = 0; b < std::min(g.numButtons, static_cast<int>(kPadButtons)); ++b) {
                const bool down = g.digitalButton[b] != 0;
                if (down == was.down[static_cast<std::size_t>(b)]) continue;
                was.down[static_cast<std::size_t>(b)] = down;
                screen::press_pad(input, screen::pad_key(screen::standard_pad_button(b)), down);
            }
            for (int a = 0; a < std::min(g.numAxes, 2); ++a) {
                const std::string_view k = was.stick.move(screen::standard_pad_axis(a), static_cast<float>(g.axis[a]));
                if (!k.empty()) screen::press_pad(input, {k}, true);
            }
        }
    }

    // Input lost (focus gone, page hidden): every finger and the mouse lifted.
    void lift() {
        input.release_all();
        finger_.reset();
    }

    void listen() {
        emscripten_set_mousedown_callback(kCanvas, this, true, on_mouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_mouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_mouse);
        emscripten_set_touchstart_callback(kCanvas, this, true, on_touch);
        emscripten_set_touchmove_callback(kCanvas, this, true, on_touch);
        emscripten_set_touchend_callback(kCanvas, this, true, on_touch);
        emscripten_set_touchcancel_callback(kCanvas, this, true, on_touch);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_key);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_key);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_blur);
    }

private:
    static constexpr std::size_t kPads = 4, kPadButtons = 17;
    struct PadState {
        std::array<bool, kPadButtons> down{};
        screen::StickKeys stick;
    };
    std::array<PadState, kPads> pads_{};

    // A point on the canvas (CSS pixels from its top-left) on the logical screen.
    static Vec2 logical(long x, long y) {
        double w = 0, h = 0;
        emscripten_get_element_css_size(kCanvas, &w, &h);
        screen::Letterbox box = screen::letterbox_for(static_cast<float>(w), static_cast<float>(h));
        return screen::window_to_logical(box, static_cast<float>(x), static_cast<float>(y));
    }
    bool ad_takes(Vec2 p, bool down) { return ads && ads::ad_takes_press(*ads, p, down); }

    static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto& page = *static_cast<Page*>(self);
        Vec2 p = logical(e->targetX, e->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            if (page.ad_mouse_) page.ad_takes(p, false);
            else page.input.mouse_move(p);
            return false;
        }
        if (e->button != 0) return false;
        bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
        if (down && !page.ad_mouse_ && page.ad_takes(p, true)) {
            page.ad_mouse_ = true;
            return true;
        }
        if (page.ad_mouse_) {  // the ad's press: the game never sees it
            if (!down) page.ad_mouse_ = false;
            return true;
        }
        page.input.mouse_button(down, p);
        return down;  // no text selection or focus change on the canvas
    }

    static EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto& page = *static_cast<Page*>(self);
        using Change = screen::PointerQueue::FingerChange;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            Vec2 p = logical(t.targetX, t.targetY);
            auto held = std::find(page.ad_fingers_.begin(), page.ad_fingers_.end(), t.identifier);
            bool ends = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART && held == page.ad_fingers_.end() && page.ad_takes(p, true)) {
                page.ad_fingers_.push_back(t.identifier);
                continue;
            }
            if (held != page.ad_fingers_.end()) {
                if (ends) page.ad_fingers_.erase(held);
                continue;
            }
            // One finger plays: a second one put down while it is down is
            // ignored, all the way to its lifting.
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (page.finger_) continue;
                page.finger_ = t.identifier;
            }
            if (!page.finger_ || *page.finger_ != t.identifier) continue;
            if (ends) page.finger_.reset();
            Change c = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Change::Down
                       : type == EMSCRIPTEN_EVENT_TOUCHEND  ? Change::Up
                       : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Change::Move
                                                            : Change::Cancel;
            page.input.finger(c, t.identifier, p);
        }
        return true;  // no scrolling, zooming or mouse events made from touches
    }

    // The browser's key names to the game's (SDL's, in lower case); Escape
    // is the back key too.
    static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* self) {
        static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
            {"Enter", "return"}, {" ", "space"},     {"Tab", "tab"},   {"ArrowLeft", "left"},
            {"ArrowRight", "right"}, {"ArrowUp", "up"}, {"ArrowDown", "down"}, {"Escape", "escape"}};
        const std::string_view dom = e->key;
        Key k{};
        bool known = false;
        for (const auto& [from, to] : kNames)
            if (dom == from) known = key_from_name(to, k);
        if (!known) return false;
        if (e->repeat) return true;
        Page& page = *static_cast<Page*>(self);
        if (type == EMSCRIPTEN_EVENT_KEYDOWN) page.input.key(k, e->shiftKey);
        if (k == Key::Escape) page.input.back(type == EMSCRIPTEN_EVENT_KEYDOWN);
        return true;  // Tab stays in the game, Space scrolls nothing
    }

    static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* self) {
        static_cast<Page*>(self)->lift();
        return false;
    }

    Log& log_;
    bool network_;
    bool ad_mouse_ = false;
    std::vector<long> ad_fingers_;
    std::optional<long> finger_;  // the one finger in play
};

// Everything the running game keeps. The browser calls the frame function
// after main has returned, so all of it lives on the heap, for the page's life.
struct Game {
    Game(const Options& o, const GameDescription& d) : options(o), description(d), run(description) {}

    Options options;
    GameDescription description;
    runner::Run run;
    Engine& engine = run.engine;
    std::unique_ptr<Page> page;
    std::unique_ptr<WebAudio> audio;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<WebStore> store;
    PageClock clock;
    double first_frame_ms = -1;  // since the navigation
    runner::FrameSteps steps;  // game time after real time
    std::vector<ads::AdShape> ad_shapes;  // this frame's, kept for its room
    double last_ms = 0;
    double busy_ms = 0;  // engine and drawing, over `frames`
    double last_busy_ms = 0;  // the last frame's
    long long frames = 0;
    bool stopped = false;
};

Game* game_ = nullptr;

void publish(Game& g) {
    kiln_page_state(static_cast<double>(g.engine.frame_count()), g.engine.time(), g.engine.scene().name.c_str(),
                    g.stopped, g.first_frame_ms, g.frames ? g.busy_ms / static_cast<double>(g.frames) : 0,
                    g.last_busy_ms, g.renderer->items());
}

// A hidden page holds the game: no frame runs (the browser stops them),
// real time is held, and the page's sound is paused (page.js). Shown again,
// the first frame's step is an ordinary one, never the time it was away.
EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    Game& g = *static_cast<Game*>(data);
    if (e->hidden) {
        g.clock.hold();
        g.page->lift();
    } else {
        g.clock.resume();
        g.last_ms = now_ms();
    }
    return false;
}

void frame() {
    Game& g = *game_;
    if (g.stopped) return;
    double t0 = now_ms();
    // The steps this display frame's real time makes: at the display's rate,
    // or at the fixed step of ?fps=N (several a frame, or one every few frames).
    const runner::FrameSteps::Steps due = g.steps.advance((t0 - g.last_ms) / 1000);
    g.last_ms = t0;
    g.page->poll_pads();
    bool at_end = false, quit = false;
    for (int i = 0; i < due.count && !at_end && !quit; ++i) {
        g.engine.frame(due.dt);
        quit = g.engine.quit_requested() || g.page->ended;
        at_end = g.options.seconds && g.engine.time() + 1e-6 >= *g.options.seconds;
    }
    if (quit) {
        g.stopped = true;
        emscripten_cancel_main_loop();
        kiln_page_ended();
        publish(g);
        return;
    }
    if (!g.renderer->is_lost()) {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        ads::ad_shapes(*g.run.ads.network(), g.ad_shapes);
        g.renderer->draw(g.engine, g.ad_shapes);
        g.renderer->present(w, h);
    }
    g.last_busy_ms = now_ms() - t0;
    g.busy_ms += g.last_busy_ms;
    ++g.frames;
    // The page's clock counts from the navigation.
    if (g.first_frame_ms < 0) g.first_frame_ms = now_ms();
    if (at_end || (g.options.frames && g.frames >= *g.options.frames)) {
        g.stopped = true;  // the picture stays as the last frame drew it
        emscripten_cancel_main_loop();
    }
    publish(g);
}

}  // namespace

int run(const Options& options, const GameDescription& description) {
    game_ = new Game(options, description);
    Game& g = *game_;
    Engine& engine = g.engine;
    engine.log().add_sink([](const LogLine& l) {
        if (l.level == LogLevel::Error)
            std::cerr << "error: " << l.msg << "\n";
        else
            std::cout << l.msg << "\n";
    });

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;
    attrs.antialias = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.majorVersion = 1;
    // The renderer uses plain WebGL 1; asking the browser for each of its
    // extensions at start costs a slow phone a few hundred milliseconds.
    attrs.enableExtensionsByDefault = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS)
        return fail(1, "this browser gives the page no WebGL");
    g.renderer = std::make_unique<GlRenderer>(engine.log());
    std::string error;
    if (!g.renderer->init(std::string(kBuilt) + "/sprites", error)) return fail(1, error);

    emscripten_set_webglcontextlost_callback(kCanvas, &g, true, [](int, const void*, void* self) -> EM_BOOL {
        static_cast<Game*>(self)->renderer->lost();
        return true;  // the browser may give it back
    });
    emscripten_set_webglcontextrestored_callback(kCanvas, &g, true, [](int, const void*, void* self) -> EM_BOOL {
        Game& game = *static_cast<Game*>(self);
        std::string why;
        if (!game.renderer->restored(why))
            game.engine.log().error(LogItem::Game, "the picture could not be made again: " + why);
        return true;
    });

    g.page = std::make_unique<Page>(engine.log(), options.network);
    g.store = std::make_unique<WebStore>(kStore);
    if (!g.run.prepare(options,
                       {.assets = kAssets, .built_assets = kBuilt, .require_sprites = true, .store = g.store->path(),
                        .store_copy = g.store.get()},
                       error))
        return fail(play::kExitUsage, error);
    g.audio = std::make_unique<WebAudio>(std::string(kBuilt) + "/sounds", engine.log());
    // With a fixed step the game runs on game time alone, real-time waits
    // included, as a scripted run does: the same moment looks the same.
    const bool fixed = options.fps && *options.fps > 0;
    g.run.connect({.clock = fixed ? nullptr : &g.clock, .input = &g.page->input, .device = g.page.get(), .audio = g.audio.get()},
                  options);
    g.page->ads = g.run.ads.network();
    g.page->listen();
    emscripten_set_visibilitychange_callback(&g, true, on_visibility);
    engine.set_scene_ready([](const SceneInfo& s) { return kiln_page_scene_ready(s.name.c_str()) != 0; });

    if (!g.run.load_start(error)) return fail(play::kExitSceneFailed, error);
    g.steps = runner::FrameSteps(options.fps.value_or(0));
    g.last_ms = now_ms();
    publish(g);
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}

}  // namespace kiln::web

// Test hooks the page offers its tests.
extern "C" {

// The running game's snapshot (as a headless run's --dump gives it), as JSON.
EMSCRIPTEN_KEEPALIVE const char* kiln_web_snapshot() {
    static std::string text;
    using kiln::web::game_;
    if (!game_) return "null";
    text = kiln::play::snapshot(game_->engine, "page", {.game = &game_->description, .ads = game_->run.ads.network()})
               .dump();
    return text.c_str();
}

// Where an object's pivot, or a world point, is on the logical screen, as
// JSON [x, y] (null for an object not in the scene).
EMSCRIPTEN_KEEPALIVE const char* kiln_web_where(const char* name) {
    static std::string text;
    using kiln::web::game_;
    kiln::SceneObject* o = game_ && name ? game_->engine.find(name) : nullptr;
    if (!o) return "null";
    kiln::Vec2 p = game_->engine.world_to_screen(o->position());
    text = kiln::play::Json::array({p.x, p.y}).dump();
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* kiln_web_point(float x, float y) {
    static std::string text;
    using kiln::web::game_;
    if (!game_) return "null";
    kiln::Vec2 p = game_->engine.world_to_screen({x, y, 0});
    text = kiln::play::Json::array({p.x, p.y}).dump();
    return text.c_str();
}

// The logical screen's 1280x720 RGBA pixels, rows from the top.
EMSCRIPTEN_KEEPALIVE const unsigned char* kiln_web_screen() {
    using kiln::web::game_;
    if (!game_) return nullptr;
    return game_->renderer->read_screen().data();
}
}
