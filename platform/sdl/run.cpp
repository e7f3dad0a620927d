// `kiln` in a window: the same engine set-up and frame order as the headless
// run, with the window's input, sound and drawing. With --script the script
// player plays the script at its fixed step, the window shows every frame, and
// the trace and dump are written as a headless run writes them.
#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/prefs.h"
#include "platform/ads/ad_session.h"
#include "platform/data/game_setup.h"
#include "platform/play/demo.h"
#include "platform/play/outputs.h"
#include "platform/play/player.h"
#include "platform/sdl/ads_overlay.h"
#include "platform/sdl/audio.h"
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
};

}  // namespace

int run(const Options& options, const char* argv0, const GameDescription& game) {
    Stats stats;
    const bool want_stats = [] {
        const char* s = std::getenv("KILN_WINDOW_STATS");
        return s && *s && std::string(s) != "0";
    }();
    std::string assets = find_assets_dir(options, argv0);
    std::string built = find_built_assets_dir(options, argv0);

    play::Script script;
    std::string error;
    if (!play::load_script(options.script, script, error)) {
        std::cerr << "kiln: " << error << "\n";
        return play::kExitUsage;
    }
    play::Demo demo;
    if (options.demo && !demo.load(assets, game.levels, error)) {
        std::cerr << "kiln: " << error << "\n";
        return play::kExitUsage;
    }
    const bool scripted = !options.script.empty() || options.demo;
    play::RunOutputs outputs;
    if (scripted && !outputs.open(options, error)) {
        std::cerr << "kiln: " << error << "\n";
        return play::kExitUsage;
    }

    // The registry outlives the engine: scene loads made during the run read it.
    BehaviourRegistry registry;
    if (game.register_behaviours) game.register_behaviours(registry);
    ads::AdSession ads;  // the ad client outlives the engine
    Engine engine;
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

    engine.random().reseed(options.seed);
    // A scripted run (a script or the demo) plays as a headless run does: unless
    // --prefs names a store, from an empty one in memory, and the player's own
    // store is left alone.
    if (!scripted || !options.prefs.empty())
        engine.set_prefs(std::make_unique<Prefs>(options.prefs.empty() ? default_prefs_path() : options.prefs, &engine.log()));
    std::string start;
    if (!data::prepare_game(engine, registry, game, options,
                            {.assets = assets, .built_assets = built, .report_missing_sprites = true}, start,
                            error)) {
        std::cerr << "kiln: " << error << "\n";
        return play::kExitUsage;
    }

    SdlAudio audio(built + "/sounds", engine.log());
    if (audio.open(error))
        engine.set_audio(&audio);
    else  // the engine's own timed audio keeps is_playing right, silently
        engine.log().error(LogItem::Audio, "no audio device (" + error + "); playing without sound");
    // A script plays on game time alone, real-time waits included, so that it
    // gives the same run in a window, paced or not, as headless.
    SdlClock clock;
    if (!scripted) engine.set_real_clock(&clock);
    engine.set_input(&window.input());
    engine.set_device(&window);
    // A scripted run traces from its first scene on, as a headless run does.
    play::TraceWriter trace(engine);
    if (scripted) {
        trace.set_output(outputs.trace());
        engine.set_trace(&trace);
    }
    ads.start(engine, options.ads);
    window.add_overlay(make_ads_overlay(*ads.network(), ws.font_file));

    if (!engine.load_scene_now(start)) {
        std::cerr << "kiln: scene \"" << start << "\" failed to load: " << engine.scene_error() << "\n";
        engine.set_trace(nullptr);
        return play::kExitSceneFailed;
    }

    auto shots = options.screenshots;
    std::stable_sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t next_shot = 0;
    int code = 0;
    const bool fixed = options.fps.has_value() && *options.fps > 0;
    const float fixed_dt = fixed ? 1.0f / static_cast<float>(*options.fps) : 0;
    const char* driver_name = SDL_GetCurrentVideoDriver();
    const bool pace_screen = !(driver_name && (std::string(driver_name) == "offscreen" || std::string(driver_name) == "dummy"));
    const bool pace = !window.vsync() && pace_screen;
    long long frames = 0;
    bool stop = false;
    Clock::time_point last = Clock::now(), last_shown = last;
    // The demo on a screen goes at the pace of game time, whatever the display's rate.
    const bool demo_pace = options.demo && pace_screen;
    Clock::time_point demo_base{};
    double demo_base_time = 0;

    // Everything after the engine's frame: draw, screenshots due, present, pacing.
    auto show = [&] {
        auto t0 = Clock::now();
        window.draw(engine);
        while (next_shot < shots.size() && engine.time() + 1e-6 >= shots[next_shot].first) {
            std::string err;
            if (!window.renderer().save_png(shots[next_shot].second, err)) {
                std::cerr << "kiln: " << err << "\n";
                code = 1;
            }
            ++next_shot;
        }
        auto t1 = Clock::now();
        window.present();
        auto t2 = Clock::now();
        stats.draw_s += std::chrono::duration<double>(t1 - t0).count();
        stats.present_s += std::chrono::duration<double>(t2 - t1).count();
        if (stats.first_frame_ms < 0) stats.first_frame_ms = Stats::since(stats.start) * 1000;
        ++frames;
        ++stats.frames;
        if (options.frames && frames >= *options.frames) stop = true;
        if (demo_pace) {
            auto due = demo_base + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(engine.time() - demo_base_time));
            auto now = Clock::now();
            if (demo_base == Clock::time_point{} || now - due > std::chrono::milliseconds(250)) {
                // The first frame, or far behind (a slow frame): the pace starts again from here.
                demo_base = now;
                demo_base_time = engine.time();
            } else if (now < due) {
                std::this_thread::sleep_until(due);
            }
        } else if (pace) {  // no vsync on a real screen: about 60 frames a second
            auto due = last_shown + std::chrono::microseconds(16667);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
            last_shown = Clock::now();
        }
    };

    if (scripted) {
        // The script player plays the script at its fixed step; the window shows each frame.
        play::ScriptedDevice device;
        device.network_ = options.network;
        play::Player player(engine, trace, device, options.fps.value_or(60), {.game = &game, .ads = ads.network()});
        auto shown = engine.add_after_frame([&] {
            show();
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
        } else {
            result = player.run(script, options.seconds.value_or(0.0));
        }
        engine.remove_after_frame(shown);
        engine.set_trace(nullptr);
        std::string output_error;
        if (!outputs.finish(player.snapshots(), output_error)) {
            std::cerr << "kiln: " << output_error << "\n";
            if (result.code == play::kExitOk) result.code = play::kExitOutput;
        }
        if (!result.message.empty()) std::cerr << "kiln: " << result.message << "\n";
        if (result.code != 0) code = result.code;
    } else {
        const double end_at = options.seconds ? *options.seconds : -1;
        while (!stop && window.pump(engine)) {
            auto now = Clock::now();
            float dt = fixed ? fixed_dt
                             : static_cast<float>(std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1));
            last = now;
            auto t0 = Clock::now();
            engine.frame(dt);
            stats.engine_s += Stats::since(t0);
            if (engine.quit_requested() || window.closed()) break;
            show();
            if (end_at >= 0 && engine.time() + 1e-6 >= end_at) break;
        }
    }

    for (; next_shot < shots.size(); ++next_shot) {
        std::cerr << "kiln: screenshot " << shots[next_shot].second << " not taken: the run ended at game time "
                  << engine.time() << " s, before " << shots[next_shot].first << " s\n";
        code = 1;
    }
    if (want_stats) stats.print();
    engine.set_audio(nullptr);
    return code;
}

}  // namespace kiln::sdl
