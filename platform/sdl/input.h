// Window input as the engine's InputSource: the left mouse button is the
// finger (the engine's finger -1), touch-screen fingers are touches with
// small ids from 0 as on a phone, Escape and the Android back key are the
// back key. Positions are mapped through the letterbox onto the logical
// screen when the event arrives.
//
// Each frame sees at most one change of each button or finger: a press and
// release that arrive between two frames are reported over two frames, so a
// quick click is never lost and always reads as grab, then release.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/input.h"
#include "engine/platform.h"
#include "platform/sdl/letterbox.h"

namespace kiln::sdl {

class SdlInput : public InputSource {
public:
    // The window's size in the units of mouse events, for the letterbox.
    void set_window_size(int w, int h);
    const Letterbox& letterbox() const { return box_; }

    // Takes an event; true when it was an input event this source used.
    bool handle(const SDL_Event& e);
    // Fills the state for the frame about to run.
    void poll(InputState& state) override;

    // Window input lost (focus gone): lifts the mouse and cancels every touch.
    void release_all();

private:
    enum class Kind : std::uint8_t { MouseMove, MouseDown, MouseUp, FingerDown, FingerMove, FingerUp, FingerCancel,
                                     BackDown, BackUp };
    struct Pending {
        Kind kind;
        std::int64_t finger;  // SDL's touch device and finger, folded together
        Vec2 pos;
    };
    struct Active {
        std::int64_t key;
        Touch touch;
        bool changed = false;  // began, moved or ended in the frame being built
    };

    // Applies one event to the frame being built; false when it must wait for the next frame.
    bool apply(const Pending& p, InputState& state);
    int free_finger_id() const;

    Letterbox box_;
    std::deque<Pending> pending_;
    std::vector<Active> touches_;
    bool mouse_held_ = false;   // as last reported
    bool mouse_queued_held_ = false;  // after every queued event
    Vec2 mouse_{};
    bool back_held_ = false;
};

}  // namespace kiln::sdl
