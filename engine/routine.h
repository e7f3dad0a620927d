// Waiting routines: C++20 coroutines owned by a behaviour. A routine runs on
// the main thread up to its first wait when it is started, then resumes in
// the routine phase of later frames:
//
//   Routine fill_bar() {
//       float share = 1;
//       while (fill < 1) {
//           fill += 0.005f * share;
//           share = paced(co_await wait(0.01f), 0.01f);
//       }
//       engine().load_scene(target);
//   }
//
// A wait lasts at least one frame, so a short wait lasts longer at a low
// frame rate than at a high one. `co_await wait(s)` gives the game time the
// wait really lasted; a routine that changes a value a little at every wake
// scales the change by `paced`, so that it ends at the same game time at any
// frame rate. A routine ends when it returns, when its
// behaviour goes, or when the behaviour's routines are stopped all at once.
#pragma once

#include <exception>
#include <utility>

#include "engine/coroutine.h"
#include "engine/recycle.h"

namespace kiln {

enum class WaitKind { Frame, GameTime, RealTime };

struct WaitRequest {
    WaitKind kind = WaitKind::Frame;
    double seconds = 0;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait{};
        double waited = 0;               // game time the last wait lasted, filled in by the scheduler
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine{coro::handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // A routine's frame is made each time one starts: its memory is recycled.
        static void* operator new(std::size_t n) { return recycle::take(n); }
        static void operator delete(void* p, std::size_t n) noexcept { recycle::give(p, n); }
    };
    using Handle = coro::handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

struct WaitAwaiter {
    WaitRequest req;
    Routine::promise_type* promise = nullptr;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        promise = &h.promise();
        promise->wait = req;
    }
    // The game time the wait lasted.
    double await_resume() const noexcept { return promise ? promise->waited : 0; }
};

// The frame rate whose pace the game's per-wake and per-update counts are
// written for.
inline constexpr int kReferenceRate = 60;

// The game time a wait of `seconds` lasts at the reference rate: whole
// frames, at least one.
double reference_wait(float seconds);

// The share of a wait of `seconds` at the reference rate that `waited` game
// seconds are: exactly 1 at 60 frames a second, 2 at 30, 0.5 at 120 for a
// wait of 0.01 s. Scaling a per-wake change by it keeps a fade's pace in game
// time whatever the frame rate.
float paced(double waited, float seconds);

// Waits `seconds` of game time (at least one frame).
inline WaitAwaiter wait(float seconds) { return {{WaitKind::GameTime, seconds}}; }
// Waits `seconds` of real time, which runs on while game time is paused.
inline WaitAwaiter wait_real(float seconds) { return {{WaitKind::RealTime, seconds}}; }
// Waits exactly one frame.
inline WaitAwaiter next_frame() { return {{WaitKind::Frame, 0}}; }

}  // namespace kiln
