/*
 * Plays a whole game from a chain of scripts and measures it. load reads the shell scripts and
 * those of the levels it finds, noting where a gap breaks the chain; run then plays start, levels
 * and retry on one player, while a log sink watches for engine errors. In run, one flag says
 * whether to go on and one result holds the first failure, and the steps are skipped once the flag
 * drops. replay repeats run in the same engine with an emptied store to show memory growth.
 */
#include "platform/play/demo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "engine/prefs.h"

#include "platform/play/outputs.h"

namespace kiln::play {

namespace {

using Clock = std::chrono::steady_clock;

// How long the demo waits for a level to start after its loading screen.
constexpr double kLevelStartSeconds = 30;

// The file is checked first so that a missing one gets a message naming the demo; a file that is
// there but bad gets load_script's own error.
bool read_part(const std::string& path, Script& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": the demo needs this script";
        return false;
    }
    return load_script(path, out, error);
}

std::string line_for(const DemoPart& p) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "demo: %-16s game %7.2f s   wall %8.3f s", p.name.c_str(), p.game_seconds,
                  p.wall_seconds);
    return buf;
}

}  // namespace

// The first two numbers of statm are the total and resident sizes in pages, so 5120 resident pages
// of 4096 bytes give 20 MB. Where the file can't be read, the result is 0.
double resident_megabytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool Demo::load(const std::string& assets_dir, const std::vector<GameLevel>& levels, std::string& error, bool keys) {
    const std::string play_dir = assets_dir + "/play/";
    if (!read_part(play_dir + "demo/start.play", start_, error)) return false;
    if (keys) {
        // A key script presses its level's next (or retry) button itself.
        if (!read_part(play_dir + "demo/keys-next.play", next_, error)) return false;
        // With keys, one shell script serves both ways out of a level, as the button press is
        // already in the level's script.
        retry_ = next_;
    } else if (!read_part(play_dir + "demo/next.play", next_, error) || !read_part(play_dir + "demo/retry.play", retry_, error)) {
        return false;
    }
    levels_.clear();
    missing_.clear();
    // Says whether the entry about to be read comes straight after a level that is present. With
    // A, B, C listed and B missing, A gets true and C gets false; after C it is true again.
    bool follows = true;
    for (const GameLevel& entry : levels) {
        const std::string& name = entry.scene;
        // Key scripts are found by file name alone: a play script "play/a.play" becomes
        // "play/keys/a.play" under the assets.
        const std::string script =
            keys ? play_dir + "keys/" + std::filesystem::path(entry.play_script).filename().string()
                 : assets_dir + "/" + entry.play_script;
        std::error_code ec;
        const char* lacks = nullptr;
        if (!std::filesystem::is_regular_file(assets_dir + "/scenes/" + name + ".json", ec)) lacks = "no scene file";
        else if (!std::filesystem::is_regular_file(script, ec)) lacks = "no play script";
        if (lacks) {
            // Both lists are empty only at the first entry, since each later one follows a level
            // that was either loaded or noted as missing. Further gaps are noted and passed over.
            if (levels_.empty() && missing_.empty()) {
                error = "the demo cannot start: the first level, " + name + ", has " + lacks;
                return false;
            }
            missing_.push_back(name + " (" + lacks + ")");
            follows = false;
            continue;
        }
        Level level{name, {}, follows};
        // A script that exists but can't be loaded fails the whole demo, unlike one that is
        // missing.
        if (!load_script(script, level.script, error)) return false;
        levels_.push_back(std::move(level));
        follows = true;
    }
    if (levels_.empty()) {
        error = "the demo has no levels to play";
        return false;
    }
    // True when the last level loaded is also the last one listed. If that one is missing, the
    // level now at the end has no retry to press.
    retry_there_ = levels_.back().name == levels.back().scene;
    return true;
}

DemoReport Demo::run(Engine& engine, Player& player, std::ostream* out) const {
    DemoReport report;
    report.missing = missing_;
    std::string first_fault;
    // Error lines are counted by item whatever their kind, but only those that count as game
    // faults fail the demo, and the first one's text is kept for the message.
    int sink = engine.log().add_sink([&](const LogLine& l) {
        if (l.level != LogLevel::Error) return;
        ++report.error_lines[log_item_name(l.item)];
        if (is_game_fault(l.item) && first_fault.empty()) first_fault = l.msg;
    });

    const Clock::time_point wall_start = Clock::now();
    const double game_start = engine.time();
    RunResult& result = report.result;
    bool going = true;

    // A part's line is written when the next part starts (or the demo ends).
    double part_game = engine.time();
    Clock::time_point part_wall = Clock::now();
    // Closes the current part and starts the next at the same moment, so the parts leave no gap
    // and their game times add up to the demo's total.
    auto finish_part = [&](std::string name) {
        DemoPart p{std::move(name), engine.time() - part_game,
                   std::chrono::duration<double>(Clock::now() - part_wall).count()};
        if (out) *out << line_for(p) << std::endl;
        report.parts.push_back(std::move(p));
        part_game = engine.time();
        part_wall = Clock::now();
    };
    // Decides after a step whether the demo goes on. A stop by the person watching is looked at
    // first and is not turned into a failure. A logged game fault ends the demo even when the step
    // itself succeeded. A code set earlier is kept, so calling this again can't replace the first
    // failure.
    auto check = [&](bool go) {
        if (!go && stop_flag_ && *stop_flag_) {
            report.stopped = true;
        } else if (!first_fault.empty() && result.code == kExitOk) {
            result.code = kExitDemoFailed;
            result.message = "demo: engine error: " + first_fault;
        } else if (!go && result.code == kExitOk) {
            result.code = kExitDemoFailed;
            result.message = player.ended() ? "demo: the game quit before the end of the chain"
                                            : "demo: the run stopped";
        }
        going = go && result.code == kExitOk;
        return going;
    };
    auto play = [&](const Script& s) { return going && check(player.play(s, result)); };
    // Waits for `name` to start, unless it already has.
    auto reach = [&](const std::string& name) {
        // Waiting for a scene that is already running is skipped, as the script before may have
        // carried the game into it.
        if (!going || engine.scene().name == name) return going;
        Command c;
        c.op = Op::UntilScene;
        c.text = name;
        c.seconds = kLevelStartSeconds;
        return check(player.play(c, "demo", result));
    };

    // Each part runs until the next one starts: a level's includes its next
    // button and the loading screen after it.
    play(start_);
    std::string part = "start";
    for (std::size_t i = 0; i < levels_.size() && going; ++i) {
        const Level& level = levels_[i];
        // The gap case: pressing next in the level before would lead to the missing one, so the
        // chain is picked up by loading this scene by name.
        if (!level.follows && engine.scene().name != level.name) {
            // The level before leads to a missing one: this one is loaded directly.
            if (!engine.load_scene_now(level.name)) {
                result.code = kExitSceneFailed;
                result.message = "demo: " + level.name + " failed to load: " + engine.scene_error();
                going = false;
                break;
            }
        }
        if (!reach(level.name)) break;
        // The part before is closed only now, once the new level is reached, so its time covers
        // its next button and the loading. If the level isn't reached, the loop ends and the old
        // part is closed after it.
        finish_part(part);
        part = level.name;
        play(level.script);
        // With A, B, C listed and B missing, A does not lead on, so next.play is not played after
        // it and C is loaded directly. After the final level the retry decides instead.
        bool leads_on = i + 1 < levels_.size() ? levels_[i + 1].follows : retry_there_;
        if (leads_on) play(i + 1 < levels_.size() ? next_ : retry_);
    }
    // The retry leads back to the first level, which is waited for and played once more under a
    // name of its own.
    if (going && retry_there_ && reach(levels_.front().name)) {
        finish_part(part);
        part = "retry " + levels_.front().name;
        play(levels_.front().script);
    }
    // Closes whichever part was running, so a demo that failed or was stopped midway still lists
    // the part it ended in.
    finish_part(part);
    check(going);

    report.game_seconds = engine.time() - game_start;
    report.wall_seconds = std::chrono::duration<double>(Clock::now() - wall_start).count();
    // The sink refers to the report and fault text of this call, so it must be gone before they
    // are. Failures above leave the loop by break and not by return for this reason.
    engine.log().remove_sink(sink);
    if (out) *out << describe(report) << std::endl;
    return report;
}

// The first replay uses the scene the caller has loaded and writes its part lines; later ones are
// run without an output and get just their summary line. With replays below 1 nothing is played
// and an empty report is returned.
DemoReport Demo::replay(Engine& engine, Player& player, const std::string& start, long long replays,
                        std::ostream* out) const {
    DemoReport report;
    double first = 0, highest = 0;
    char buf[200];
    for (long long r = 1; r <= replays; ++r) {
        if (r > 1) {
            // The store is replaced before the scene loads, so that the start scene begins with an
            // empty one as in a first start.
            engine.set_prefs(std::make_unique<Prefs>());
            if (!engine.load_scene_now(start)) {
                // Only the result is replaced here; the parts and times returned are still those
                // of the replay before.
                report.result = {kExitSceneFailed, "demo: scene \"" + start + "\" failed to load: " + engine.scene_error()};
                break;
            }
        }
        report = run(engine, player, r == 1 ? out : nullptr);
        if (replays == 1) break;
        double mb = resident_megabytes();
        // The baseline is taken after a full first replay, so memory that one playthrough fills
        // and keeps is not shown as growth. With 80.0 MB then and 84.5 MB now, the line says +4.5
        // MB.
        if (r == 1) first = mb;
        highest = std::max(highest, mb);
        std::snprintf(buf, sizeof buf, "demo: replay %lld of %lld: %.2f s of game time in %.2f s; resident %.1f MB (%+.1f MB since the first)",
                      r, replays, report.game_seconds, report.wall_seconds, mb, mb - first);
        if (out) *out << buf << (report.result.code == kExitOk ? "" : "; FAILED: " + report.result.message) << std::endl;
        // Leaving here also skips the closing memory line, which is written only after the last
        // replay has succeeded.
        if (report.result.code != kExitOk) break;
        if (r == replays && out) {
            std::snprintf(buf, sizeof buf, "demo: memory after %lld replays: %.1f MB after the first, %.1f MB after the last, growth %+.1f MB, highest %.1f MB",
                          replays, first, mb, mb - first, highest);
            *out << buf << std::endl;
        }
    }
    return report;
}

std::string Demo::describe(const DemoReport& r) {
    std::ostringstream s;
    int levels = 0;
    // Parts named start, A, B and "retry A" count as 2 levels. A level in which the demo ended
    // early is counted too, since its part is in the list.
    for (const DemoPart& p : r.parts)
        if (p.name != "start" && p.name.rfind("retry", 0) != 0) ++levels;
    char totals[96];
    std::snprintf(totals, sizeof totals, "%.2f s of game time in %.3f s", r.game_seconds, r.wall_seconds);
    s << "demo: " << levels << " levels played, " << totals << "; missing:";
    if (r.missing.empty()) s << " none";
    for (std::size_t i = 0; i < r.missing.size(); ++i) s << (i ? ", " : " ") << r.missing[i];
    s << "; error lines:";
    if (r.error_lines.empty()) s << " none";
    for (const auto& [item, n] : r.error_lines) s << " " << item << " " << n;
    // A stop is reported ahead of a failure, so a demo ended by the person watching does not print
    // FAILED.
    if (r.stopped) s << "\ndemo: stopped before the end of the chain";
    else if (r.result.code != kExitOk) s << "\ndemo: FAILED: " << r.result.message;
    return s.str();
}

}  // namespace kiln::play
