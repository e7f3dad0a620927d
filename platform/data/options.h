// The command line shared by the headless driver and the window.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiln {

// The longest game time anything may last: a wait, an until, a finger's move,
// a tween's time or delay, and the run's --seconds. The whole chain of levels
// plays in a few minutes.
inline constexpr double kMaxSeconds = 3600;

struct Options {
    bool headless = false;
    std::string scene;  // empty: the game's start scene
    std::string script;                 // input script file; "-" is standard input
    std::optional<double> seconds;      // game seconds after the script (default 0 with a script, 10 without)
    std::optional<int> fps;             // fixed frames per game second; headless default 60
    unsigned long long seed = 1;
    std::string prefs;                  // store file; empty: in memory (headless) or the user's store (window)
    bool network = true;
    std::string ads = "fill";           // fill | fail | none
    std::string trace;                  // trace file (JSON lines)
    std::string dump;                   // snapshots file; "-" is standard output
    std::vector<std::pair<double, std::string>> screenshots;  // window: game time, PNG file
    std::optional<long long> frames;    // window: quit after this many frames
    std::string assets;                 // source assets folder (scenes, sounds, fonts)
    std::string built_assets;           // built assets folder (PNGs, sprite manifest)
    std::string scene_file;             // tests: run this scene file as the catalogue scene "test"
    bool demo = false;                  // the game plays itself through every level
    bool keys = false;                  // demo: the levels played by keys alone (assets/play/keys/)
    bool rules = false;                 // headless: the game's play rules are checked every frame
    long long repeat = 1;               // headless demo: replays in one process
    long long monkey = 0;               // headless: play this many random events instead of a script
    bool frame_time = false;            // headless: report the engine's time per frame
    bool allocations = false;           // headless: count heap allocations in each scene's steady frames
    bool watch = false;                 // reload the scene on screen when its file or a sprite is saved
    bool help = false;                  // print the usage and stop
};

// The usage text that --help prints.
const char* usage_text();

// Parses argv. On a bad command line returns false with `error` naming the option.
bool parse_options(int argc, char** argv, Options& out, std::string& error);

// Where the assets are: the option, else $KILN_ASSETS, else ../assets next to
// the binary, else the source tree the binary was built from.
std::string find_assets_dir(const Options& o, const char* argv0);
std::string find_built_assets_dir(const Options& o, const char* argv0);

}  // namespace kiln
