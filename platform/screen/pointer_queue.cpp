/*
 * Collects input events in the order they arrive and replays them into the engine's per-frame
 * state. The event methods only append to `pending_`. `poll` clears what belonged to the last
 * frame, then feeds events to `apply` until one is refused. A refused event stays at the front and
 * holds back all those behind it, so order is kept across frames.
 */
#include "platform/screen/pointer_queue.h"

#include <algorithm>

namespace kiln::screen {

void PointerQueue::mouse_move(Vec2 p) { pending_.push_back({Kind::MouseMove, 0, p}); }

void PointerQueue::mouse_button(bool down, Vec2 p) {
    // Compares with the state after the queue, not with `mouse_held_`, which lags until `poll`.
    // With a press still queued, `mouse_held_` is false and the release would be dropped as no
    // change.
    if (down == mouse_queued_held_) return;  // no change
    mouse_queued_held_ = down;
    pending_.push_back({down ? Kind::MouseDown : Kind::MouseUp, 0, p});
}

void PointerQueue::finger(FingerChange change, std::int64_t key, Vec2 p) {
    Kind k = change == FingerChange::Down ? Kind::FingerDown
             : change == FingerChange::Up ? Kind::FingerUp
             : change == FingerChange::Cancel ? Kind::FingerCancel
                                              : Kind::FingerMove;
    pending_.push_back({k, key, p});
}

void PointerQueue::back(bool down) { pending_.push_back({down ? Kind::BackDown : Kind::BackUp, 0, {}}); }

void PointerQueue::key(Key k, bool shift) {
    // Packs key and shift into one number, which `apply` splits with % and >=, so Key values must
    // stay below 256. Key 65 with shift is stored as 321: 321 % 256 is 65, and 321 >= 256 means
    // shifted.
    pending_.push_back({Kind::KeyDown, static_cast<std::int64_t>(k) + (shift ? kShiftBit : 0), {}});
}

// Queues the releases instead of editing the state, so the game sees them in a later `poll` like
// other events. A cancel for a touch that has already ended finds no match by then and is ignored.
void PointerQueue::release_all() {
    if (mouse_queued_held_) {
        mouse_queued_held_ = false;
        pending_.push_back({Kind::MouseUp, 0, mouse_});
    }
    for (const auto& t : touches_) pending_.push_back({Kind::FingerCancel, t.key, t.touch.position});
    if (back_held_) pending_.push_back({Kind::BackUp, 0, {}});
}

int PointerQueue::free_finger_id() const {
    // Gives the lowest id not in use: with 0 and 2 held, the next finger is 1.
    for (int id = 0;; ++id) {
        bool used = std::any_of(touches_.begin(), touches_.end(), [&](const Active& a) { return a.touch.finger_id == id; });
        if (!used) return id;
    }
}

bool PointerQueue::apply(const Pending& p, InputState& s) {
    auto touch = std::find_if(touches_.begin(), touches_.end(), [&](const Active& a) { return a.key == p.finger; });
    switch (p.kind) {
    case Kind::MouseMove:
        mouse_ = p.pos;
        return true;
    case Kind::MouseDown:
        // Either edge blocks another in the same frame, so press, release, press takes three
        // frames.
        if (s.mouse_went_down || s.mouse_went_up) return false;
        mouse_ = p.pos;
        mouse_held_ = true;
        s.mouse_went_down = true;
        return true;
    case Kind::MouseUp:
        if (s.mouse_went_down || s.mouse_went_up) return false;
        mouse_ = p.pos;
        mouse_held_ = false;
        s.mouse_went_up = true;
        return true;
    case Kind::FingerDown:
        if (touch != touches_.end()) {
            if (touch->changed) return false;  // it ended this frame; begin again next frame
            // A second Down for a finger still held only moves it; id and phase stay.
            touch->touch.position = p.pos;
            return true;
        }
        touches_.push_back({p.finger, {free_finger_id(), p.pos, TouchPhase::Began}, true});
        return true;
    case Kind::FingerMove:
        if (touch == touches_.end()) return true;  // a finger we never saw go down
        if (touch->touch.phase == TouchPhase::Ended || touch->touch.phase == TouchPhase::Canceled) return false;
        touch->touch.position = p.pos;
        // Began is kept, so a finger that lands and moves within one frame still reads as new, at
        // its latest position.
        if (touch->touch.phase != TouchPhase::Began) touch->touch.phase = TouchPhase::Moved;
        touch->changed = true;
        return true;
    case Kind::FingerUp:
    case Kind::FingerCancel:
        if (touch == touches_.end()) return true;
        if (touch->touch.phase == TouchPhase::Began || touch->touch.phase == TouchPhase::Ended ||
            touch->touch.phase == TouchPhase::Canceled)
            return false;  // let its start (or end) be seen for a frame first
        touch->touch.position = p.pos;
        touch->touch.phase = p.kind == Kind::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
        touch->changed = true;
        return true;
    case Kind::BackDown:
        if (s.back_went_down) return false;
        back_held_ = true;
        s.back_went_down = true;
        return true;
    case Kind::BackUp:
        if (s.back_went_down) return false;  // held for at least one frame
        back_held_ = false;
        return true;
    case Kind::KeyDown: {
        const Key k = static_cast<Key>(p.finger % kShiftBit);
        if (s.went_down(k)) return false;  // pressed twice before a frame: the second in the next
        s.press_key(k, p.finger >= kShiftBit);
        return true;
    }
    }
    return true;
}

void PointerQueue::poll(InputState& s) {
    s.mouse_went_down = s.mouse_went_up = s.back_went_down = false;
    s.keys_went_down = s.keys_shifted = 0;
    s.multi_touch = true;
    // Touches that ended last frame are gone; the rest hold still until moved.
    std::erase_if(touches_, [](const Active& a) {
        return a.touch.phase == TouchPhase::Ended || a.touch.phase == TouchPhase::Canceled;
    });
    // Must come before the events are applied: `apply` reads phase and `changed` to tell what has
    // already happened this frame.
    for (auto& a : touches_) {
        a.touch.phase = TouchPhase::Stationary;
        a.changed = false;
    }
    while (!pending_.empty() && apply(pending_.front(), s)) pending_.pop_front();

    s.mouse = mouse_;
    s.mouse_held = mouse_held_;
    s.back_held = back_held_;
    s.touches.clear();
    for (const auto& a : touches_) s.touches.push_back(a.touch);
}

}  // namespace kiln::screen
