/*
 * Plays a game without a window: a script's commands become touches, key presses and engine calls,
 * and the engine advances in frames of fixed length. run_headless wires up the engine, the trace
 * and the device, loads the start scene and hands over to Driver::run, which executes the commands
 * in order. Within Driver only one_frame advances the engine; commands set up the input it will
 * see and then call it. Flow::Stop travels back from there, or from a failed command, to end the
 * run. Snapshots collect in the driver and are written at the end.
 */
#include "platform/headless/driver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/registry.h"
#include "game/game.h"
#include "platform/data/game_setup.h"
#include "platform/headless/hooks.h"
#include "platform/headless/snapshot.h"

namespace kiln::headless {

// Gives the engine the state that the commands have set up. Scripts act by touch and the back key
// alone, so the mouse fields are cleared. A finger being lifted still counts as down here, which
// lets the engine see its Ended touch.
void ScriptedInput::poll(InputState& state) {
    state.touches.clear();
    if (finger_down) state.touches.push_back(Touch{0, position, phase});
    state.multi_touch = true;
    state.mouse_held = false;
    state.mouse_went_down = false;
    state.mouse_went_up = false;
    state.back_held = back_held;
    state.back_went_down = back_first;
}

// `fps` must be above 0. Every frame lasts exactly 1/fps seconds, about 0.0167 at 60, however long
// it takes to compute, so timing in a script does not depend on the machine.
Driver::Driver(Engine& engine, TraceWriter& trace, HeadlessDevice& device, int fps)
    : engine_(engine), trace_(trace), device_(device), fps_(fps), dt_(1.0 / fps) {
    engine_.set_input(&input_);
    engine_.set_device(&device_);
}

void Driver::add_snapshot(std::string_view label) { snapshots_.push_back(snapshot(engine_, label)); }

// Runs one frame, then ages the input: Began, Moved and the first press of back last for a single
// frame. Once `ended_` is set it stays set, and later calls return Stop without touching the
// engine.
Driver::Flow Driver::one_frame() {
    if (ended_) return Flow::Stop;
    engine_.frame(dt_);
    // Has to come before the phase is reset, or the finger would never lift after a release.
    if (input_.phase == TouchPhase::Ended) input_.finger_down = false;
    input_.phase = TouchPhase::Stationary;
    input_.back_first = false;
    if (engine_.quit_requested() || device_.quit_ || trace_.scene_failed()) ended_ = true;
    return ended_ ? Flow::Stop : Flow::Go;
}

// A count of 0 or less runs nothing and returns Go.
Driver::Flow Driver::frames(long long n) {
    for (long long i = 0; i < n; ++i)
        if (one_frame() == Flow::Stop) return Flow::Stop;
    return Flow::Go;
}

// Spreads the way over `n` frames: from x = 0 to x = 100 with n = 4, the finger is at 25, 50, 75
// and 100. With n = 0 it would not move at all, so callers pass at least 1.
Driver::Flow Driver::move_to(Vec2 target, long long n) {
    // Copied because the loop overwrites the position it starts from.
    Vec2 start = input_.position;
    for (long long i = 1; i <= n; ++i) {
        float f = static_cast<float>(static_cast<double>(i) / static_cast<double>(n));
        // The last step takes the target itself, so rounding cannot leave the finger slightly off
        // it.
        input_.position = i == n ? target : Vec2{start.x + (target.x - start.x) * f, start.y + (target.y - start.y) * f};
        input_.phase = TouchPhase::Moved;
        if (one_frame() == Flow::Stop) return Flow::Stop;
    }
    return Flow::Go;
}

// Records the error with the script's file and line, and returns Stop so that a case can return
// the call directly. `ended_` stays as it was, since the game itself has not ended.
Driver::Flow Driver::fail(const Command& c, int code, std::string msg, RunResult& result) {
    result.code = code;
    result.message = script_->file + ":" + std::to_string(c.line) + ": " + msg;
    return Flow::Stop;
}

// On null the failure is already in `result`; the caller only has to stop.
SceneObject* Driver::object_for(const std::string& name, const Command& c, RunResult& result) {
    SceneObject* o = engine_.find(name);
    if (!o) fail(c, kExitUsage, "no object named \"" + name + "\" in scene \"" + engine_.scene().name + "\"", result);
    return o;
}

// Turns a script's place into screen coordinates as of now. The result is not updated during a
// later move or drag, so an object that moves meanwhile is not followed. Plain coordinates are
// taken as world x and y at z = 0.
bool Driver::resolve(const Place& p, const Script&, const Command& c, Vec2& screen, RunResult& result) {
    Vec3 world{p.x, p.y, 0};
    if (!p.object.empty()) {
        SceneObject* o = object_for(p.object, c, result);
        if (!o) return false;
        world = o->position();
    }
    screen = engine_.world_to_screen(world);
    return true;
}

// Carries out one command. Those that handle the finger or the back key run their own frames; ad,
// network, spawn, tween and dump commands run none, so several in a row act at the same moment of
// game time. `script_` must have been set by run.
Driver::Flow Driver::command(const Command& c, RunResult& result) {
    const Script& s = *script_;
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
            // Relies on the parser having given every wait a duration.
            return frames(frames_for(*c.seconds, fps_));

        case Op::UntilStep:
        case Op::UntilScene:
        case Op::UntilLog: {
            Await what = c.op == Op::UntilStep ? Await::Step : c.op == Op::UntilScene ? Await::Scene : Await::Log;
            const char* noun = c.op == Op::UntilStep ? "step" : c.op == Op::UntilScene ? "scene" : "log line containing";
            double limit = c.seconds.value_or(60.0);
            long long n = frames_for(limit, fps_);
            // Set before the first frame, so that something happening in that very frame counts.
            trace_.await(what, c.text);
            bool seen = false;
            for (long long i = 0; i < n && !seen; ++i) {
                Flow f = one_frame();
                // Read before the Stop test, so that the flag is up to date even when this frame
                // ended the run.
                seen = trace_.awaited_seen();
                if (f == Flow::Stop) break;
            }
            trace_.await(Await::Nothing, {});
            // If the game ended during the wait there is no timeout to report; run decides whether
            // the end was a failure.
            if (seen || ended_) return ended_ ? Flow::Stop : Flow::Go;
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
            // Both ends are worked out before the finger goes down, so an unknown object leaves no
            // touch behind, and the target is where it was before the press.
            if (!resolve(c.at, s, c, from, result) || !resolve(c.to, s, c, to, result)) return Flow::Stop;
            if (press_at(from) == Flow::Stop) return Flow::Stop;
            if (move_to(to, std::max(1LL, frames_for(c.seconds.value_or(0.5), fps_))) == Flow::Stop) return Flow::Stop;
            // Holds still at the target for one frame before lifting, so the game sees a resting
            // finger and not a release straight out of a movement. With n frames of movement a
            // drag takes n + 3 frames.
            if (one_frame() == Flow::Stop) return Flow::Stop;
            return release();
        }

        case Op::Tap: {
            if (!need_up("tap")) return Flow::Stop;
            Vec2 pos;
            if (!resolve(c.at, s, c, pos, result)) return Flow::Stop;
            // A tap takes three frames: Began, Stationary, Ended.
            if (press_at(pos) == Flow::Stop || one_frame() == Flow::Stop) return Flow::Stop;
            return release();
        }

        case Op::KeyBack: {
            input_.back_held = true;
            input_.back_first = true;
            // At least one frame runs, or the game would never see the key. one_frame clears
            // `back_first` after the first, so a longer hold still counts as one press.
            Flow f = frames(std::max(1LL, frames_for(c.seconds.value_or(0), fps_)));
            input_.back_held = false;
            return f;
        }

        case Op::AdClose:
            // Having no hook and having no ad to close are treated alike: a log line, and the
            // script goes on.
            if (!(hooks().close_ad && hooks().close_ad(engine_))) engine_.log().info("ad close: no full-screen ad on screen");
            return Flow::Go;

        case Op::Network:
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
            // The tweened object is its own receiver unless the command names another, which must
            // exist too.
            SceneObject* receiver = o;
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
            add_snapshot(c.text);
            return Flow::Go;
    }
    return Flow::Go;
}

// Runs the commands, then `after_seconds` more if nothing stopped them, and takes the "end"
// snapshot whatever happened. `ended_` is not reset, so a driver serves one run.
RunResult Driver::run(const Script& script, double after_seconds) {
    script_ = &script;
    RunResult result;
    const Command* current = nullptr;
    bool stopped = false;
    for (const Command& c : script.commands) {
        // Kept for the failure message below. If the scene fails in the time after the script, the
        // last command is the one named.
        current = &c;
        if (ended_ || command(c, result) == Flow::Stop) {
            stopped = true;
            break;
        }
    }
    if (!stopped) frames(frames_for(after_seconds, fps_));
    // An error already recorded by a command takes precedence over the scene failure. A game that
    // merely quits leaves the result as it is.
    if (result.code == kExitOk && trace_.scene_failed()) {
        result.code = kExitSceneFailed;
        result.message = trace_.failure();
        if (current) result.message += " (while running " + script.file + ":" + std::to_string(current->line) + ")";
    }
    add_snapshot("end");
    return result;
}

// --- the whole run --------------------------------------------------------------

namespace {

bool read_all(std::istream& in, std::string& out) {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Returns the exit code, so that callers can report and leave in one statement.
int usage_error(const std::string& msg) {
    std::cerr << "kiln: " << msg << "\n";
    return kExitUsage;
}

}  // namespace

int run_headless(const Options& options, const char* argv0) {
    Script script;
    if (!options.script.empty()) {
        std::string text;
        std::string name = options.script == "-" ? "<stdin>" : options.script;
        bool ok = options.script == "-" ? read_all(std::cin, text) : data::read_text_file(options.script, text);
        if (!ok) return usage_error("cannot read script " + name);
        std::string error;
        if (!parse_script(text, name, script, error)) return usage_error(error);
    }
    // Without a script the game runs for 10 seconds; with one it ends at the last command, unless
    // a duration was asked for.
    double after = options.seconds.value_or(options.script.empty() ? 10.0 : 0.0);
    int fps = options.fps.value_or(60);

    std::ofstream trace_file;
    std::ostream* trace_out = nullptr;
    if (options.trace == "-") {
        trace_out = &std::cout;
    } else if (!options.trace.empty()) {
        // Opening empties an existing file. The script is parsed before this, so a mistake in it
        // leaves the previous output in place.
        trace_file.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!trace_file) return usage_error("cannot write trace file " + options.trace);
        trace_out = &trace_file;
    }
    std::ofstream dump_file;
    std::ostream* dump_out = nullptr;
    if (options.dump == "-") {
        dump_out = &std::cout;
    } else if (!options.dump.empty()) {
        dump_file.open(options.dump, std::ios::binary | std::ios::trunc);
        if (!dump_file) return usage_error("cannot write dump file " + options.dump);
        dump_out = &dump_file;
    }

    // The registry outlives the engine: scene loads made during the run read it.
    BehaviourRegistry registry;
    game::register_behaviours(registry);
    Engine engine;
    TraceWriter trace(engine);
    // The output may be null, but the writer is attached all the same: Driver depends on it for
    // the until commands and for noticing a failed scene.
    trace.set_output(trace_out);
    engine.set_trace(&trace);
    HeadlessDevice device;
    device.network_ = options.network;
    engine.set_device(&device);
    // Seeded before the game is set up and its first scene loads, so random draws made there
    // repeat with the same seed too.
    engine.random().reseed(options.seed);
    if (!options.prefs.empty()) engine.set_prefs(std::make_unique<Prefs>(options.prefs, &engine.log()));
    std::string start, error;
    if (!data::prepare_game(engine, registry, options,
                            {.assets = find_assets_dir(options, argv0),
                             .built_assets = find_built_assets_dir(options, argv0)},
                            start, error))
        return usage_error(error);
    if (hooks().setup_ads) hooks().setup_ads(engine, options.ads);

    Driver driver(engine, trace, device, fps);
    RunResult result;
    // A start scene that fails to load skips the script but still takes a snapshot, so a requested
    // dump shows the state at the failure.
    if (!engine.load_scene_now(start)) {
        result.code = kExitSceneFailed;
        result.message = "scene \"" + start + "\" failed to load: " + engine.scene_error();
        driver.add_snapshot("end");
    } else {
        result = driver.run(script, after);
    }

    // Trace and dump may both go to standard output; the trace is flushed first and the dump
    // follows it. Invalid UTF-8 in a snapshot is replaced, where the default would throw.
    if (trace_out) trace_out->flush();
    if (dump_out) {
        *dump_out << driver.snapshots().dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        dump_out->flush();
    }
    // Goes to the error stream, which keeps a trace or dump on standard output free of messages.
    if (!result.message.empty()) std::cerr << "kiln: " << result.message << "\n";
    return result.code;
}

}  // namespace kiln::headless
