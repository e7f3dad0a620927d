// Window input as the engine's InputSource: SDL's events fed to the shared
// pointer queue (platform/screen/pointer_queue.h). The left mouse button is
// the finger, touch-screen fingers are touches, Escape and the Android back
// key are the back key. Positions are mapped through the letterbox onto the
// logical screen when the event arrives. Game controllers (SDL's, opened as
// they are plugged in) give the game's keys (platform/screen/gamepad.h).
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/screen/gamepad.h"
#include "platform/screen/pointer_queue.h"
#include "platform/sdl/letterbox.h"

namespace kiln::sdl {

class SdlInput : public screen::PointerQueue {
public:
    SdlInput() = default;
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The window's size in the units of mouse events, for the letterbox.
    void set_window_size(int w, int h);
    const Letterbox& letterbox() const { return box_; }

    // Takes an event; true when it was an input event this source used.
    bool handle(const SDL_Event& e);
    // Closes the controllers it opened (before SDL's controller subsystem goes).
    void close_controllers();

private:
    bool controller(const SDL_Event& e);

    Letterbox box_;
    // The controllers plugged in, each with its stick's pushes.
    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* opened;  // null when it came as an event only
        screen::StickKeys stick;
    };
    std::vector<Pad> pads_;
    Pad& pad(SDL_JoystickID id);
};

}  // namespace kiln::sdl
