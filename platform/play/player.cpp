/*
 * Turns script commands into input state and engine frames. command() sets fields of input_, and
 * one_frame() runs the engine, which reads them through poll(), then retires whatever was meant to
 * last a single frame. A Flow::Stop from any frame is passed straight up, so no command goes on
 * after a quit, a failed scene or an interrupt. Mistakes in a command go through fail(), which
 * reads script_, so command() may run only while one of the play() overloads has it set.
 */
#include "platform/play/player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

namespace kiln::play {

// Only copies the current input. Phases and first-frame flags are advanced by one_frame() after
// the engine's frame, so polling does not use them up.
void ScriptedInput::poll(InputState& state) {
    state.touches.clear();
    if (finger_down) state.touches.push_back(Touch{0, position, phase});
    state.multi_touch = true;
    state.mouse_held = false;
    state.mouse_went_down = false;
    state.mouse_went_up = false;
    state.back_held = back_held;
    state.back_went_down = back_first;
    state.keys_went_down = keys_first;
    state.keys_shifted = keys_shifted;
}

// The engine is given the address of input_, a member, so the player must stay in place for as
// long as the engine polls it. The step is fixed by fps: 50 gives 0.02 s a frame.
Player::Player(Engine& engine, TraceWriter& trace, ScriptedDevice& device, int fps, SnapshotExtras extras)
    : engine_(engine), trace_(trace), device_(device), extras_(extras), fps_(fps), dt_(1.0 / fps) {
    engine_.set_input(&input_);
    engine_.set_device(&device_);
}

void Player::add_snapshot(std::string_view label) { snapshots_.push_back(snapshot(engine_, label, extras_)); }

Player::Flow Player::one_frame() {
    // Stays stopped until resume() or clear_interrupt() lifts the flag, so a caller that overlooks
    // one Stop gets no further frames.
    if (ended_ || interrupted_) return Flow::Stop;
    if (allocations_) allocations_->before_frame(engine_);
    if (time_frames_) {
        // The clock surrounds the engine's frame alone; the allocation hooks stay outside it.
        const auto t0 = std::chrono::steady_clock::now();
        engine_.frame(dt_);
        frame_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames_timed_;
    } else {
        engine_.frame(dt_);
    }
    if (allocations_) allocations_->after_frame(engine_);
    // The order matters: the Ended touch has to be seen by one frame before the finger goes, and
    // this test must come before the phase is reset below. A finger still down then rests as
    // Stationary until a command moves it.
    if (input_.phase == TouchPhase::Ended) input_.finger_down = false;
    input_.phase = TouchPhase::Stationary;
    input_.back_first = false;
    input_.keys_first = input_.keys_shifted = 0;
    if (engine_.quit_requested() || device_.quit_ || trace_.scene_failed()) ended_ = true;
    return ended_ || interrupted_ ? Flow::Stop : Flow::Go;
}

// A count of zero runs nothing and returns Go.
Player::Flow Player::frames(long long n) {
    for (long long i = 0; i < n; ++i)
        if (one_frame() == Flow::Stop) return Flow::Stop;
    return Flow::Go;
}

// Splits the way into n equal steps and counts from 1, so the start is not repeated: from x 0 to 8
// in 4 frames gives 2, 4, 6, 8. The last step assigns the target itself, free of rounding. With n
// at zero the finger would not move, so callers pass at least 1.
Player::Flow Player::move_to(Vec2 target, long long n) {
    Vec2 start = input_.position;
    for (long long i = 1; i <= n; ++i) {
        float f = static_cast<float>(static_cast<double>(i) / static_cast<double>(n));
        input_.position = i == n ? target : Vec2{start.x + (target.x - start.x) * f, start.y + (target.y - start.y) * f};
        input_.phase = TouchPhase::Moved;
        if (one_frame() == Flow::Stop) return Flow::Stop;
    }
    return Flow::Go;
}

// Returns Stop in every case, so a caller can record the error and leave in one statement.
Player::Flow Player::fail(const Command& c, int code, std::string msg, RunResult& result) {
    result.code = code;
    result.message = script_->file + ":" + std::to_string(c.line) + ": " + msg;
    return Flow::Stop;
}

// On null the error is already in result; the caller only has to stop.
SceneObject* Player::object_for(const std::string& name, const Command& c, RunResult& result) {
    SceneObject* o = engine_.find(name);
    if (!o) fail(c, kExitUsage, "no object named \"" + name + "\" in scene \"" + engine_.scene().name + "\"", result);
    return o;
}

namespace {

// How a script names a place and the command that goes there: "press 3.1 9.5",
// "drag @obj", "drag to @truck".
std::string place_words(const Command& c, const Place& p) {
    std::ostringstream out;
    switch (c.op) {
        case Op::Press: out << "press "; break;
        case Op::Move: out << "move "; break;
        case Op::Tap: out << "tap "; break;
        // The two ends of a drag are told apart by address, so p must refer to the command's own
        // field, not to a copy.
        case Op::Drag: out << (&p == &c.to ? "drag to " : "drag "); break;
        default: break;
    }
    if (p.object.empty()) out << p.x << " " << p.y;
    else out << "@" << p.object;
    return out.str();
}

}  // namespace

// A finger touches only the screen: a point beyond its edges (by more than
// rounding) is the script's mistake, never a touch on something parked out of
// view. Points on the edge are put exactly on it, as the window puts them.
bool Player::resolve(const Place& p, const Script&, const Command& c, Vec2& screen, RunResult& result) {
    Vec3 world{p.x, p.y, 0};
    if (!p.object.empty()) {
        SceneObject* o = object_for(p.object, c, result);
        if (!o) return false;
        world = o->position();
    }
    screen = engine_.world_to_screen(world);
    const Vec2 on = clamp_to_screen(screen);
    constexpr float kEdge = 0.01f;  // logical pixels
    // Written as a negated "within" test so that a NaN coordinate, for which every comparison is
    // false, is refused too. A point 0.005 pixels outside is accepted and moved onto the edge; one
    // 0.02 outside is an error.
    if (!(std::fabs(on.x - screen.x) <= kEdge && std::fabs(on.y - screen.y) <= kEdge)) {
        std::ostringstream where;
        where << place_words(c, p) << " is outside the screen";
        if (!p.object.empty()) where << " (at " << world.x << " " << world.y << ")";
        fail(c, kExitUsage, where.str(), result);
        return false;
    }
    screen = on;
    return true;
}

Player::Flow Player::command(const Command& c, RunResult& result) {
    const Script& s = *script_;
    // The finger stays down after this frame; release() or a later command has to lift it.
    auto press_at = [&](Vec2 pos) {
        input_.finger_down = true;
        input_.position = pos;
        input_.phase = TouchPhase::Began;
        return one_frame();
    };
    auto release = [&] {
        input_.phase = TouchPhase::Ended;
        return one_frame();
    };
    // need_up and need_down record the error themselves, so callers return Stop without adding a
    // message.
    auto need_up = [&](const char* verb) {
        if (!input_.finger_down) return true;
        fail(c, kExitUsage, std::string(verb) + ": the finger is already down (release it first)", result);
        return false;
    };
    auto need_down = [&](const char* verb) {
        if (input_.finger_down) return true;
        fail(c, kExitUsage, std::string(verb) + ": no finger is down (press first)", result);
        return false;
    };

    switch (c.op) {
        case Op::Wait:
            // The seconds are read without a check, so a Wait built in code must set them.
            return frames(frames_for(*c.seconds, fps_));

        case Op::UntilStep:
        case Op::UntilScene:
        case Op::UntilLog: {
            Await what = c.op == Op::UntilStep ? Await::Step : c.op == Op::UntilScene ? Await::Scene : Await::Log;
            const char* noun = c.op == Op::UntilStep ? "step" : c.op == Op::UntilScene ? "scene" : "log line containing";
            double limit = c.seconds.value_or(60.0);
            long long n = frames_for(limit, fps_);
            // Set before the first frame, so that frame already counts.
            trace_.await(what, c.text);
            bool seen = false;
            for (long long i = 0; i < n && !seen; ++i) {
                Flow f = one_frame();
                // Read before the Stop test, so a match on the very frame that ends the run still
                // counts as seen.
                seen = trace_.awaited_seen();
                if (f == Flow::Stop) break;
            }
            // Cleared on every way out of the loop, or the next frames would go on matching a
            // finished wait.
            trace_.await(Await::Nothing, {});
            // A quit or interrupt during the wait stops the run but is not reported as a timeout.
            if (seen || ended_ || interrupted_) return ended_ || interrupted_ ? Flow::Stop : Flow::Go;
            std::ostringstream what_msg;
            what_msg << "timed out after " << limit << " s waiting for " << noun << " \"" << c.text << "\"";
            return fail(c, kExitTimeout, what_msg.str(), result);
        }

        case Op::Press: {
            if (!need_up("press")) return Flow::Stop;
            Vec2 pos;
            if (!resolve(c.at, s, c, pos, result)) return Flow::Stop;
            return press_at(pos);
        }

        case Op::Move: {
            if (!need_down("move")) return Flow::Stop;
            Vec2 target;
            if (!resolve(c.at, s, c, target, result)) return Flow::Stop;
            // Without a duration the finger jumps to the target in one frame.
            long long n = c.seconds ? std::max(1LL, frames_for(*c.seconds, fps_)) : 1;
            return move_to(target, n);
        }

        case Op::Release:
            if (!need_down("release")) return Flow::Stop;
            return release();

        case Op::Drag: {
            if (!need_up("drag")) return Flow::Stop;
            Vec2 from, to;
            // Both ends are fixed before the press, so a bad target fails without touching
            // anything, and the target does not follow an object or camera that moves during the
            // drag.
            if (!resolve(c.at, s, c, from, result) || !resolve(c.to, s, c, to, result)) return Flow::Stop;
            if (press_at(from) == Flow::Stop) return Flow::Stop;
            if (move_to(to, std::max(1LL, frames_for(c.seconds.value_or(0.5), fps_))) == Flow::Stop) return Flow::Stop;
            // One frame at rest on the target before lifting. A drag whose move takes 30 frames
            // therefore plays 33: press, 30 moves, rest, release.
            if (one_frame() == Flow::Stop) return Flow::Stop;
            return release();
        }

        case Op::Tap: {
            if (!need_up("tap")) return Flow::Stop;
            Vec2 pos;
            if (!resolve(c.at, s, c, pos, result)) return Flow::Stop;
            // The second frame is Stationary because one_frame() has already retired the Began
            // phase.
            if (press_at(pos) == Flow::Stop || one_frame() == Flow::Stop) return Flow::Stop;
            return release();
        }

        case Op::KeyBack: {
            input_.back_held = true;
            input_.back_first = true;
            // Held for at least one frame, so the engine sees the key even with no duration.
            // back_first drops after the first frame while back_held lasts through all of them.
            Flow f = frames(std::max(1LL, frames_for(c.seconds.value_or(0), fps_)));
            input_.back_held = false;
            return f;
        }

        case Op::Key: {
            // A scratch state lets press_key() work out the key and shift bits, which are then
            // copied into the scripted input.
            InputState keys;
            keys.press_key(c.key, c.shift);
            input_.keys_first = keys.keys_went_down;
            input_.keys_shifted = keys.keys_shifted;
            const bool back = c.key == Key::Escape;
            if (back) input_.back_held = input_.back_first = true;
            // The key bits clear after the first frame, so the rest of the hold only passes time,
            // except for escape, which stays held as the back key.
            Flow f = frames(std::max(1LL, frames_for(c.seconds.value_or(0), fps_)));
            if (back) input_.back_held = false;
            return f;
        }

        case Op::AdClose:
            // Having no ad to close is logged, not failed, so the run goes on.
            if (!(extras_.ads && extras_.ads->close_full_screen())) engine_.log().info("ad close: no full-screen ad on screen");
            return Flow::Go;

        case Op::Network:
            // This command and the ones below play no frame of their own; the game meets the
            // change in the next frame a later command runs.
            device_.network_ = c.on;
            return Flow::Go;

        case Op::Spawn: {
            SceneObject& o = engine_.create(c.text);
            if (c.spawn_at) o.set_position(*c.spawn_at);
            return Flow::Go;
        }

        case Op::Tween: {
            SceneObject* o = object_for(c.text, c, result);
            if (!o) return Flow::Stop;
            SceneObject* receiver = o;
            // Without a named receiver the tweened object is its own. A name that is not found
            // stops the run before the tween starts.
            if (!c.receiver.empty() && !(receiver = object_for(c.receiver, c, result))) return Flow::Stop;
            engine_.tween(*o, c.tween, receiver);
            return Flow::Go;
        }

        case Op::Stop:
        case Op::Pause:
        case Op::Resume: {
            SceneObject* o = object_for(c.text, c, result);
            if (!o) return Flow::Stop;
            if (c.op == Op::Stop) engine_.tweens().stop(*o);
            else if (c.op == Op::Pause) engine_.tweens().pause(*o);
            else engine_.tweens().resume(*o);
            return Flow::Go;
        }

        case Op::Dump:
            if (take_dumps_) add_snapshot(c.text);
            return Flow::Go;
    }
    return Flow::Go;
}

bool Player::play(const Command& c, const std::string& source, RunResult& result) {
    Script one{source, {}};
    script_ = &one;
    // When the run has already ended the command is skipped and result stays untouched, so an
    // empty message alone does not mean success.
    bool go = !ended_ && command(c, result) == Flow::Go;
    script_ = nullptr;
    return go;
}

// The quit is held in three places, and all of them must be cleared: one_frame() would set ended_
// again from either of the other two. A failed scene is not cleared here and ends the run again on
// the next frame.
void Player::resume() {
    ended_ = false;
    device_.quit_ = false;
    engine_.cancel_quit();
    input_.finger_down = false;
    input_.back_held = false;
}

void Player::clear_interrupt() {
    interrupted_ = false;
    input_.finger_down = false;
    input_.back_held = false;
    // An interrupt can leave a command half played, so the first-frame flags go too and the
    // restarted script begins with no input pending.
    input_.back_first = false;
    input_.keys_first = input_.keys_shifted = 0;
}

bool Player::play(const Script& script, RunResult& result) {
    script_ = &script;
    bool go = true;
    for (const Command& c : script.commands) {
        // Kept after the loop ends, so run() can name the last line reached.
        current_line_ = c.line;
        if (ended_ || command(c, result) == Flow::Stop) {
            go = false;
            break;
        }
    }
    script_ = nullptr;
    return go;
}

RunResult Player::run(const Script& script, double after_seconds) {
    RunResult result;
    current_line_ = 0;
    // The closing frames run only when every command went through; a quit during them just ends
    // them early.
    if (play(script, result)) frames(frames_for(after_seconds, fps_));
    // A command's own error keeps its code; a scene failure is reported only when nothing else
    // was.
    if (result.code == kExitOk && trace_.scene_failed()) {
        result.code = kExitSceneFailed;
        result.message = trace_.failure();
        // The line is 0 when no command was reached, and then no place is named. A failure in the
        // closing frames names the last command.
        if (current_line_) result.message += " (while running " + script.file + ":" + std::to_string(current_line_) + ")";
    }
    // Taken on failure too, so the dump shows the state in which the run stopped.
    add_snapshot("end");
    return result;
}

}  // namespace kiln::play
