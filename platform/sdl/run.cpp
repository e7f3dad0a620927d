// `kiln` in a window: the run set up as every backend sets it up
// (platform/runner/), with the window's input, sound, clock and drawing. Game
// time follows real time, at the display's rate or at the fixed step of
// --fps. With --script the script player plays the script at its fixed step,
// the window shows the steps as real time reaches them, and the trace and dump
// are written as a headless run writes them.
#include <malloc.h>
#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/play/demo.h"
#include "platform/play/outputs.h"
#include "platform/play/player.h"
#include "platform/runner/frame_steps.h"
#include "platform/runner/run.h"
#include "platform/sdl/ads_overlay.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/watch_overlay.h"
#include "platform/sdl/window.h"

namespace kiln::sdl {

namespace {

using Clock = std::chrono::steady_clock;

class SdlClock : public RealClock {
public:
    double now() override { return std::chrono::duration<double>(Clock::now() - start_).count(); }

private:
    Clock::time_point start_ = Clock::now();
};

// Frame timings for KILN_WINDOW_STATS=1, printed when the window closes.
struct Stats {
    Clock::time_point start = Clock::now();
    double first_frame_ms = -1;
    long long frames = 0;
    double engine_s = 0, draw_s = 0, present_s = 0;

    static double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
    static bool wanted() {
        const char* s = std::getenv("KILN_WINDOW_STATS");
        return s && *s && std::string(s) != "0";
    }
    void print() const {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        double n = frames > 0 ? static_cast<double>(frames) : 1;
        std::fprintf(stderr,
                     "kiln window: first frame presented %.1f ms after start; %lld frames; per frame %.3f ms "
                     "(engine %.3f, draw %.3f, present %.3f); peak memory %.1f MB\n",
                     first_frame_ms, frames, (engine_s + draw_s + present_s) * 1000 / n, engine_s * 1000 / n,
                     draw_s * 1000 / n, present_s * 1000 / n, static_cast<double>(ru.ru_maxrss) / 1024.0);
    }
    // Where the memory is at the end of the run: what is mapped from files
    // (the code of the game and its libraries, the font), the heap (what is
    // kept to draw from and the decoded sounds are in it) and the anonymous
    // memory outside it (the libraries' and drivers' own: thread stacks,
    // buffers mapped directly).
    static void print_memory(const Renderer::Memory& drawn, std::size_t sounds) {
        auto status = [](const char* key) {
            std::ifstream in("/proc/self/status");
            std::string line;
            while (std::getline(in, line))
                if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
            return -1.0;
        };
        const double mb = 1024.0 * 1024.0;
        double heap = -1;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
        const struct mallinfo2 mi = mallinfo2();
        heap = static_cast<double>(mi.uordblks + mi.hblkhd) / mb;
#endif
        const double anon = status("RssAnon:");
        std::fprintf(stderr,
                     "kiln window memory: now %.1f MB; from files %.1f (code, libraries, font); heap %.1f: pictures "
                     "%.1f (%d), their on-screen copies %.1f, texts %.1f, decoded sounds %.1f, the rest %.1f; "
                     "anonymous outside the heap %.1f\n",
                     status("VmRSS:"), status("RssFile:") + status("RssShmem:"), heap,
                     static_cast<double>(drawn.pictures) / mb, drawn.picture_count, static_cast<double>(drawn.copies) / mb,
                     static_cast<double>(drawn.texts) / mb, static_cast<double>(sounds) / mb,
                     heap - static_cast<double>(drawn.pictures + drawn.copies + drawn.texts + sounds) / mb,
                     anon - heap);
    }
};

// Everything after the engine's frame: draw, the screenshots due, present,
// and the pace.
class Presenter {
public:
    Presenter(const Options& options, Window& window, Engine& engine, Stats& stats)
        : options_(options), window_(window), engine_(engine), stats_(stats), shots_(options.screenshots) {
        std::stable_sort(shots_.begin(), shots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const char* driver = SDL_GetCurrentVideoDriver();
        pace_screen_ = !(driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy"));
        pace_ = !window.vsync() && pace_screen_;
        // A script (the demo too) on a screen goes at the pace of game time,
        // whatever its step and the display's rate: a step behind real time is
        // not shown, so that several steps share a display frame, and a step
        // ahead of it waits, so that one step may span several.
        script_pace_ = (options.demo || !options.script.empty()) && pace_screen_;
    }

    // Shows the frame the engine has just run; false once --frames frames are shown.
    bool show() {
        if (catching_up()) return true;
        auto t0 = Clock::now();
        window_.draw(engine_);
        take_due_screenshots();
        auto t1 = Clock::now();
        window_.present();
        auto t2 = Clock::now();
        stats_.draw_s += std::chrono::duration<double>(t1 - t0).count();
        stats_.present_s += std::chrono::duration<double>(t2 - t1).count();
        if (stats_.first_frame_ms < 0) stats_.first_frame_ms = Stats::since(stats_.start) * 1000;
        ++frames_;
        ++stats_.frames;
        wait_for_pace();
        return !(options_.frames && frames_ >= *options_.frames);
    }

    // Names the screenshots the run ended before; true when there were none.
    bool report_missed() {
        bool all = true;
        for (; next_shot_ < shots_.size(); ++next_shot_) {
            std::cerr << "kiln: screenshot " << shots_[next_shot_].second
                      << " not taken: the run ended at game time " << engine_.time() << " s, before "
                      << shots_[next_shot_].first << " s\n";
            all = false;
        }
        return all;
    }

    bool failed() const { return failed_; }

private:
    void take_due_screenshots() {
        while (next_shot_ < shots_.size() && engine_.time() + 1e-6 >= shots_[next_shot_].first) {
            std::string err;
            if (!window_.renderer().save_png(shots_[next_shot_].second, err)) {
                std::cerr << "kiln: " << err << "\n";
                failed_ = true;
            }
            ++next_shot_;
        }
    }

    // How far real time is past the game time of the frame just run.
    Clock::duration lateness() const {
        return Clock::now() - (pace_base_ + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(engine_.time() - pace_base_time_)));
    }

    // A paced script's step that real time has already passed, with no
    // screenshot due: it is not shown.
    bool catching_up() const {
        if (!script_pace_ || pace_base_ == Clock::time_point{}) return false;
        if (next_shot_ < shots_.size() && engine_.time() + 1e-6 >= shots_[next_shot_].first) return false;
        const Clock::duration late = lateness();
        return late > Clock::duration::zero() && late <= kFarBehind;
    }

    void wait_for_pace() {
        if (script_pace_) {
            const Clock::duration late = lateness();
            if (pace_base_ == Clock::time_point{} || late > kFarBehind) {
                // The first frame, or far behind (a stall): the pace starts again from here.
                pace_base_ = Clock::now();
                pace_base_time_ = engine_.time();
            } else if (late < Clock::duration::zero()) {
                std::this_thread::sleep_for(-late);
            }
        } else if (pace_) {  // no vsync on a real screen: about 60 frames a second
            auto due = last_shown_ + std::chrono::microseconds(16667);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
            last_shown_ = Clock::now();
        }
    }

    const Options& options_;
    Window& window_;
    Engine& engine_;
    Stats& stats_;
    std::vector<std::pair<double, std::string>> shots_;
    std::size_t next_shot_ = 0;
    long long frames_ = 0;
    bool failed_ = false;
    static constexpr std::chrono::milliseconds kFarBehind{250};
    bool pace_screen_ = false, pace_ = false, script_pace_ = false;
    Clock::time_point last_shown_ = Clock::now();
    Clock::time_point pace_base_{};
    double pace_base_time_ = 0;
};

// A script, or the demo, played at its fixed step with the window showing
// it as it goes. Returns the run's exit code.
int play_scripted(const Options& options, const GameDescription& game, runner::Run& run, Window& window,
                  play::TraceWriter& trace, play::RunOutputs& outputs, const play::Script& script,
                  play::Demo& demo, Presenter& presenter) {
    Engine& engine = run.engine;
    play::ScriptedDevice device;
    device.network_ = options.network;
    play::Player player(engine, trace, device, options.fps.value_or(60), {.game = &game, .ads = run.ads.network()});
    // The window's part of a frame (drawing, screenshots, showing) runs
    // after the engine's, within the frame the watch counts.
    std::optional<play::AllocationWatch> allocations;
    if (int code = runner::watch_allocations(options, player, allocations); code != play::kExitOk) return code;
    bool stop = false;
    auto shown = engine.add_after_frame([&] {
        if (!presenter.show()) stop = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                stop = true;
            else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
                window.handle(e, engine);
        }
        if (stop) device.quit_ = true;
    });
    play::RunResult result;
    if (options.demo) {
        player.take_dumps(!options.dump.empty());
        demo.stop_when(&stop);  // the person watching closed the window
        result = demo.run(engine, player, &std::cout).result;
        player.add_snapshot("end");
    } else if (run.live) {  // kiln --watch: the script again after every reload
        result = run.live->run(player, device, script, options.seconds);
    } else {
        result = player.run(script, options.seconds.value_or(0.0));
    }
    engine.remove_after_frame(shown);
    engine.set_trace(nullptr);
    if (allocations) {
        player.watch_allocations(nullptr);
        allocations->finish(options.trace == "-" || options.dump == "-" ? std::cerr : std::cout, result.code,
                            result.message);
    }
    return runner::finish(outputs, player, result);
}

// The game played by a person: game time follows real time, at the
// display's rate or at the fixed step of --fps (runner::FrameSteps), until the
// window closes, the game quits, --seconds of game time or --frames frames.
void play_free(const Options& options, Window& window, Engine& engine, Presenter& presenter, Stats& stats) {
    const double end_at = options.seconds ? *options.seconds : -1;
    runner::FrameSteps steps(options.fps.value_or(0));
    Clock::time_point last = Clock::now();
    bool at_end = false;
    while (!at_end && window.pump(engine)) {
        auto now = Clock::now();
        const runner::FrameSteps::Steps due = steps.advance(std::chrono::duration<double>(now - last).count());
        last = now;
        auto t0 = Clock::now();
        for (int i = 0; i < due.count && !at_end; ++i) {
            engine.frame(due.dt);
            at_end = engine.quit_requested() || window.closed() || (end_at >= 0 && engine.time() + 1e-6 >= end_at);
        }
        stats.engine_s += Stats::since(t0);
        if (engine.quit_requested() || window.closed()) break;
        if (!presenter.show()) break;
    }
}

}  // namespace

int run(const Options& options, const char* argv0, const GameDescription& game) {
#ifdef M_MMAP_THRESHOLD
    // A scene's pictures (each a block of a megabyte or more) are let go when
    // the next one starts. Blocks this large are mapped on their own and go
    // back to the system when freed; left to itself the allocator raises this
    // bar after the first such free and keeps later pictures in its heap,
    // where what a scene let go stays in the process's memory.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    Stats stats;
    const std::string assets = find_assets_dir(options, argv0);
    const std::string built = find_built_assets_dir(options, argv0);

    play::Script script;
    std::string error;
    if (!play::load_script(options.script, script, error)) return runner::fail(play::kExitUsage, error);
    play::Demo demo;
    if (options.demo && !demo.load(assets, game.levels, error, options.keys)) return runner::fail(play::kExitUsage, error);
    const bool scripted = !options.script.empty() || options.demo;
    play::RunOutputs outputs;
    if (scripted && !outputs.open(options, error)) return runner::fail(play::kExitUsage, error);

    runner::Run run(game);
    Engine& engine = run.engine;
    engine.log().add_sink([](const LogLine& l) {
        std::cerr << (l.level == LogLevel::Error ? "error: " : "") << l.msg << "\n";
    });

    Window window;
    WindowSettings ws;
    ws.sprites_dir = built + "/sprites";
    ws.font_file = assets + "/fonts/DejaVuSans-Bold.ttf";
    bool no_display = false;
    if (!window.open(ws, engine.log(), error, no_display)) {
        if (no_display)
            std::cerr << "kiln: no display found (" << error
                      << "); try the headless demo: build/kiln --headless --demo\n";
        else
            std::cerr << "kiln: " << error << "\n";
        return 1;
    }
    window.network = options.network;

    // A scripted run plays from an empty store in memory unless told otherwise,
    // and the player's own store is left alone.
    const std::string store = !options.prefs.empty() ? options.prefs : scripted ? "" : default_prefs_path();
    if (!run.prepare(options, {.assets = assets, .built_assets = built, .require_sprites = true, .store = store},
                     error))
        return runner::fail(play::kExitUsage, error);

    SdlAudio audio(built + "/sounds", engine.log());
    const bool sound = audio.open(error);
    if (!sound)  // the engine's own timed audio keeps is_playing right, silently
        engine.log().error(LogItem::Audio, "no audio device (" + error + "); playing without sound");
    // A script plays on game time alone, real-time waits included, so that it
    // gives the same run in a window, paced or not, as headless.
    SdlClock clock;
    // A scripted run traces from its first scene on, as a headless run does.
    play::TraceWriter trace(engine);
    if (scripted) {
        trace.set_output(outputs.trace());
        engine.set_trace(&trace);
    }
    run.connect({.clock = scripted ? nullptr : &clock,
                 .input = &window.input(),
                 .device = &window,
                 .audio = sound ? &audio : nullptr},
                options);
    window.add_overlay(make_ads_overlay(*run.ads.network(), ws.font_file));

    if (!run.load_start(error)) {
        engine.set_trace(nullptr);
        return runner::fail(play::kExitSceneFailed, error);
    }
    if (options.watch) {
        if (!run.start_watch(options, false, error)) return runner::fail(play::kExitUsage, error);
        window.add_overlay(make_watch_overlay(*run.live, window, ws.font_file));
    }

    Presenter presenter(options, window, engine, stats);
    int code = 0;
    if (scripted)
        code = play_scripted(options, game, run, window, trace, outputs, script, demo, presenter);
    else
        play_free(options, window, engine, presenter, stats);
    if (presenter.failed() || !presenter.report_missed()) code = code ? code : 1;
    if (Stats::wanted()) {
        stats.print();
        Stats::print_memory(window.renderer().memory(), sound ? audio.decoded_bytes() : 0);
    }
    engine.set_audio(nullptr);
    return code;
}

}  // namespace kiln::sdl
