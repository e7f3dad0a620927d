// The windowed backend: an SDL2 window (landscape 16:9, 1280x720 by default,
// resizable and letterboxed, F11 for full screen) that runs the same game
// code and frame order as the headless driver, draws every frame, plays
// sound through SDL2_mixer and can write screenshots at given game times.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/data/options.h"
#include "platform/game_description.h"
#include "platform/sdl/browser.h"
#include "platform/sdl/input.h"
#include "platform/sdl/overlay.h"
#include "platform/sdl/renderer.h"

namespace kiln::sdl {

// `kiln` without --headless. Returns the process exit code.
int run(const Options& options, const char* argv0, const GameDescription& game);

struct WindowSettings {
    int width = 1280, height = 720;
    bool vsync = true;
    bool hidden = false;
    std::string title = "Kiln";
    std::string sprites_dir;  // built PNGs: <dir>/<collection>/<name>.png
    std::string font_file;
};

// The window with its renderer and input, and the device services the game
// asks of it (links, quit, reachability, full screen).
class Window : public Device {
public:
    Window() = default;
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL video and opens the window. On failure `no_display` tells
    // whether the video system itself could not start.
    bool open(const WindowSettings& settings, Log& log, std::string& error, bool& no_display);

    SdlInput& input() { return input_; }
    Renderer& renderer() { return *renderer_; }
    SDL_Window* sdl_window() const { return window_; }
    void add_overlay(std::unique_ptr<Overlay> overlay) { overlays_.push_back(std::move(overlay)); }

    // Takes the waiting events; false once the window was closed.
    bool pump(Engine& engine);
    // Handles one event: input, overlays, F11, resizing, closing.
    void handle(const SDL_Event& e, Engine& engine);
    // Draws the scene and the overlays into the canvas.
    void draw(Engine& engine);
    void present() { renderer_->present(); }
    bool vsync() const { return vsync_; }
    bool closed() const { return closed_; }

    // Device
    void open_link(std::string_view url) override;
    void quit() override { closed_ = true; }
    bool network_reachable() override { return network; }
    void set_fullscreen(bool on) override;
    void set_landscape() override {}

    bool network = true;

private:
    void update_size();
    bool overlay_takes(PointerEvent ev, Engine& engine);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_renderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    SdlInput input_;
    std::vector<std::unique_ptr<Overlay>> overlays_;
    Browser browser_;
    Log* log_ = nullptr;
    bool vsync_ = false;
    bool closed_ = false;
    bool fullscreen_ = false;
    bool video_started_ = false;
    bool controllers_started_ = false;
    // Presses an overlay took: the mouse, and touch fingers by SDL id.
    bool overlay_has_mouse_ = false;
    std::vector<SDL_FingerID> overlay_fingers_;
};

}  // namespace kiln::sdl
