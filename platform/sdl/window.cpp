/*
 * Owns the SDL window and its renderer, and stands between SDL's events and the game. Opening
 * starts video, controllers, window and renderer in that order, and the destructor takes down
 * whatever was started, also after an opening that failed halfway. Events that do not concern the
 * window itself are offered to the overlays if they come from a pointer, and what is left goes to
 * the input. Drawing paints the engine's frame and then the overlays, and presenting is a separate
 * step, so a screenshot can be taken in between.
 */
#include "platform/sdl/window.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/screen/links.h"

namespace kiln::sdl {

namespace {

// Starts SDL video on a real screen. SDL on its own would fall back to its
// offscreen driver when there is no screen and show nothing, so the drivers
// without a screen are used only when SDL_VIDEODRIVER asks for them.
bool start_video(std::string& error) {
    // On success the events and video subsystems both stay running for the destructor to stop. A
    // failure after this point stops the events here, because video_started_ is then never set.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error = std::string("video driver ") + asked + ": " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return false;
    }
    std::string tried;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        // Without a compositor to talk to, Wayland only prints complaints.
        if (name == "wayland" && !SDL_getenv("WAYLAND_DISPLAY")) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        tried += (tried.empty() ? "" : ", ") + name + ": " + SDL_GetError();
    }
    error = tried.empty() ? "no video driver" : tried;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    return false;
}

}  // namespace

Window::~Window() {
    // Overlays and the drawing code may hold textures and fonts, so they go before the SDL
    // renderer and SDL_ttf. The flags further down keep a window that never opened from stopping
    // subsystems it did not start.
    overlays_.clear();
    renderer_.reset();
    if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (TTF_WasInit()) TTF_Quit();
    input_.close_controllers();
    if (controllers_started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (video_started_) {
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool Window::open(const WindowSettings& s, Log& log, std::string& error, bool& no_display) {
    log_ = &log;
    no_display = false;
    // Touches arrive as touches and the mouse as the mouse, never one as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Without a screen the window's pixels need not go through a GL texture
    // (SDL would otherwise upload every frame to a software GL): much faster
    // and some 70 MB smaller.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && (std::strcmp(asked, "offscreen") == 0 || std::strcmp(asked, "dummy") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!start_video(error)) {
        // Later failures leave this false, so the caller can tell a missing display from a window
        // or renderer that could not be made.
        no_display = true;
        return false;
    }
    video_started_ = true;
    // Game controllers play as keys; without the subsystem the game plays on without them.
    controllers_started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    IMG_Init(IMG_INIT_PNG);

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);

    // Without a screen (offscreen driver) the software renderer is the one that works.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!offscreen) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        sdl_renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    }
    // Reached without a screen, and also on a real one when no accelerated renderer could be made.
    if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_renderer_, &info);
    // Read back from the renderer, since vsync may be refused or the software fallback used, which
    // does not ask for it. The presenter paces frames itself on a real screen when this is false.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    renderer_ = std::make_unique<Renderer>(sdl_renderer_, log);
    if (!renderer_->init(s.sprites_dir, s.font_file, error)) return false;
    update_size();
    return true;
}

void Window::update_size() {
    int w = 0, h = 0;
    // Window units, not pixels, because SDL reports the mouse in them: on a high-density display a
    // 1280 by 720 window may have 2560 by 1440 pixels, yet the mouse still moves within 1280 by
    // 720.
    SDL_GetWindowSize(window_, &w, &h);
    input_.set_window_size(w, h);
}

bool Window::overlay_takes(PointerEvent ev, Engine& engine) {
    // Overlays are drawn in list order, so the last one is on top and is asked first. The first to
    // accept the event ends the search.
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
        if ((*it)->pointer(ev, engine)) return true;
    return false;
}

void Window::handle(const SDL_Event& e, Engine& engine) {
    switch (e.type) {
    case SDL_QUIT:
        closed_ = true;
        return;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_size();
        // Keys released while another window has the focus are not reported here, so without this
        // they would stay held in the game.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.release_all();
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        return;
    case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
            set_fullscreen(!fullscreen_);
            return;
        }
        break;
    default:
        break;
    }
    if (!overlays_.empty()) {
        using Phase = PointerEvent::Phase;
        const Letterbox& box = input_.letterbox();
        // The which field lies at the same place in SDL's button and motion events, so this one
        // test serves both. Mouse events that SDL makes from touches are left out, as fingers are
        // handled below.
        if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION) &&
            e.button.which != SDL_TOUCH_MOUSEID) {
            bool motion = e.type == SDL_MOUSEMOTION;
            Vec2 p = motion ? window_to_logical(box, float(e.motion.x), float(e.motion.y))
                            : window_to_logical(box, float(e.button.x), float(e.button.y));
            bool left = e.type != SDL_MOUSEMOTION && e.button.button == SDL_BUTTON_LEFT;
            if (e.type == SDL_MOUSEBUTTONDOWN && left && !overlay_has_mouse_) {
                overlay_has_mouse_ = overlay_takes({Phase::Down, p, -1}, engine);
                if (overlay_has_mouse_) return;
            } else if (overlay_has_mouse_) {
                // Once a left press is taken, mouse events go to the overlays until the left
                // button is released. Another button pressed or released meanwhile counts only as
                // a move.
                bool up = e.type == SDL_MOUSEBUTTONUP && left;
                overlay_takes({up ? Phase::Up : Phase::Move, p, -1}, engine);
                if (up) overlay_has_mouse_ = false;
                return;  // the overlay's press: the game never sees it
            } else if (motion) {
                // With no press held, the overlays see the movement but the game gets it too,
                // whatever they answer.
                overlay_takes({Phase::Move, p, -1}, engine);
            }
        }
        if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) {
            // SDL gives finger positions as 0 to 1 of the window, so the window's size is rebuilt
            // from the picture and its two equal bars. With a height of 720 and bars of 40 it is
            // 800, and a finger at 0.5 lies at 400.
            float ww = box.w + 2 * box.x, wh = box.h + 2 * box.y;
            Vec2 p = window_to_logical(box, e.tfinger.x * ww, e.tfinger.y * wh);
            // Dropping the high bits keeps the id from being negative, so a finger is never
            // mistaken for the mouse, which is -1.
            int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
            auto held = std::find(overlay_fingers_.begin(), overlay_fingers_.end(), e.tfinger.fingerId);
            // Each finger is followed separately: one whose press an overlay took stays with the
            // overlays until it lifts, while one they refused belongs to the game for its whole
            // touch.
            if (e.type == SDL_FINGERDOWN && held == overlay_fingers_.end()) {
                if (overlay_takes({Phase::Down, p, id}, engine)) {
                    overlay_fingers_.push_back(e.tfinger.fingerId);
                    return;
                }
            } else if (held != overlay_fingers_.end()) {
                bool up = e.type == SDL_FINGERUP;
                overlay_takes({up ? Phase::Up : Phase::Move, p, id}, engine);
                if (up) overlay_fingers_.erase(held);
                return;
            }
        }
    }
    input_.handle(e);
}

bool Window::pump(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, engine);
    if (browser_.running()) {
        // open_link logs a link that fails at once; failures that show up later are collected
        // here.
        for (const auto& f : browser_.finished_failures())
            if (log_) log_->write(LogLevel::Error, LogItem::Game, "link could not be opened: " + f.url + ": " + f.reason);
    }
    return !closed_;
}

void Window::draw(Engine& engine) {
    renderer_->draw(engine);
    for (auto& o : overlays_) {
        // The target is set again before each overlay, so one that draws elsewhere cannot
        // misdirect the next, and once more at the end for whatever reads or presents the frame.
        renderer_->target_canvas();
        o->draw(sdl_renderer_, engine);
    }
    renderer_->target_canvas();
}

void Window::open_link(std::string_view url) {
    // Only web and store links leave the game; anything else is refused.
    std::string u(url);
    if (!screen::link_may_open(u)) {
        if (log_) log_->write(LogLevel::Error, LogItem::Game, "link not opened (not a web or store address): " + u);
        return;
    }
    std::string error;
    // The link is opened before log_ is tested, so a missing log silences only the message.
    if (!browser_.open(u, error) && log_)
        log_->write(LogLevel::Error, LogItem::Game, "link could not be opened: " + u + ": " + error);
}

void Window::set_fullscreen(bool on) {
    if (!window_) return;
    // The flag changes only if SDL made the switch, so the next F11 toggles from the real state.
    // The desktop kind of full screen keeps the display's resolution, and the size is read again
    // at once for the pointer mapping.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    update_size();
}

}  // namespace kiln::sdl
