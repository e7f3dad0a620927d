// The grown-up pass: whatever leaves the game (a store link) or changes the
// player's settings runs only as the answer to the parental gate. The gate
// holds the pass while it sends the step it was opened for; the step asks
// for it, so a button wired straight to such a step opens nothing.
#pragma once

#include <functional>
#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

// Runs `fn` with the pass held (the gate, after a right answer).
void with_grown_up(const std::function<void()>& fn);
// Whether the running step was asked for through the gate.
bool grown_up_present();
// For steps that need a grown-up: true when one passed the gate; otherwise
// one error line saying that `what` needs the gate, and false.
bool require_grown_up(Engine& engine, std::string_view what);

}  // namespace kiln::game
