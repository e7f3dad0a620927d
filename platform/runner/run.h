// One run of the game, set up the same way by every backend (headless, the
// window, the page): the registry, the ad session and the engine in the order
// they must outlive each other, then the random source, the store and the
// game's preparation, then what the backend brings (its clock, its input and
// device, its sound), the ad network, and the first scene.
//
//     runner::Run run(game);
//     if (!run.prepare(options, {.assets = ..., .store = ...}, error)) ...
//     run.connect({.clock = &clock, .input = &input, .device = &device, .audio = &audio}, options);
//     if (!run.load_start(error)) ...
//     if (options.watch && !run.start_watch(options, headless, error)) ...   (kiln --watch)
//
// A backend keeps to itself only what is its own: opening its screen and its
// sound, its frame loop, and how it tells the person at it that it failed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "platform/ads/ad_session.h"
#include "platform/data/game_setup.h"
#include "platform/data/options.h"
#include "platform/game_description.h"
#include "platform/play/outputs.h"
#include "platform/play/player.h"
#include "platform/watch/live_reload.h"

namespace kiln::runner {

// Where the game's files are and where its store is.
struct Setup {
    std::string assets;        // source assets: scenes, sounds, fonts
    std::string built_assets;  // built assets: sprite images and their manifest
    bool require_sprites = false;  // see data::GameSetup
    std::string store;         // the store's file; empty: an empty store in memory
    PrefsCopy* store_copy = nullptr;  // where the store's text is kept besides (the page's localStorage)
};

// What the backend brings to the engine; each may be left null.
struct Backend {
    RealClock* clock = nullptr;  // null: the run keeps to game time alone
    InputSource* input = nullptr;
    Device* device = nullptr;
    AudioOutput* audio = nullptr;
};

class Run {
public:
    explicit Run(const GameDescription& game);

    // Seeds the random source, opens the store and prepares the game (its
    // catalogue, manifests, settings and scene source). False with `error`
    // when the first scene is not in the catalogue.
    bool prepare(const Options& options, const Setup& setup, std::string& error);
    // Hands the engine the backend's parts and starts the test ad network.
    void connect(const Backend& backend, const Options& options);
    // Loads the first scene; false with `error` saying why it failed.
    bool load_start(std::string& error);
    // A designer's live reload (kiln --watch), once the first scene is
    // loaded: the scene on screen starts again when its file or a sprite is
    // saved. Headless runs also stop on Ctrl-C and print the reload lines.
    // False with `error` when the folders cannot be watched.
    bool start_watch(const Options& options, bool headless, std::string& error);

    const GameDescription& game;
    BehaviourRegistry registry;  // outlives the engine: scene loads made during the run read it
    ads::AdSession ads;          // the ad client outlives the engine
    Engine engine;
    std::string start;  // the first scene, once prepared
    std::unique_ptr<watch::LiveReload> live;  // kiln --watch, once started; goes before the engine

private:
    Setup setup_;
};

// The end of a scripted run: writes the trace and the dump, and says on the
// terminal what went wrong. Returns the run's exit code (play::kExit*).
int finish(play::RunOutputs& outputs, const play::Player& player, play::RunResult result);

// Says `message` after "kiln: " on the terminal and returns `code`.
int fail(int code, const std::string& message);

// --allocations: counts the run's allocations into `watch`, frame by frame,
// for `player`. Returns play::kExitOk, or fails when this binary counts none.
int watch_allocations(const Options& options, play::Player& player, std::optional<play::AllocationWatch>& watch);

}  // namespace kiln::runner
