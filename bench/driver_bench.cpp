// Headless costs: one frame of a 300-object scene with 50 running tweens (aim
// under 20 µs), and the time from process start to the first frame of a
// headless run (aim under 30 ms), measured by running the kiln binary.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/engine.h"
#include "platform/play/trace.h"

extern char** environ;

namespace {

using namespace kiln;

// 300 objects: a camera, 299 sprites, every third with a collider (one in ten
// of those a trigger), 50 of them moving back and forth for good.
void build_scene(Engine& e) {
    SceneObject& cam = e.create(std::string(kCameraName));
    cam.add_camera();
    cam.set_position({0, 0, -10});
    for (int i = 1; i < 300; ++i) {
        SceneObject& o = e.create("obj" + std::to_string(i));
        o.set_position({static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 7, 0});
        Sprite& s = o.add_sprite();
        s.collection = "bench";
        s.name = "square";
        s.order = i % 7;
        if (i % 3 == 0) {
            BoxCollider& c = o.add_collider();
            c.size = {0.5f, 0.5f, 0.2f};
            c.trigger = i % 30 == 0;
        }
        if (i <= 50)
            e.tween(o, {.kind = i % 2 ? Move : Scale, .x = 3, .y = 2, .time = 1000, .ease = EaseInOutSine,
                        .loop = PingPong},
                    &o);
    }
}

void BM_Frame300Objects50Tweens(benchmark::State& state) {
    Engine e;
    e.add_scene("bench", 0);
    e.load_scene_now("bench");
    std::ostringstream sink;
    play::TraceWriter trace(e);
    if (state.range(0)) {
        trace.set_output(&sink);
        e.set_trace(&trace);
    }
    build_scene(e);
    for (int i = 0; i < 3; ++i) e.frame(1 / 60.f);  // the tweens begin
    if (e.tweens().live() != 50) state.SkipWithError("the 50 tweens are not running");
    for (auto _ : state) e.frame(1 / 60.f);
    state.counters["objects"] = static_cast<double>(e.object_count());
    state.counters["tweens"] = static_cast<double>(e.tweens().live());
}
BENCHMARK(BM_Frame300Objects50Tweens)->Arg(0)->Arg(1)->ArgNames({"traced"})->Unit(benchmark::kMicrosecond);

// Wall time of `kiln --headless` running one frame of a small scene and
// exiting: an upper bound on the time from process start to the first frame.
void BM_StartupToFirstFrame(benchmark::State& state) {
    std::filesystem::path kiln = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kiln";
    std::string scene = std::string(KILN_SOURCE_DIR) + "/assets/scenes/test/driver_drag.json";
    if (!std::filesystem::exists(kiln)) {
        state.SkipWithError("the kiln binary is not built next to the benchmarks");
        return;
    }
    std::string bin = kiln.string();
    std::vector<std::string> args = {bin, "--headless", "--scene-file", scene, "--seconds", "0.0167"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start kiln");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        auto t1 = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("kiln --headless did not exit 0");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    posix_spawn_file_actions_destroy(&fa);
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
