// Pointer, back-key and key events as the engine's InputSource, for every backend
// with a screen: the mouse is the finger (the engine's finger -1), touch
// fingers are touches with small ids from 0 as on a phone. Events arrive in
// logical screen positions (already mapped through the letterbox) whenever
// the window or page delivers them, and are handed to the frames in order.
//
// Each frame sees at most one change of each button or finger: a press and
// release that arrive between two frames are reported over two frames, so a
// quick click is never lost and always reads as grab, then release.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/platform.h"

namespace kiln::screen {

class PointerQueue : public InputSource {
public:
    enum class FingerChange : std::uint8_t { Down, Move, Up, Cancel };

    void mouse_move(Vec2 p);
    // The left button; a report of the state it is already in changes nothing.
    void mouse_button(bool down, Vec2 p);
    // `key` tells the fingers apart (any number the device gives).
    void finger(FingerChange change, std::int64_t key, Vec2 p);
    void back(bool down);
    // A key went down (held with shift or not). Keys that mean the back key
    // too (Escape) are given to back() as well by the backend.
    void key(Key k, bool shift);

    // Fills the state for the frame about to run.
    void poll(InputState& state) override;

    // Input lost (focus gone): lifts the mouse and cancels every touch.
    void release_all();

private:
    enum class Kind : std::uint8_t { MouseMove, MouseDown, MouseUp, FingerDown, FingerMove, FingerUp, FingerCancel,
                                     BackDown, BackUp, KeyDown };
    struct Pending {
        Kind kind;
        std::int64_t finger;  // for a key: the Key, plus kShiftBit when shifted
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

    std::deque<Pending> pending_;
    std::vector<Active> touches_;
    bool mouse_held_ = false;         // as last reported
    bool mouse_queued_held_ = false;  // after every queued event
    Vec2 mouse_{};
    bool back_held_ = false;
    static constexpr std::int64_t kShiftBit = 256;
};

}  // namespace kiln::screen
