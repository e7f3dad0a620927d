// Cost of the tween phase: time per running tween per frame at 1k, 10k and
// 100k tweens, and heap allocations per frame and per tween started once the
// set is steady (both should be zero).
//
// Side by side, on the same work (N root objects, each moved back and forth
// between its start and a three-float target with easeOutQuad, every value
// landing in the object's position), three contenders run in one process:
//   kiln   the tween service;
//   limit  a plain loop over structure-of-arrays state doing the same
//          arithmetic, with nothing to find, check or dispatch: what this
//          work costs at the least on this object model;
//   tweeny a peer tween library, when its headers are installed; only ever
//          a yardstick here, never a dependency.
// The limit's positions are checked against the service's after the run, bit
// for bit, so the two are known to do the same work.
//
// This file replaces the global operator new to count allocations. Other
// bench files that want the count declare
//   namespace kiln::bench { std::uint64_t allocations(); }
// and must not replace operator new themselves; a build that has its own
// hook elsewhere defines KILN_BENCH_ALLOC_HOOK_ELSEWHERE.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/ease.h"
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

float target_x(int i) { return 1.f + static_cast<float>(i % 13); }
float duration_of(int i) { return 2.f + static_cast<float>(i % 7) * 0.37f; }

// N root objects at the origin.
struct Objects {
    Engine engine;
    std::vector<SceneObject*> objects;

    explicit Objects(int n) {
        objects.reserve(n);
        char name[16];
        for (int i = 0; i < n; ++i) {
            std::snprintf(name, sizeof name, "o%d", i);
            objects.push_back(&engine.create(name));
        }
    }
};

// N objects, each with one running tween that never ends.
struct Scene : Objects {
    Scene(int n, bool mixed) : Objects(n) {
        engine.tweens().reserve(static_cast<std::size_t>(n) + 16);
        for (int i = 0; i < n; ++i) {
            TweenRequest r;
            r.x = target_x(i);
            r.y = 2.f;
            r.z = 3.f;
            r.time = duration_of(i);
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

// N three-float world moves with easeOutQuad: the work of the side-by-side run, alone.
void BM_TweenUpdateMoveQuad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, false);
    TweenService& tweens = scene.engine.tweens();
    const std::uint64_t before = kiln::bench::allocations();
    for (auto _ : state) tweens.update(kDt);
    report(state, n, kiln::bench::allocations() - before);
}
BENCHMARK(BM_TweenUpdateMoveQuad)->Arg(1000)->Arg(10000)->Arg(100000);

// Tweens started in steady state: every frame a tenth of the objects get a new
// request (replacing the one they run, or finishing soon), with a completion
// step whose name is too long for a string's inline buffer, delivered to a
// receiver. Counts heap allocations per tween started (should be zero) and the
// time per frame of the whole engine.
void BM_TweenStartSteady(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, false);
    Engine& e = scene.engine;
    SceneObject& receiver = e.create("receiver");
    const int per_frame = std::max(1, n / 10);
    int next = 0;
    std::uint64_t started = 0;
    // Built once, as a behaviour's step keeps its names: the caller's string is not the service's cost.
    TweenRequest r{.y = 2.f, .z = 3.f, .ease = EaseOutQuad, .then = "a_rather_long_completion_step"};
    auto one_frame = [&] {
        for (int k = 0; k < per_frame; ++k) {
            const int i = next;
            next = (next + 1) % n;
            r.x = target_x(i + k);
            r.time = (k % 2) ? 0.05f : duration_of(i);
            r.loop = (k % 2) ? LoopNone : PingPong;
            e.tween(*scene.objects[i], r, &receiver);
            ++started;
        }
        e.frame(kDt);
    };
    for (int i = 0; i < 60; ++i) one_frame();  // the arrays and the name table reach their size
    started = 0;
    const std::uint64_t before = kiln::bench::allocations();
    for (auto _ : state) one_frame();
    const std::uint64_t allocs = kiln::bench::allocations() - before;
    state.counters["allocs_per_tween_started"] = static_cast<double>(allocs) / static_cast<double>(std::max<std::uint64_t>(1, started));
    state.counters["started_per_frame"] = per_frame;
}
BENCHMARK(BM_TweenStartSteady)->Arg(1000)->Arg(10000);

// --- Side by side ---------------------------------------------------------------

// The limit: the service's arithmetic on plain arrays, one tween per index.
struct Limit : Objects {
    std::vector<double> elapsed;
    std::vector<float> duration, fx, fy, fz, tx, ty, tz;
    std::vector<unsigned char> back;

    explicit Limit(int n)
        : Objects(n), elapsed(n, 0.0), duration(n), fx(n, 0.f), fy(n, 0.f), fz(n, 0.f), tx(n), ty(n, 2.f),
          tz(n, 3.f), back(n, 0) {
        for (int i = 0; i < n; ++i) {
            duration[i] = duration_of(i);
            tx[i] = target_x(i);
        }
    }

    void frame(double dt) {
        const std::size_t n = objects.size();
        for (std::size_t i = 0; i < n; ++i) {
            elapsed[i] += dt;
            float x, y, z;
            if (elapsed[i] + TweenService::kEpsilon >= duration[i]) {
                // The end of a swing: land on the far end and turn round.
                const double leftover = std::max(0.0, elapsed[i] - duration[i]);
                x = back[i] ? fx[i] : tx[i];
                y = back[i] ? fy[i] : ty[i];
                z = back[i] ? fz[i] : tz[i];
                back[i] ^= 1;
                elapsed[i] = leftover;
            } else {
                const float p = static_cast<float>(elapsed[i] / duration[i]);
                const float e = p > 0 ? static_cast<float>(curves::out_quad(p)) : 0.0f;
                const float ax = back[i] ? tx[i] : fx[i], bx = back[i] ? fx[i] : tx[i];
                const float ay = back[i] ? ty[i] : fy[i], by = back[i] ? fy[i] : ty[i];
                const float az = back[i] ? tz[i] : fz[i], bz = back[i] ? fz[i] : tz[i];
                x = ax + (bx - ax) * e;
                y = ay + (by - ay) * e;
                z = az + (bz - az) * e;
            }
            objects[i]->set_local_position({x, y, z});  // root objects: local is world
        }
    }
};

#ifdef KILN_HAVE_TWEENY
using Tweeny3 = tweeny::tween<float, float, float>;

// tweeny stepping the same objects: 16 ms a frame, restarting at the end.
struct Peer : Objects {
    std::vector<Tweeny3> tw;

    explicit Peer(int n) : Objects(n) {
        tw.reserve(n);
        for (int i = 0; i < n; ++i)
            tw.push_back(tweeny::from(0.f, 0.f, 0.f)
                             .to(target_x(i), 2.f, 3.f)
                             .during(2000 + (i % 7) * 370)
                             .via(tweeny::easing::quadraticOut));
    }

    void frame() {
        for (std::size_t i = 0; i < tw.size(); ++i) {
            const auto& v = tw[i].step(16);
            objects[i]->set_local_position({std::get<0>(v), std::get<1>(v), std::get<2>(v)});
            if (tw[i].progress() >= 1.f) tw[i].seek(0.f, true);
        }
    }
};
#endif

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// All contenders on the same work in one run: blocks of frames, taken in
// turn, so each runs warm and all share the machine's moods; the figure is
// the median block, in ns per tween and frame.
void BM_TweenSideBySide(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene kiln(n, false);
    Limit limit(n);
    limit.frame(kDt);  // the service's first frame already moved its objects
#ifdef KILN_HAVE_TWEENY
    Peer peer(n);
#endif
    const int frames = std::max(4, 2'000'000 / n);
    constexpr int kRounds = 15;
    using Clock = std::chrono::steady_clock;
    std::vector<double> k_ns, l_ns, p_ns;
    auto per_tween = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / frames / n;
    };
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto t0 = Clock::now();
            for (int f = 0; f < frames; ++f) kiln.engine.tweens().update(kDt);
            auto t1 = Clock::now();
            for (int f = 0; f < frames; ++f) limit.frame(kDt);
            auto t2 = Clock::now();
            k_ns.push_back(per_tween(t1 - t0));
            l_ns.push_back(per_tween(t2 - t1));
#ifdef KILN_HAVE_TWEENY
            auto t3 = Clock::now();
            for (int f = 0; f < frames; ++f) peer.frame();
            p_ns.push_back(per_tween(Clock::now() - t3));
#endif
        }
    }
    for (int i = 0; i < n; ++i)
        if (!(kiln.objects[i]->position() == limit.objects[i]->position())) {
            state.SkipWithError("the limit and the service disagree: not the same work");
            return;
        }
    const double k = median(k_ns), l = median(l_ns);
    state.counters["kiln_ns"] = k;
    state.counters["limit_ns"] = l;
    state.counters["kiln_over_limit"] = k / l;
#ifdef KILN_HAVE_TWEENY
    const double p = median(p_ns);
    state.counters["tweeny_ns"] = p;
    state.counters["tweeny_over_kiln"] = p / k;
    state.counters["tweeny_over_limit"] = p / l;
#endif
}
BENCHMARK(BM_TweenSideBySide)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
