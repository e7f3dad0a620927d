/*
 * Reloads the scene of a running engine when scene files or sprite SVGs are saved. start() sets up
 * a watcher, puts its own scene source before the engine's and hooks after_frame(), which gathers
 * changes into a batch and hands it to handle() once it is ready. handle() rebuilds sprites and
 * picks one scene, and reload() checks that scene's text before the engine is asked to load it,
 * passing the result through prepared_. The report and the game's restore step wait in pending_
 * until a frame of the new scene has run. run() plays a script again after each successful reload,
 * which interrupts the player through reloaded_.
 */
#include "platform/watch/live_reload.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <thread>

#include "platform/data/scene_checker.h"
#include "platform/data/scene_loader.h"
#include "platform/data/sprite_manifest.h"
#include "platform/data/text_file.h"
#include "platform/watch/sprite_build.h"

namespace kiln::watch {

namespace fs = std::filesystem;

namespace {

// A signal handler may do very little, so it only sets this flag; after_frame() reads it and asks
// the device to quit.
volatile std::sig_atomic_t g_stop_signal = 0;
extern "C" void on_stop_signal(int) { g_stop_signal = 1; }

// Used for batching and pacing, where a change of the system's time must not matter.
double steady_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// On the same scale as written_at(), so that a file's time can be subtracted from it.
double wall_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// When the file was last written, on the wall clock; nothing when it is gone.
std::optional<double> written_at(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
}

// The size test comes first because the subtraction would wrap round for a string shorter than
// `end`.
bool ends_with(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Makes paths comparable as text: "a/./b/../c/" becomes "a/c", and "/" stays as it is. It works on
// the text alone, so links are not resolved.
std::string normal(const std::string& path) {
    std::string p = fs::path(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// A bare "room.json" has no parent path; "." gives the watcher a folder it can open.
std::string folder_of(const std::string& path) {
    std::string f = fs::path(path).parent_path().string();
    return f.empty() ? "." : f;
}

}  // namespace

// The longest wait is never below the quiet time: quiet 0.1 gives 0.5, quiet 2 gives 2. batch_
// reads settings_, not the moved-from parameter, so settings_ must be declared before batch_.
LiveReload::LiveReload(Engine& engine, const BehaviourRegistry& registry, const GameDescription& game,
                       WatchSettings settings)
    : engine_(engine), registry_(registry), game_(game), settings_(std::move(settings)),
      batch_(settings_.quiet, std::max(settings_.quiet, 0.5)) {
    // Stored in normal form because is_scene_file() and rebuild_sprite() compare these as text.
    scene_folder_ = normal(settings_.assets + "/scenes");
    sprite_folder_ = normal(settings_.assets + "/sprites");
}

LiveReload::~LiveReload() {
    // Both callbacks hold `this`, so they must not outlive the object. When start() failed there
    // is nothing to undo.
    if (hooked_) {
        engine_.remove_after_frame(hook_);
        engine_.set_scene_source(inner_source_);
    }
}

bool LiveReload::start(std::string& error) {
    WatchTargets targets;
    targets.suffixes = {".json", ".svg"};
    if (settings_.scene_file.empty())
        targets.folders.push_back({scene_folder_, false});
    else
        targets.folders.push_back({normal(folder_of(settings_.scene_file)), false});
    std::error_code ec;
    // The sprite folder is optional, whereas a missing scene folder makes start() fail.
    if (fs::is_directory(sprite_folder_, ec)) targets.folders.push_back({sprite_folder_, true});
    // Stays empty when notifications work; otherwise it holds the reason, which ends up in the
    // error or in the line announcing polling.
    std::string note;
    watcher_ = make_notify_watcher(targets, note);
    if (!watcher_) {
        // No notifications (or none left): poll, unless a folder is not there at all.
        for (const WatchFolder& f : targets.folders)
            if (!fs::is_directory(f.path, ec)) {
                error = "option --watch: " + note;
                return false;
            }
        watcher_ = make_polling_watcher(targets);
    }

    // Reloads hand their checked scene to the engine through its own source,
    // so that the file is read once and the load cannot fail half way.
    inner_source_ = engine_.scene_source();
    // The prepared scene is given out once: the exchange empties prepared_, so a later ordinary
    // load of the same name goes to the inner source and reads as usual.
    engine_.set_scene_source([this](Engine& e, const SceneInfo& info, std::string& err) -> Engine::SceneFactory {
        if (prepared_ && info.name == prepared_scene_) return std::exchange(prepared_, nullptr);
        return inner_source_ ? inner_source_(e, info, err) : Engine::SceneFactory{};
    });
    hook_ = engine_.add_after_frame([this] { after_frame(); });
    hooked_ = true;

    if (settings_.say) {
        std::string what;
        for (const WatchFolder& f : targets.folders) what += (what.empty() ? "" : " and ") + f.path;
        // With a single scene file its whole folder is watched, but the message names just the
        // file.
        if (!settings_.scene_file.empty()) what = settings_.scene_file + (targets.folders.size() > 1 ? " and " + sprite_folder_ : "");
        *settings_.say << "kiln: watching " << what << " for changes (" << watcher_->kind()
                       << (note.empty() ? "" : "; " + note) << ")\n";
    }
    return true;
}

// --- After every frame ------------------------------------------------------------

void LiveReload::after_frame() {
    // device_ is set only while run() is active, so a signal has no effect here outside it.
    if (settings_.stop_on_signals && g_stop_signal && device_) device_->quit_ = true;
    // Comes before new changes are handled, since another reload would overwrite pending_ and lose
    // its report and restore step.
    if (pending_.waiting) finish_reload();
    std::vector<std::string> changed;
    watcher_->changes(changed);
    double now = steady_now();
    for (const std::string& p : changed) batch_.add(p, now);
    if (batch_.ready(now)) handle(batch_.take());
    // Pacing comes last, so the time spent on changes and reloads is taken off the wait.
    if (settings_.pace) pace();
}

void LiveReload::pace() {
    double now = steady_now(), t = engine_.time();
    // The two pace_ values are a pair of matching moments. With wall 100 at game time 2, game time
    // 2.5 is due at 100.5; reached at 100.4, the frame sleeps 0.1 seconds.
    double due = pace_wall_ + (t - pace_game_);
    // Frames that fall behind (a slow machine, a reload) run without waiting
    // until game time has caught up; only after a stall (a debugger, a
    // stopped process) does the clock start again from here.
    if (!paced_ || now - due > 5) {
        paced_ = true;
        pace_wall_ = now;
        pace_game_ = t;
    } else if (due > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    }
}

// The watcher reports every .json in a watched folder. With a single scene file set, its
// neighbours are turned down here by name and folder; otherwise the file must lie directly in the
// scene folder.
bool LiveReload::is_scene_file(const std::string& path) const {
    if (!ends_with(path, ".json")) return false;
    if (!settings_.scene_file.empty())
        return fs::path(path).filename() == fs::path(settings_.scene_file).filename() &&
               normal(folder_of(path)) == normal(folder_of(settings_.scene_file));
    return normal(folder_of(path)) == scene_folder_;
}

// "test" is the scene name that a single scene file runs under; without such a file, "test" is
// looked up in the scene folder like other names.
std::string LiveReload::file_of(const std::string& scene) const {
    if (!settings_.scene_file.empty() && scene == "test") return settings_.scene_file;
    return scene_folder_ + "/" + scene + ".json";
}

// As the loader names the file in its messages.
std::string LiveReload::label_of(const std::string& scene) const {
    if (!settings_.scene_file.empty() && scene == "test") return settings_.scene_file;
    return scene + ".json";
}

// Turns one batch into at most one reload. Sprites are rebuilt as they are met, scene names are
// collected, and the target is chosen after the loop.
void LiveReload::handle(const std::vector<std::string>& paths) {
    std::vector<std::string> scenes;  // catalogue names of the changed scene files
    std::vector<std::string> rebuilt;
    bool sprites_changed = false, lost = false;
    double saved_at = 0;
    for (const std::string& p : paths) {
        // An empty path means that events were lost. Which files changed is unknown, so the scene
        // on screen is reloaded if no scene is known to have changed.
        if (p.empty()) {
            lost = true;
            continue;
        }
        // Keeps the newest write time in the batch, so the reported delay runs from the last save.
        // Deleted files add nothing.
        if (auto t = written_at(p)) saved_at = std::max(saved_at, *t);
        if (ends_with(p, ".svg")) {
            std::string label;
            // A failed sprite ends the whole batch; fail() has already told why, and the running
            // scene stays.
            if (!rebuild_sprite(p, label)) return;
            // The label stays empty for an SVG that is not directly in a collection's folder; that
            // alone causes no reload.
            if (!label.empty()) {
                rebuilt.push_back(label);
                sprites_changed = true;
            }
        } else if (is_scene_file(p)) {
            std::string name = settings_.scene_file.empty() ? fs::path(p).stem().string() : "test";
            // Only files named exactly as the catalogue spells a scene are scenes.
            const SceneInfo* info = engine_.scene_info(name);
            if (info && info->name == name && std::find(scenes.begin(), scenes.end(), name) == scenes.end())
                scenes.push_back(name);
        }
    }
    // No file of the batch could be timed, as when all are gone or only an empty path came, so the
    // delay is counted from now.
    if (saved_at == 0) saved_at = wall_now();

    // The scene on screen when its file changed (or only sprites did), else
    // the last scene whose file was saved.
    const std::string on_screen = engine_.scene().name;
    // With "yard" on screen, saving "room" and then "hall" reloads "hall"; if "yard" is among the
    // saved ones, or only sprites changed, it is "yard".
    std::string target;
    if (std::find(scenes.begin(), scenes.end(), on_screen) != scenes.end() ||
        (scenes.empty() && (sprites_changed || lost)))
        target = on_screen;
    else if (!scenes.empty())
        target = scenes.back();
    if (target.empty()) return;

    // Gives text such as "props/tree.svg, props/rock.svg and room.json".
    std::string what;
    for (const std::string& s : rebuilt) what += (what.empty() ? "" : ", ") + s;
    what += (what.empty() ? "" : " and ") + label_of(target);
    reload(target, what, saved_at);
}

// Rebuilds one SVG of <sprites>/<collection>/; false (after saying why) when it fails.
bool LiveReload::rebuild_sprite(const std::string& svg, std::string& label) {
    fs::path p(svg);
    // sprites/props/tree.svg passes; sprites/tree.svg and sprites/props/old/tree.svg do not, and
    // are passed over without an error.
    if (normal(p.parent_path().parent_path().string()) != sprite_folder_) return true;  // not a collection's
    std::string collection = p.parent_path().filename().string(), name = p.stem().string();
    std::string png = settings_.built_assets + "/sprites/" + collection + "/" + name + ".png";
    std::string error;
    SpriteInfo info;
    info.name = name;
    if (!data::read_svg_sprite(svg, info, error)) {
        fail(LogItem::Game, svg + ": " + error);
        return false;
    }
    if (!convert_svg(svg, png, error)) {
        fail(LogItem::Game, error);
        return false;
    }
    // The catalogue changes only after both the reading and the conversion have worked, and the
    // listener is called after that, so it finds the new entry.
    update_sprite(engine_.sprites(), collection, info);
    if (sprite_rebuilt_) sprite_rebuilt_(collection, name);
    label = collection + "/" + name + ".svg";
    return true;
}

// Reading, checking and the sprite test all come before the load, so a mistake in the file leaves
// the running scene untouched and only sets the status.
void LiveReload::reload(const std::string& scene, const std::string& what, double saved_at) {
    const SceneInfo* info = engine_.scene_info(scene);
    if (!info) return;
    const std::string name = info->name, label = label_of(name);
    std::string text, error;
    if (!data::read_text_file(file_of(name), text, error, data::kMaxSceneBytes)) {
        fail(LogItem::BadSceneFile, error);
        return;
    }
    const bool own_file = !settings_.scene_file.empty() && name == "test";
    std::shared_ptr<const data::SceneDesc> desc =
        data::check_scene_text(text, label, registry_, error, own_file ? std::string_view{} : std::string_view(name));
    if (!desc) {
        fail(LogItem::BadSceneFile, error);
        return;
    }
    // Uses the catalogue that rebuild_sprite() has just updated, so a changed sprite and the scene
    // naming it can be saved together.
    if (auto missing = missing_sprite(*desc, engine_.sprites(), label)) {
        fail(LogItem::BadSceneFile, *missing);
        return;
    }

    // The camera's position and the game's own state must be taken before the load replaces the
    // scene they come from.
    std::optional<Vec3> camera;
    if (SceneObject* c = engine_.find(kCameraName)) camera = c->local_position();
    std::function<void()> restore = game_.keep_on_reload ? game_.keep_on_reload() : nullptr;
    // Set together with prepared_: the source installed by start() hands out the factory only when
    // this name matches.
    prepared_scene_ = name;
    prepared_ = data::scene_factory(std::move(desc));
    bool loaded = engine_.load_scene_now(name);
    // Drops a factory the load did not take, so that it cannot turn up in a later load of the same
    // name.
    prepared_ = nullptr;
    if (!loaded) {
        fail(LogItem::BadSceneFile, engine_.scene_error());
        return;
    }
    // The camera goes back at once, before the first frame, while the game's restore step waits
    // for finish_reload(). A scene without a camera is left alone.
    if (SceneObject* c = engine_.find(kCameraName); c && camera) c->set_local_position(*camera);
    pending_ = {true, what, saved_at, std::move(restore)};
    // An earlier error is over now. The version goes up here as well, so the status without the
    // error counts as a change of its own.
    if (!status_.error.empty()) {
        status_.error.clear();
        ++status_.version;
    }
    if (reloaded_) reloaded_();
}

// The first frame of the reloaded scene has run (and, in a window, been shown).
void LiveReload::finish_reload() {
    if (pending_.restore) pending_.restore();
    // A file's time can lie ahead of the clock, hence the floor at 0. Saved at 10.0 and finished
    // at 10.123 gives 123 ms.
    long long ms = std::llround(std::max(0.0, wall_now() - pending_.saved_at) * 1000);
    status_.line = "reloaded " + pending_.what + " in " + std::to_string(ms) + " ms";
    ++status_.version;
    // Clears `waiting`, so the next frame does not report again, and releases the restore
    // function.
    pending_ = {};
    engine_.log().info(status_.line);
    if (settings_.say && settings_.say_reloads) *settings_.say << "kiln: " << status_.line << "\n";
}

// The error stays in the status until a reload succeeds; the raised version marks the change.
void LiveReload::fail(LogItem item, const std::string& message) {
    status_.error = message;
    ++status_.version;
    engine_.log().error(item, "reload failed: " + message);
    if (settings_.say && settings_.say_reloads) *settings_.say << "kiln: reload failed: " << message << "\n";
}

// --- A script played again after every reload ---------------------------------------

play::RunResult LiveReload::run(play::Player& player, play::ScriptedDevice& device, const play::Script& script,
                                std::optional<double> after) {
    device_ = &device;
    // Holds a reference to `player`, so it is cleared before this function returns.
    reloaded_ = [&player] { player.interrupt(); };
    using Handler = void (*)(int);
    Handler old_int = SIG_DFL, old_term = SIG_DFL;
    if (settings_.stop_on_signals) {
        // Reset before the handlers go in, so that a signal from an earlier run does not stop this
        // one.
        g_stop_signal = 0;
        old_int = std::signal(SIGINT, on_stop_signal);
        old_term = std::signal(SIGTERM, on_stop_signal);
    }

    play::RunResult last;
    while (!player.ended()) {
        play::RunResult r;
        bool played = player.play(script, r);
        // A reload cut the script short: its partial result is dropped and the script starts from
        // the top in the new scene.
        if (player.interrupted()) {
            player.clear_interrupt();
            continue;
        }
        if (player.ended()) break;
        last = r;
        // A failed script does not end the run; the loop below keeps the game going so that the
        // next save can mend it.
        if (!played && settings_.say) *settings_.say << "kiln: " << r.message << " (waiting for the next save)\n";
        // Run on after the script, a second at a time, until the next reload.
        double left = after.value_or(0);
        play::Command wait;
        while (!player.ended() && !player.interrupted() && (!after || left > 0)) {
            // An `after` of 2.5 gives waits of 1, 1 and 0.5 seconds; without one, waits of a
            // second follow until a reload or the end.
            wait.seconds = after ? std::min(left, 1.0) : 1.0;
            left -= *wait.seconds;
            play::RunResult ignored;
            player.play(wait, "watch", ignored);
        }
        // Left without a reload, the time is up or the player has ended, so the run is over; after
        // a reload the script plays again.
        if (!player.interrupted()) break;
        player.clear_interrupt();
    }

    if (settings_.stop_on_signals) {
        // Puts back the handlers found at the start, so signals act as before once the run is
        // over.
        std::signal(SIGINT, old_int);
        std::signal(SIGTERM, old_term);
    }
    reloaded_ = nullptr;
    device_ = nullptr;
    player.add_snapshot("end");
    return last;
}

// --- Sprites a scene names ------------------------------------------------------------

std::optional<std::string> missing_sprite(const data::SceneDesc& desc, const SpriteCatalog& catalog,
                                          const std::string& file_name) {
    // With no sprites known at all, every name would look missing, so nothing is checked.
    if (catalog.empty()) return std::nullopt;
    // Each object's place in the file, as the loader's messages give it.
    std::vector<std::string> place(desc.objects.size());
    std::vector<int> children(desc.objects.size(), 0);
    int roots = 0;
    // Relies on parents standing before their children in the list, since a child's place is built
    // from its parent's finished text. The second child of the first root becomes
    // objects[0].children[1], with each quoted name in brackets after its part.
    for (std::size_t i = 0; i < desc.objects.size(); ++i) {
        const data::ObjectDesc& o = desc.objects[i];
        std::string quoted = " (" + data::quote_text(o.name) + ")";
        if (o.parent < 0)
            place[i] = "objects[" + std::to_string(roots++) + "]" + quoted;
        else
            place[i] = place[static_cast<std::size_t>(o.parent)] + ".children[" +
                       std::to_string(children[static_cast<std::size_t>(o.parent)]++) + "]" + quoted;
    }
    // Values stand at the same index as their fields. Null means that the field is absent, unset
    // or not text; the pointer leads into `desc` and lives as long as it does.
    auto text_of = [](const data::ComponentSpec& c, std::string_view key) -> const std::string* {
        for (std::size_t f = 0; f < c.def->fields.size() && f < c.values.size(); ++f)
            if (c.def->fields[f].key == key && c.values[f])
                if (auto* s = std::get_if<std::string>(&*c.values[f])) return s;
        return nullptr;
    };
    // Each object's components are gone through twice, because animator frames are looked up in
    // the sprite's collection and the animator may stand before the sprite.
    for (std::size_t i = 0; i < desc.objects.size(); ++i) {
        const std::string* collection = nullptr;
        for (const data::ComponentSpec& c : desc.objects[i].components) {
            if (c.def->key != "sprite") continue;
            collection = text_of(c, "collection");
            const std::string* name = text_of(c, "name");
            if (!collection || !name) continue;
            if (!catalog.collection(*collection))
                return file_name + ": " + place[i] + ".sprite.collection: no sprite collection " +
                       data::quote_text(*collection);
            if (catalog.id_of(*collection, *name) < 0)
                return file_name + ": " + place[i] + ".sprite.name: no sprite " + data::quote_text(*name) +
                       " in the collection " + data::quote_text(*collection);
        }
        // A sprite without a name skipped the tests above, so its collection may still be unknown
        // here.
        if (!collection || !catalog.collection(*collection)) continue;
        for (const data::ComponentSpec& c : desc.objects[i].components) {
            if (c.def->key != "animator") continue;
            for (std::size_t f = 0; f < c.def->fields.size() && f < c.values.size(); ++f) {
                if (c.def->fields[f].key != "clips" || !c.values[f]) continue;
                auto* clips = std::get_if<std::vector<SpriteClip>>(&*c.values[f]);
                if (!clips) continue;
                // Stops at the first missing frame; the third frame of the first clip is reported
                // as clips[0].frames[2].
                for (std::size_t k = 0; k < clips->size(); ++k)
                    for (std::size_t n = 0; n < (*clips)[k].frames.size(); ++n)
                        if (catalog.id_of(*collection, (*clips)[k].frames[n]) < 0)
                            return file_name + ": " + place[i] + ".animator.clips[" + std::to_string(k) +
                                   "].frames[" + std::to_string(n) + "]: no sprite " +
                                   data::quote_text((*clips)[k].frames[n]) + " in the collection " +
                                   data::quote_text(*collection);
            }
        }
    }
    return std::nullopt;
}

}  // namespace kiln::watch
