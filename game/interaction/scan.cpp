/*
 * Rewrites the frame's input for KeyFocus: a key or switch press becomes Return and a run-out
 * clock becomes Tab, so it has to run before the focus reads the keys.
 */
#include "game/interaction/scan.h"

#include "game/common/prefs_keys.h"

namespace kiln::game {

void Scanner::update(Engine& engine, KeyFocus& focus) {
    const bool on = engine.prefs().get_int(kScanOn, 0) != 0;
    engine.set_pointer_as_switch(on);
    if (!on) return;
    if (actions_.capacity() == 0) actions_.reserve(kChildActionRoom);
    child_actions(engine, actions_);
    const ObjectId hinted = actions_.empty() ? 0 : actions_.front().object->id();
    if (hinted != hinted_) {
        hinted_ = hinted;
        clock_ = 0;
        focus.follow_hint();
    }
    InputState& in = engine.input_mut();
    const bool pressed = in.keys_went_down != 0 || in.switch_pressed;
    // The real keys go first, so an arrow or Escape used as the switch does not also move or
    // cancel.
    in.keys_went_down = 0;
    in.keys_shifted = 0;
    if (pressed) {
        clock_ = 0;
        in.press_key(Key::Return, false);
        return;
    }
    if (focus.busy()) return;  // the step waits until the act is done
    clock_ += engine.dt();
    if (clock_ < kStepEvery) return;
    clock_ = 0;
    in.press_key(Key::Tab, false);
}

}  // namespace kiln::game
