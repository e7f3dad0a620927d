// The command line: every option of the headless driver and the window, read
// strictly so that a typo is an error rather than a silently different run.
#include "platform/data/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/charconv.h"
#include "engine/prefs.h"
#include "platform/data/text_file.h"

namespace kiln {

namespace fs = std::filesystem;

// The literals join into one constant string that the caller must not free. Defaults and limits
// are typed in by hand here, so a change to Options or to a range in parse_options() needs the
// same change in this text.
const char* usage_text() {
    return "usage: kiln [--headless] [options]\n"
           "\n"
           "  --headless            run without a window, driven by a script\n"
           "  --scene NAME          start in this catalogue scene (default scene1)\n"
           "  --script FILE         input script, played headless or in the window; - reads standard input\n"
           "  --seconds T           game seconds to run after the script (default 0 with a script, 10 without)\n"
           "  --demo                the game plays itself: every level, from the logo to the last level's retry\n"
           "  --keys                with --demo: the levels played by keys alone, as with one switch\n"
           "  --repeat N            headless demo: play it N times in one process, reporting the memory in use\n"
           "  --monkey N            headless: play N random taps, drags, holds and keys (from --seed) and report\n"
           "  --allocations         in the kiln_allocs build, headless or a script or the demo in the window:\n"
           "                        report heap allocations in each scene's steady frames (after its first\n"
           "                        second; in the window drawing and showing included); exit 7 when one allocated\n"
           "  --frame-time          headless: report the frames played and the engine's wall time in them\n"
           "  --rules               headless: check the game's play rules every frame; a breach is an error line\n"
           "  --fps N               fixed steps per game second (headless and scripts: default 60;\n"
           "                        played in the window: one step per display frame)\n"
           "  --seed N              random seed (default 1)\n"
           "  --prefs FILE          the persistent store's file (headless default: an empty store in memory)\n"
           "  --network on|off      what network reachability reports (default on)\n"
           "  --ads fill|fail|none  the test ad network: loads fill, fail, or never complete (default fill)\n"
           "  --trace FILE          headless or scripted: write a trace, one JSON object per line\n"
           "  --dump FILE           headless or scripted: write all snapshots as one JSON array; - is standard output\n"
           "  --screenshot T FILE   window: write a PNG screenshot at game time T (repeatable)\n"
           "  --frames N            window: quit after N frames\n"
           "  --scene-file FILE     run this scene file (tests, designers) as the scene \"test\"\n"
           "  --watch               designers: reload the scene on screen when a scene file or a sprite is saved\n"
           "                        (with --scene-file: that file); with --script the script plays again after each\n"
           "                        reload; headless runs keep to the wall clock and run until stopped (Ctrl-C)\n"
           "  --assets DIR          the source assets folder\n"
           "  --built-assets DIR    the built assets folder (images, sprite manifest)\n"
           "  --help                print this text\n";
}

namespace {

// Gives true only when the whole text is one finite number; out means nothing after false.
bool parse_double(std::string_view s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = double_from_chars(s.data(), end, out);
    // Comparing p with end refuses trailing text: "1.5s" stops at the s. The finite test matters
    // to the callers' range checks, since a NaN is neither below 0 nor above the maximum and would
    // pass both.
    return ec == std::errc() && p == end && std::isfinite(out);
}

// The type of out sets the range: std::from_chars reports an error for a number that does not fit,
// instead of wrapping it. It also takes no leading space or plus sign, and no minus for an
// unsigned type, so "--seed -1" is refused.
template <class T>
bool parse_whole(std::string_view s, T& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

}  // namespace

// Reads the arguments once from left to right and stops at the first error, then checks the
// options against each other. A repeated option overwrites its earlier value, except --screenshot,
// which adds to a list. After false, out may be partly filled; --help does not end the reading, so
// a bad option after it still fails.
bool parse_options(int argc, char** argv, Options& out, std::string& error) {
    out = Options{};
    for (int i = 1; i < argc; ++i) {
        std::string_view opt = argv[i];
        // Every option but the flags takes one value (--screenshot takes two).
        auto value = [&](std::string_view& v) {
            // Takes the next argument as it stands, even with a leading dash, which lets "-"
            // through for standard input. Moving i on keeps the loop from reading the value as an
            // option. An empty argument counts as a value, so options that need text test for it
            // themselves.
            if (i + 1 >= argc) {
                error = "option " + std::string(opt) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // This and refused() always return false, so that a branch can set the message and leave
        // in one statement.
        auto bad = [&](std::string_view v, const std::string& expected) {
            error = "option " + std::string(opt) + ": expected " + expected + ", got \"" + std::string(v) + "\"";
            return false;
        };
        // For a value of the right form that cannot be used. The reason is printed straight after
        // the quoted value, so it must read on from there.
        auto refused = [&](std::string_view v, const std::string& why) {
            error = "option " + std::string(opt) + ": \"" + std::string(v) + "\" " + why;
            return false;
        };
        std::string_view v;
        if (opt == "--headless") {
            out.headless = true;
        } else if (opt == "--demo") {
            out.demo = true;
        } else if (opt == "--keys") {
            out.keys = true;
        } else if (opt == "--allocations") {
            out.allocations = true;
        } else if (opt == "--frame-time") {
            out.frame_time = true;
        } else if (opt == "--watch") {
            out.watch = true;
        } else if (opt == "--rules") {
            out.rules = true;
        } else if (opt == "--help" || opt == "-h") {
            out.help = true;
        } else if (opt == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a scene name");
            out.scene = v;
        } else if (opt == "--scene-file") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a file");
            if (auto why = data::not_a_file(std::string(v))) return refused(v, *why);
            out.scene_file = v;
        } else if (opt == "--script") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a file or -");
            // "-" stands for standard input, so there is no path to check.
            if (v != "-")
                if (auto why = data::not_a_file(std::string(v))) return refused(v, *why);
            out.script = v;
        } else if (opt == "--seconds") {
            double d = 0;
            if (!value(v)) return false;
            // The cast makes the message say 3600; std::to_string on the double would print
            // 3600.000000.
            if (!parse_double(v, d) || d < 0 || d > kMaxSeconds)
                return bad(v, "a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds)));
            // Being optional, this keeps "--seconds 0" apart from no --seconds at all.
            out.seconds = d;
        } else if (opt == "--monkey") {
            long long n = 0;
            if (!value(v)) return false;
            // At least 1, because 0 in Options means that no monkey run was asked for.
            if (!parse_whole(v, n) || n < 1 || n > 100000000) return bad(v, "a number of events from 1 to 100000000");
            out.monkey = n;
        } else if (opt == "--repeat") {
            long long n = 0;
            if (!value(v)) return false;
            if (!parse_whole(v, n) || n < 1 || n > 10000) return bad(v, "a number of replays from 1 to 10000");
            out.repeat = n;
        } else if (opt == "--fps") {
            int n = 0;
            if (!value(v)) return false;
            if (!parse_whole(v, n) || n < 1 || n > 1000) return bad(v, "a whole number from 1 to 1000");
            out.fps = n;
        } else if (opt == "--seed") {
            unsigned long long n = 0;
            if (!value(v)) return false;
            if (!parse_whole(v, n)) return bad(v, "a whole number, 0 or more");
            out.seed = n;
        } else if (opt == "--prefs") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a file");
            // The store replaces its file on every save: only a regular file
            // (or none yet) may stand there, never a device, pipe or folder.
            if (auto why = Prefs::unusable(std::string(v))) return refused(v, *why);
            out.prefs = v;
        } else if (opt == "--network") {
            if (!value(v)) return false;
            if (v == "on") out.network = true;
            else if (v == "off") out.network = false;
            else return bad(v, "on or off");
        } else if (opt == "--ads") {
            if (!value(v)) return false;
            // With the default "fill", this leaves one of these three words in out.ads after every
            // successful parse.
            if (v != "fill" && v != "fail" && v != "none") return bad(v, "fill, fail or none");
            out.ads = v;
        } else if (opt == "--trace") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a file");
            out.trace = v;
        } else if (opt == "--dump") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a file or -");
            out.dump = v;
        } else if (opt == "--screenshot") {
            double t = 0;
            if (!value(v)) return false;
            if (!parse_double(v, t) || t < 0 || t > kMaxSeconds)
                return bad(v, "a game time in seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds)));
            // The second value() call moves i on once more, so the time and the file are both
            // consumed, and a missing file is reported under --screenshot. The pairs keep their
            // command-line order and are not sorted by time.
            std::string_view file;
            if (!value(file)) return false;
            if (file.empty()) return bad(file, "a PNG file");
            out.screenshots.emplace_back(t, std::string(file));
        } else if (opt == "--frames") {
            long long n = 0;
            if (!value(v)) return false;
            if (!parse_whole(v, n) || n < 0) return bad(v, "a whole number, 0 or more");
            out.frames = n;
        } else if (opt == "--assets") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a folder");
            out.assets = v;
        } else if (opt == "--built-assets") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a folder");
            out.built_assets = v;
        } else {
            // A stray argument without dashes ends up here too, as no option takes its value from
            // a bare word.
            error = "unknown option \"" + std::string(opt) + "\" (kiln --help lists them)";
            return false;
        }
    }
    // The checks on combinations wait until the loop is done, so the order of the options makes no
    // difference. "--repeat 1" passes anywhere, being the same as the default.
    if (out.repeat > 1 && !(out.demo && out.headless)) {
        error = "option --repeat: only with --headless --demo";
        return false;
    }
    if (out.frame_time && !out.headless) {
        error = "option --frame-time: only with --headless";
        return false;
    }
    // Any one of the three is enough: a headless run, a script or the demo.
    if (out.allocations && !out.headless && out.script.empty() && !out.demo) {
        error = "option --allocations: only with --headless, or in the window with --script or --demo";
        return false;
    }
    if (out.watch && (out.demo || out.monkey)) {
        // With both given, only --demo is named.
        error = std::string("option --watch: cannot be used with ") + (out.demo ? "--demo" : "--monkey");
        return false;
    }
    if (out.keys && !out.demo) {
        error = "option --keys: only with --demo";
        return false;
    }
    // Only the first clash in this order is reported: "--demo --scene scene1 --monkey 5" complains
    // about --monkey. The seconds test asks whether a value was given, not what it is, so
    // "--seconds 0" clashes as well.
    if (out.demo) {
        // The demo plays its own chain from the start scene.
        const char* other = !out.script.empty() ? "--script" : out.monkey ? "--monkey" : !out.scene.empty() ? "--scene"
                          : !out.scene_file.empty() ? "--scene-file" : out.seconds ? "--seconds" : nullptr;
        if (other) {
            error = std::string("option --demo: cannot be used with ") + other;
            return false;
        }
    }
    return true;
}

namespace {

// On Linux /proc/self/exe links to the running binary, whatever the current directory. Where that
// cannot be read, argv0 is made absolute against the current directory instead, with a null argv0
// read as empty text. The error_code overloads report failure without throwing.
fs::path binary_dir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) self = fs::absolute(argv0 ? argv0 : "", ec);
    return self.parent_path();
}

// A path that cannot be examined counts as no folder rather than raising an exception.
bool is_dir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

// A folder from the option or the environment is returned unchecked, so a mistyped one shows up
// when its files are read instead of being quietly replaced by another folder.
std::string find_assets_dir(const Options& o, const char* argv0) {
    if (!o.assets.empty()) return o.assets;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("KILN_ASSETS"); env && *env) return env;
    fs::path next_to = binary_dir(argv0) / ".." / "assets";
    // Looking for scenes inside keeps some other folder named assets from being taken. The path is
    // tidied as text only: /opt/kiln/bin/../assets becomes /opt/kiln/assets.
    if (is_dir(next_to / "scenes")) return next_to.lexically_normal().string();
#ifdef KILN_SOURCE_DIR
    return (fs::path(KILN_SOURCE_DIR) / "assets").string();
#else
    // Returned although its scenes folder was not found, so the caller still has a path to work
    // with.
    return next_to.lexically_normal().string();
#endif
}

// The fallback is beside the binary, not one level up as for the source assets: /work/build/kiln
// gives /work/build/assets. Nothing here tests that it exists; prepare_game() looks for the sprite
// manifest in it.
std::string find_built_assets_dir(const Options& o, const char* argv0) {
    if (!o.built_assets.empty()) return o.built_assets;
    if (const char* env = std::getenv("KILN_BUILT_ASSETS"); env && *env) return env;
    return (binary_dir(argv0) / "assets").string();
}

}  // namespace kiln
