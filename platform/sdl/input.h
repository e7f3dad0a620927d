// Window input as the engine's InputSource: SDL's events fed to the shared
// pointer queue (platform/screen/pointer_queue.h). The left mouse button is
// the finger, touch-screen fingers are touches, Escape and the Android back
// key are the back key. Positions are mapped through the letterbox onto the
// logical screen when the event arrives.
#pragma once

#include <SDL.h>

#include "platform/screen/pointer_queue.h"
#include "platform/sdl/letterbox.h"

namespace kiln::sdl {

class SdlInput : public screen::PointerQueue {
public:
    // The window's size in the units of mouse events, for the letterbox.
    void set_window_size(int w, int h);
    const Letterbox& letterbox() const { return box_; }

    // Takes an event; true when it was an input event this source used.
    bool handle(const SDL_Event& e);

private:
    Letterbox box_;
};

}  // namespace kiln::sdl
