/*
 * Runs a game without a window: reads the script and demo, opens the outputs, prepares the engine,
 * then plays in one of four ways and reports. Monkey comes before demo, demo before watch, and a
 * plain script is what remains. Faults in the setup return at once through runner::fail, whereas a
 * start scene that fails to load still gets an end snapshot and passes through the common ending.
 * The result of the chosen way is carried to that ending, where the allocation watch may still
 * change it.
 */
#include "platform/headless/run.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "platform/play/allocations.h"
#include "platform/play/demo.h"
#include "platform/play/monkey.h"
#include "platform/play/outputs.h"
#include "platform/play/player.h"
#include "platform/runner/run.h"

namespace kiln::headless {

int run_headless(const Options& options, const char* argv0, const GameDescription& game) {
    play::Script script;
    std::string error;
    if (!play::load_script(options.script, script, error)) return runner::fail(play::kExitUsage, error);
    const std::string assets = find_assets_dir(options, argv0);
    play::Demo demo;
    // The demo's scripts are read before an engine exists, so a missing first level or a bad
    // script ends the run before anything is played.
    if (options.demo && !demo.load(assets, game.levels, error, options.keys)) return runner::fail(play::kExitUsage, error);
    // This reaches the plain script run alone. With no script and no seconds given it is 10; with
    // a script it is 0; seconds of 3 make it 3 in both cases.
    double after = options.seconds.value_or(options.script.empty() ? 10.0 : 0.0);
    int fps = options.fps.value_or(60);
    play::RunOutputs outputs;
    if (!outputs.open(options, error)) return runner::fail(play::kExitUsage, error);

    runner::Run run(game);
    Engine& engine = run.engine;
    play::TraceWriter trace(engine);
    trace.set_output(outputs.trace());
    engine.set_trace(&trace);
    play::ScriptedDevice device;
    device.network_ = options.network;
    if (!run.prepare(options, {.assets = assets, .built_assets = find_built_assets_dir(options, argv0), .store = options.prefs},
                     error))
        return runner::fail(play::kExitUsage, error);
    // No clock (game time alone), no input source (the script player's) and no sound.
    run.connect({.device = &device}, options);
    if (options.rules && game.watch_play_rules) game.watch_play_rules(engine);

    play::Player player(engine, trace, device, fps, {.game = &game, .ads = run.ads.network()});
    std::optional<play::AllocationWatch> allocations;
    // This has to come before load_start, so that the allocations of the start scene's load are
    // counted for that scene. A code other than ok ends the run here.
    if (int code = runner::watch_allocations(options, player, allocations); code != play::kExitOk) return code;
    player.time_frames(options.frame_time);
    play::RunResult result;
    if (!run.load_start(error)) {
        result = {play::kExitSceneFailed, error};
        player.add_snapshot("end");
    } else if (options.monkey > 0) {
        // A script given together with the monkey is played first, with 0 in place of the extra
        // seconds, and the monkey goes on from where it left the game.
        if (!script.commands.empty()) result = player.run(script, 0);
        play::Monkey monkey(engine, player, trace, options.seed, run.start, game.loading_scene);
        play::MonkeySummary summary = monkey.run(options.monkey);
        std::cout << play::Monkey::describe(summary, options.seed) << "\n";
        if (!summary.failure.empty()) result.code = play::kExitMonkeyFailed;
        player.add_snapshot("end");
    } else if (options.demo) {
        // The lines go to the terminal, unless the trace or the dump does.
        bool quiet = options.trace == "-" || options.dump == "-";
        // The levels' scripts mark moments for their tests; the demo keeps them only for a dump.
        player.take_dumps(!options.dump.empty());
        // Despite its name, quiet moves the lines to stderr and does not drop them: a trace or
        // dump sent to "-" has stdout, and demo lines would mix into it.
        result = demo.replay(engine, player, run.start, options.repeat, quiet ? &std::cerr : &std::cout).result;
        player.add_snapshot("end");
    } else if (options.watch) {
        // A designer's loop: reloads as files are saved, on the wall clock, until stopped.
        if (!run.start_watch(options, true, error)) return runner::fail(play::kExitUsage, error);
        // The seconds are passed on as the option itself, not as the 10 or 0 worked out above, so
        // the loop can tell that none were given.
        result = run.live->run(player, device, script, options.seconds);
    } else {
        // A script's `dump` lines cost a snapshot of every object; only a dump keeps them.
        player.take_dumps(!options.dump.empty());
        result = player.run(script, after);
    }

    if (options.frame_time) {
        // As an example, 600 frames in 0.03 s print 30000.0 us in all and 50.000 us a frame. With
        // no timed frames the average prints as 0 instead of dividing by zero.
        char line[128];
        std::snprintf(line, sizeof line, "frame time: %lld frames, %.1f us in all, %.3f us a frame",
                      player.frames_timed(), player.frame_seconds() * 1e6,
                      player.frames_timed() ? player.frame_seconds() * 1e6 / static_cast<double>(player.frames_timed()) : 0.0);
        (options.trace == "-" || options.dump == "-" ? std::cerr : std::cout) << line << "\n";
    }
    if (allocations) {
        // The player lets go of the watch before the figures are closed. finish takes the code and
        // message by reference and may turn an ok run into a failed one, so it must run before
        // runner::finish uses the result.
        player.watch_allocations(nullptr);
        allocations->finish(options.trace == "-" || options.dump == "-" ? std::cerr : std::cout, result.code,
                            result.message);
    }
    return runner::finish(outputs, player, result);
}

}  // namespace kiln::headless
