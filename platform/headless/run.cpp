#include "platform/headless/run.h"

#include <iostream>
#include <memory>
#include <optional>

#include "engine/prefs.h"
#include "platform/ads/ad_session.h"
#include "platform/data/game_setup.h"
#include "platform/play/allocations.h"
#include "platform/play/demo.h"
#include "platform/play/monkey.h"
#include "platform/play/outputs.h"
#include "platform/play/player.h"

namespace kiln::headless {

namespace {

int usage_error(const std::string& msg) {
    std::cerr << "kiln: " << msg << "\n";
    return play::kExitUsage;
}

}  // namespace

int run_headless(const Options& options, const char* argv0, const GameDescription& game) {
    play::Script script;
    std::string error;
    if (!play::load_script(options.script, script, error)) return usage_error(error);
    const std::string assets = find_assets_dir(options, argv0);
    play::Demo demo;
    if (options.demo && !demo.load(assets, game.levels, error)) return usage_error(error);
    double after = options.seconds.value_or(options.script.empty() ? 10.0 : 0.0);
    int fps = options.fps.value_or(60);
    play::RunOutputs outputs;
    if (!outputs.open(options, error)) return usage_error(error);

    // The registry outlives the engine: scene loads made during the run read it.
    BehaviourRegistry registry;
    if (game.register_behaviours) game.register_behaviours(registry);
    ads::AdSession ads;  // the ad client outlives the engine
    Engine engine;
    play::TraceWriter trace(engine);
    trace.set_output(outputs.trace());
    engine.set_trace(&trace);
    play::ScriptedDevice device;
    device.network_ = options.network;
    engine.set_device(&device);
    engine.random().reseed(options.seed);
    if (!options.prefs.empty()) engine.set_prefs(std::make_unique<Prefs>(options.prefs, &engine.log()));
    std::string start;
    if (!data::prepare_game(engine, registry, game, options,
                            {.assets = assets,
                             .built_assets = find_built_assets_dir(options, argv0)},
                            start, error))
        return usage_error(error);
    ads.start(engine, options.ads);

    play::Player player(engine, trace, device, fps, {.game = &game, .ads = ads.network()});
    std::optional<play::AllocationWatch> allocations;
    if (options.allocations) {
        if (!play::allocation_count())
            return usage_error("option --allocations: this binary does not count allocations (kiln_allocs does)");
        allocations.emplace(play::allocation_count());
        player.watch_allocations(&*allocations);
    }
    play::RunResult result;
    if (!engine.load_scene_now(start)) {
        result.code = play::kExitSceneFailed;
        result.message = "scene \"" + start + "\" failed to load: " + engine.scene_error();
        player.add_snapshot("end");
    } else if (options.monkey > 0) {
        if (!script.commands.empty()) result = player.run(script, 0);
        play::Monkey monkey(engine, player, trace, options.seed, start, game.loading_scene);
        play::MonkeySummary summary = monkey.run(options.monkey);
        std::cout << play::Monkey::describe(summary, options.seed) << "\n";
        if (!summary.failure.empty()) result.code = play::kExitMonkeyFailed;
        player.add_snapshot("end");
    } else if (options.demo) {
        // The lines go to the terminal, unless the trace or the dump does.
        bool quiet = options.trace == "-" || options.dump == "-";
        // The levels' scripts mark moments for their tests; the demo keeps them only for a dump.
        player.take_dumps(!options.dump.empty());
        result = demo.replay(engine, player, start, options.repeat, quiet ? &std::cerr : &std::cout).result;
        player.add_snapshot("end");
    } else {
        result = player.run(script, after);
    }

    if (allocations) {
        player.watch_allocations(nullptr);
        allocations->report(options.trace == "-" || options.dump == "-" ? std::cerr : std::cout);
        if (allocations->steady_allocations() && result.code == play::kExitOk) {
            result.code = play::kExitAllocated;
            result.message = "steady frames allocated " + std::to_string(allocations->steady_allocations()) + " times";
        }
    }

    std::string output_error;
    if (!outputs.finish(player.snapshots(), output_error)) {
        std::cerr << "kiln: " << output_error << "\n";
        if (result.code == play::kExitOk) result.code = play::kExitOutput;
    }
    if (!result.message.empty()) std::cerr << "kiln: " << result.message << "\n";
    return result.code;
}

}  // namespace kiln::headless
