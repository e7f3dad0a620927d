// Cost of the tween phase: time per running tween per frame at 1k, 10k and
// 100k tweens, and heap allocations per frame once the set is steady (should
// be zero). When the tweeny headers are present the same plain work (N
// three-float easeOutQuad tweens stepped frame by frame) runs through both
// for comparison; tweeny is only ever a yardstick here, never a dependency.
//
// This file replaces the global operator new to count allocations. Other
// bench files that want the count declare
//   namespace kiln::bench { std::uint64_t allocations(); }
// and must not replace operator new themselves; a build that has its own
// hook elsewhere defines KILN_BENCH_ALLOC_HOOK_ELSEWHERE.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/engine.h"

#ifdef KILN_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

#ifndef KILN_BENCH_ALLOC_HOOK_ELSEWHERE
namespace {
std::atomic<std::uint64_t> g_allocations{0};

void* counted_alloc(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace kiln::bench {
std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace kiln::bench

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#else
namespace kiln::bench {
std::uint64_t allocations();
}
#endif

namespace {

using namespace kiln;

constexpr float kDt = 1 / 60.f;

// A scene of N root objects, each with one running tween that never ends.
struct Scene {
    Engine engine;
    std::vector<SceneObject*> objects;

    Scene(int n, bool mixed) {
        objects.reserve(n);
        engine.tweens().reserve(static_cast<std::size_t>(n) + 16);
        char name[16];
        for (int i = 0; i < n; ++i) {
            std::snprintf(name, sizeof name, "o%d", i);
            objects.push_back(&engine.create(name));
        }
        for (int i = 0; i < n; ++i) {
            TweenRequest r;
            r.x = 1.f + static_cast<float>(i % 13);
            r.y = 2.f;
            r.z = 3.f;
            r.time = 2.f + static_cast<float>(i % 7) * 0.37f;
            r.ease = EaseOutQuad;
            r.loop = PingPong;
            if (mixed) {
                r.kind = static_cast<TweenKind>(i % 4);
                r.local = (i / 4) % 2 == 1;
                r.ease = static_cast<EaseCurve>(i % EaseCurveCount);
                r.loop = i % 3 == 0 ? Loop : PingPong;
                if (i % 10 == 0) r.delay = 0.2f;
                if (r.kind == Shake) r.x = r.y = std::nullopt;  // shake z only, as the game does
            }
            engine.tween(*objects[i], r, nullptr);
        }
        engine.frame(kDt);  // every tween begins here; what follows is steady state
    }
};

void report(benchmark::State& state, int n, std::uint64_t allocs) {
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.SetItemsProcessed(state.iterations() * n);
}

// Mixed kinds, spaces, curves and loop modes: the service's own frame cost.
void BM_TweenUpdateMixed(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, true);
    TweenService& tweens = scene.engine.tweens();
    for (int i = 0; i < 120; ++i) tweens.update(kDt);  // past the delays, into later cycles
    const std::uint64_t before = kiln::bench::allocations();
    for (auto _ : state) tweens.update(kDt);
    report(state, n, kiln::bench::allocations() - before);
    if (tweens.live() != static_cast<std::size_t>(n)) state.SkipWithError("tweens ended");
}
BENCHMARK(BM_TweenUpdateMixed)->Arg(1000)->Arg(10000)->Arg(100000);

// N three-float world moves with easeOutQuad: the work tweeny is measured on.
void BM_TweenUpdateMoveQuad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, false);
    TweenService& tweens = scene.engine.tweens();
    const std::uint64_t before = kiln::bench::allocations();
    for (auto _ : state) tweens.update(kDt);
    report(state, n, kiln::bench::allocations() - before);
}
BENCHMARK(BM_TweenUpdateMoveQuad)->Arg(1000)->Arg(10000)->Arg(100000);

#ifdef KILN_HAVE_TWEENY

using Tweeny3 = tweeny::tween<float, float, float>;

std::vector<Tweeny3> make_tweeny(int n) {
    std::vector<Tweeny3> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i)
        v.push_back(tweeny::from(0.f, 0.f, 0.f)
                        .to(1.f + static_cast<float>(i % 13), 2.f, 3.f)
                        .during(2000 + (i % 7) * 370)
                        .via(tweeny::easing::quadraticOut));
    return v;
}

// One frame of tweeny: step every tween by 16 ms and store its values, as a
// tween must land somewhere; restart those that reached the end.
void tweeny_frame(std::vector<Tweeny3>& tw, std::vector<Vec3>& out) {
    for (std::size_t i = 0; i < tw.size(); ++i) {
        const auto& v = tw[i].step(16);
        out[i] = {std::get<0>(v), std::get<1>(v), std::get<2>(v)};
        if (tw[i].progress() >= 1.f) tw[i].seek(0.f, true);
    }
}

void BM_TweenyUpdateQuad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto tw = make_tweeny(n);
    std::vector<Vec3> out(n);
    const std::uint64_t before = kiln::bench::allocations();
    for (auto _ : state) {
        tweeny_frame(tw, out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, n, kiln::bench::allocations() - before);
}
BENCHMARK(BM_TweenyUpdateQuad)->Arg(1000)->Arg(10000)->Arg(100000);

// Both side by side in one run, reported as the ratio kiln / tweeny (< 1: kiln is faster).
void BM_TweenVsTweenyRatio(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, false);
    TweenService& tweens = scene.engine.tweens();
    auto tw = make_tweeny(n);
    std::vector<Vec3> out(n);
    using Clock = std::chrono::steady_clock;
    Clock::duration kiln_time{}, tweeny_time{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        tweens.update(kDt);
        auto t1 = Clock::now();
        tweeny_frame(tw, out);
        benchmark::DoNotOptimize(out.data());
        auto t2 = Clock::now();
        kiln_time += t1 - t0;
        tweeny_time += t2 - t1;
    }
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["kiln_ns_per_tween"] = std::chrono::duration<double, std::nano>(kiln_time).count() / frames / n;
    state.counters["tweeny_ns_per_tween"] = std::chrono::duration<double, std::nano>(tweeny_time).count() / frames / n;
    state.counters["kiln_over_tweeny"] =
        static_cast<double>(kiln_time.count()) / static_cast<double>(std::max<Clock::rep>(1, tweeny_time.count()));
}
BENCHMARK(BM_TweenVsTweenyRatio)->Arg(1000)->Arg(10000)->Arg(100000);

#endif  // KILN_HAVE_TWEENY

}  // namespace
