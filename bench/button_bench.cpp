// Input and contacts at scale. One tap on N touch buttons stacked on one spot: every button asks whether
// the tap is its own, and the cost of the frame should grow no faster than
// N times the number of colliders.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "game/interaction/touch_button.h"

namespace kiln {
namespace {

void BM_TapOnStackedButtons(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Engine e;
        e.sprites().add_collection("ui").sprites.push_back({"up", 100, 100, {0.5f, 0.5f}});
        SceneObject& cam = e.create(std::string(kCameraName));
        cam.add_camera();
        cam.set_position({0, 0, -10});
        for (int i = 0; i < n; ++i) {
            SceneObject& b = e.create("b" + std::to_string(i));
            e.set_sprite(b.add_sprite(), "ui", "up");
            e.attach<game::TouchButton>(b).targetScale = 1;
        }
        e.frame(1.0f / 60);
        e.input_mut().touches = {{0, e.world_to_screen({0, 0, 0}), TouchPhase::Began}};
        state.ResumeTiming();
        e.frame(1.0f / 60);
        e.input_mut().touches[0].phase = TouchPhase::Ended;
        e.frame(1.0f / 60);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_TapOnStackedButtons)->RangeMultiplier(4)->Range(64, 4096)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace kiln

namespace kiln {
namespace {

// The contact pass of one frame with N colliders spread along a long level,
// a tenth of them triggers: it should grow about as N, not N squared.
void BM_ContactPass(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    for (int i = 0; i < n; ++i) {
        SceneObject& o = e.create("c" + std::to_string(i));
        o.set_position({static_cast<float>(i / 3) * 0.7f, static_cast<float>(i % 3) * 0.7f, 0});
        BoxCollider& c = o.add_collider();
        c.size = {1, 1, 0.2f};
        c.trigger = i % 10 == 0;
    }
    for (auto _ : state) e.frame(1.0f / 60);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ContactPass)->RangeMultiplier(4)->Range(256, 16384)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace kiln
