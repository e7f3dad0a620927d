/*
 * Takes a run from an empty registry to an exit code. The constructor registers the game's
 * behaviours, which prepare then hands to the game's preparation together with the engine; prepare
 * also fills in the start scene that load_start loads and keeps the folders that start_watch
 * passes on, so it has to come before both. The free functions serve scripted runs: they print
 * what went wrong to standard error and turn it into the code the process returns.
 */
#include "platform/runner/run.h"

#include <iostream>

#include "engine/prefs.h"

namespace kiln::runner {

Run::Run(const GameDescription& game) : game(game) {
    if (game.register_behaviours) game.register_behaviours(registry);
}

bool Run::prepare(const Options& options, const Setup& setup, std::string& error) {
    setup_ = setup;
    engine.random().reseed(options.seed);
    // With an empty path the engine keeps the preferences it already has, and store_copy is not
    // used.
    if (!setup.store.empty()) engine.set_prefs(std::make_unique<Prefs>(setup.store, &engine.log(), setup.store_copy));
    return data::prepare_game(engine, registry, game, options,
                              {.assets = setup.assets,
                               .built_assets = setup.built_assets,
                               .require_sprites = setup.require_sprites},
                              start, error);
}

void Run::connect(const Backend& backend, const Options& options) {
    if (backend.audio) engine.set_audio(backend.audio);
    if (backend.clock) engine.set_real_clock(backend.clock);
    if (backend.input) engine.set_input(backend.input);
    if (backend.device) engine.set_device(backend.device);
    ads.start(engine, options.ads);
}

bool Run::load_start(std::string& error) {
    if (engine.load_scene_now(start)) return true;
    error = "scene \"" + start + "\" failed to load: " + engine.scene_error();
    return false;
}

bool Run::start_watch(const Options& options, bool headless, std::string& error) {
    live = std::make_unique<watch::LiveReload>(engine, registry, game,
                                               watch::WatchSettings{.assets = setup_.assets,
                                                                    .built_assets = setup_.built_assets,
                                                                    .scene_file = options.scene_file,
                                                                    .stop_on_signals = headless,
                                                                    .say = &std::cerr,
                                                                    .say_reloads = headless});
    if (live->start(error)) return true;
    // A watcher that failed to start is dropped at once, so live is set after this call only if
    // watching began.
    live.reset();
    return false;
}

int finish(play::RunOutputs& outputs, const play::Player& player, play::RunResult result) {
    std::string output_error;
    if (!outputs.finish(player.snapshots(), output_error)) {
        std::cerr << "kiln: " << output_error << "\n";
        // A failed write replaces only a successful code: a run that had already failed keeps its
        // own code, and both messages are printed.
        if (result.code == play::kExitOk) result.code = play::kExitOutput;
    }
    if (!result.message.empty()) std::cerr << "kiln: " << result.message << "\n";
    return result.code;
}

int fail(int code, const std::string& message) {
    std::cerr << "kiln: " << message << "\n";
    return code;
}

int watch_allocations(const Options& options, play::Player& player, std::optional<play::AllocationWatch>& watch) {
    if (!options.allocations) return play::kExitOk;
    if (!play::allocation_count())
        return fail(play::kExitUsage, "option --allocations: this binary does not count allocations (kiln_allocs does)");
    watch.emplace(play::allocation_count());
    // The player gets a pointer into the caller's optional, so the caller must not reset or move
    // it while the player may still use it.
    player.watch_allocations(&*watch);
    return play::kExitOk;
}

}  // namespace kiln::runner
