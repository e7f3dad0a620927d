// The demo: the game plays itself from the start scene through every level to
// the last level's retry, as a child would play it. The levels are played by
// their own play scripts (assets/play/NAME.play); the shell between them is
// three small scripts of its own:
//   demo/start.play  from the logo through the privacy panel and the menu's
//                    play, into the loading screen
//   demo/next.play   a finished level's next button and the loading screen,
//                    its interstitial closed
//   demo/retry.play  the last level's retry and the loading screen
// After the retry the first level is played once more, and the demo ends.
//
// Played by keys (`--demo --keys`), each level's script is
// assets/play/keys/NAME.play instead, which plays it with the keyboard focus
// alone and ends with its own next button (the last level's with retry); the
// shell's part after it is then demo/keys-next.play, the loading screen's ad
// closed.
//
// A level whose scene file or play script is missing is left out and listed:
// the level before it is followed by the next level there is, loaded
// directly, since its own next button leads to the missing one. Without the
// last level there is no retry.
//
// Both backends run it on the script player: headless as fast as it goes, the
// window at the pace of game time. One line per level (and for the start and
// the retry) says how long it took in game time and in wall time.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/game_description.h"
#include "platform/play/player.h"
#include "platform/play/script.h"

namespace kiln::play {

// A demo that found a fault in the game (an engine error line), as a monkey run that finds one.
inline constexpr int kExitDemoFailed = 6;

struct DemoPart {
    std::string name;        // a level, or "start" and "retry"
    double game_seconds = 0;
    double wall_seconds = 0;
};

struct DemoReport {
    std::vector<DemoPart> parts;              // in the order played
    std::vector<std::string> missing;         // levels left out, each with the reason
    double game_seconds = 0, wall_seconds = 0;
    std::map<std::string, int> error_lines;   // by log item
    RunResult result;                         // how the run ended
    bool stopped = false;                     // the person watching ended it early
};

// The memory the process holds in RAM (resident set), in megabytes; 0 where unknown.
double resident_megabytes();

class Demo {
public:
    // Reads the shell's scripts and the play script of every level of
    // `levels` (in play order) that has both a scene file and a play script.
    // False with `error` when a shell script is bad, the first level is
    // missing (the menu's play leads there), or a level's script is bad.
    // With `keys`, the levels' key scripts (see above).
    bool load(const std::string& assets_dir, const std::vector<GameLevel>& levels, std::string& error,
              bool keys = false);

    // A flag the backend sets when the person watching ends the demo (closes
    // the window): the demo then ends early without a failure.
    void stop_when(const bool* flag) { stop_flag_ = flag; }

    // Levels left out, each as "NAME (no scene file)" or "NAME (no play script)".
    const std::vector<std::string>& missing() const { return missing_; }

    // Plays the chain once on `player`, whose engine has the start scene
    // loaded, from a first start (an empty store). Writes one line per part
    // to `out` when given. The report's result is not ok when a script step
    // failed, the game quit, or an engine error line was logged.
    DemoReport run(Engine& engine, Player& player, std::ostream* out) const;

    // The closing line: levels played and missing, totals, error lines.
    static std::string describe(const DemoReport& r);

    // Plays the chain `replays` times in one engine, each from a first start:
    // after the first, the store is emptied and the start scene loaded again,
    // as when a child goes home (what outlives scenes stays). With more than
    // one, writes one line per replay with the memory in use, and a last line
    // with its growth. Stops at the first replay that fails.
    DemoReport replay(Engine& engine, Player& player, const std::string& start, long long replays,
                      std::ostream* out) const;

private:
    struct Level {
        std::string name;
        Script script;
        bool follows = true;  // the level before it leads here (none is missing between)
    };
    Script start_, next_, retry_;
    std::vector<Level> levels_;
    std::vector<std::string> missing_;
    bool retry_there_ = false;  // the last level is there, with its retry
    const bool* stop_flag_ = nullptr;
};

}  // namespace kiln::play
