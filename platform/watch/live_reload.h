// A designer's live reload (`kiln --watch`). When a scene file or an SVG
// sprite is saved, the changed sprites are rebuilt as the build does and the
// scene on screen is started again from its file, with the camera where it
// was and the game-wide choices the game keeps (GameDescription::
// keep_on_reload). A saved file of another scene of the catalogue loads that
// scene. A file that does not load (not JSON, an unknown behaviour or field,
// a sprite the catalogue lacks, an SVG the converter refuses) leaves the last
// good scene running and says why, until the next good save.
//
// Watched: <assets>/scenes and every collection under <assets>/sprites; with
// --scene-file, that file (the scene "test") in place of the scenes folder.
//
// Every reload writes one log line, "reloaded <files> in <N> ms", N being the
// time from the save to the end of the first frame of the new scene, or
// "reload failed: <what the loader says>". The work happens after each frame
// (an after-frame hook), where the run may also be kept to the wall clock.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "platform/data/scene_desc.h"
#include "platform/game_description.h"
#include "platform/play/player.h"
#include "platform/watch/file_watcher.h"

namespace kiln::watch {

struct WatchSettings {
    std::string assets;        // scenes/ and sprites/
    std::string built_assets;  // where the build puts the sprites' PNGs
    std::string scene_file;    // --scene-file: watched in place of the scenes folder
    // Keep game time to the wall clock (one game second a second), sleeping
    // between frames that run ahead of it.
    bool pace = true;
    // Headless: Ctrl-C (SIGINT) and SIGTERM end the run, which then writes
    // its trace and dump.
    bool stop_on_signals = false;
    // Where the run's own lines go (what is watched; headless also the
    // reload lines, which a window's log already prints); null: nowhere.
    std::ostream* say = nullptr;
    bool say_reloads = false;
    // How long the files must be quiet before a batch of changes is handled.
    double quiet = 0.1;
};

// What a window shows of the watch.
struct WatchStatus {
    std::string line;           // the last good reload: "reloaded Scene2.json in 143 ms"
    std::string error;          // the last failed reload's message, until the next good one
    std::uint64_t version = 0;  // goes up whenever `line` or `error` changes
};

class LiveReload {
public:
    // `registry` must outlive the watch; the engine has its catalogue and first scene.
    LiveReload(Engine& engine, const BehaviourRegistry& registry, const GameDescription& game, WatchSettings settings);
    ~LiveReload();
    LiveReload(const LiveReload&) = delete;
    LiveReload& operator=(const LiveReload&) = delete;

    // Starts watching and adds the after-frame hook. False with `error` when
    // a watched folder cannot be watched.
    bool start(std::string& error);

    const WatchStatus& status() const { return status_; }
    // Told of each rebuilt sprite (collection, name), so that a window drops its old picture.
    void on_sprite_rebuilt(std::function<void(const std::string&, const std::string&)> fn) {
        sprite_rebuilt_ = std::move(fn);
    }

    // Plays `script`, again from its start after every reload, then runs on
    // until the run ends (a quit, a closed window, a stop signal) or, when
    // `after` is given, that many seconds after the script's last playing.
    // A script step that fails is reported and the run waits for the next
    // save. Adds the snapshot "end" and returns the last playing's result.
    play::RunResult run(play::Player& player, play::ScriptedDevice& device, const play::Script& script,
                        std::optional<double> after);

private:
    struct Pending {  // a reload whose first frame is still to come
        bool waiting = false;
        std::string what;
        double saved_at = 0;  // wall clock seconds
        std::function<void()> restore;
    };

    void after_frame();
    void handle(const std::vector<std::string>& paths);
    bool rebuild_sprite(const std::string& svg, std::string& label);
    void reload(const std::string& scene, const std::string& what, double saved_at);
    void finish_reload();
    void fail(LogItem item, const std::string& message);
    void pace();
    std::string file_of(const std::string& scene) const;
    std::string label_of(const std::string& scene) const;
    bool is_scene_file(const std::string& path) const;

    Engine& engine_;
    const BehaviourRegistry& registry_;
    const GameDescription& game_;
    WatchSettings settings_;
    std::unique_ptr<FileWatcher> watcher_;
    ChangeBatch batch_;
    Engine::AfterFrameHandle hook_{};
    bool hooked_ = false;
    Engine::SceneSource inner_source_;
    // The checked scene a reload hands to the engine, through the scene source.
    std::string prepared_scene_;
    Engine::SceneFactory prepared_;
    Pending pending_;
    WatchStatus status_;
    std::function<void(const std::string&, const std::string&)> sprite_rebuilt_;
    std::function<void()> reloaded_;
    play::ScriptedDevice* device_ = nullptr;
    std::string scene_folder_, sprite_folder_;
    // The wall clock that game time keeps to.
    bool paced_ = false;
    double pace_wall_ = 0, pace_game_ = 0;
};

// The first sprite of `desc` (or frame of its sprite animators) that
// `catalog` lacks, as "<file>: objects[3] ("truck").sprite.name: no sprite ...";
// nothing when all are there or the catalogue is empty (no manifest was read).
std::optional<std::string> missing_sprite(const data::SceneDesc& desc, const SpriteCatalog& catalog,
                                          const std::string& file_name);

}  // namespace kiln::watch
