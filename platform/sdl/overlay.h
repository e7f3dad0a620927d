// Overlays: things the window draws over the game each frame, such as the
// test ad network's banners and full-screen panels. An overlay draws with the
// SDL renderer in logical 1280x720 coordinates (the window itself, or the
// letterbox canvas), origin top-left, y down, after the scene, so screenshots include it.
//
// An overlay may also take presses before the game sees them (a full-screen
// ad's close button): when pointer() returns true for a Down, that press is
// the overlay's through its Up and the game never sees it.
//
// The window draws the overlays it is given through Window::add_overlay, in
// the order given. Drawing reads state and never changes it.
#pragma once

#include <SDL.h>

#include "engine/engine.h"
#include "engine/math.h"

namespace kiln::sdl {

struct PointerEvent {
    enum class Phase { Down, Move, Up } phase = Phase::Down;
    Vec2 position{};     // logical screen pixels
    int finger_id = -1;  // -1 for the mouse
};

class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void draw(SDL_Renderer* renderer, Engine& engine) = 0;
    virtual bool pointer(const PointerEvent& event, Engine& engine) {
        (void)event;
        (void)engine;
        return false;
    }
};

}  // namespace kiln::sdl
