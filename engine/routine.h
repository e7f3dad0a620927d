// Waiting routines: C++20 coroutines owned by a behaviour. A routine runs on
// the main thread up to its first wait when it is started, then resumes in
// the routine phase of later frames:
//
//   Routine fill_bar() {
//       while (fill < 1) { fill += 0.005f; co_await wait(0.01f); }
//       engine().load_scene(target);
//   }
//
// A wait lasts at least one frame. A routine ends when it returns, when its
// behaviour goes, or when the behaviour's routines are stopped all at once.
#pragma once

#include <exception>
#include <utility>

#include "engine/coroutine.h"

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
        double wake_at = 0;              // filled in by the scheduler
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine{coro::handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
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
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = req; }
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (at least one frame).
inline WaitAwaiter wait(float seconds) { return {{WaitKind::GameTime, seconds}}; }
// Waits `seconds` of real time, which runs on while game time is paused.
inline WaitAwaiter wait_real(float seconds) { return {{WaitKind::RealTime, seconds}}; }
// Waits exactly one frame.
inline WaitAwaiter next_frame() { return {{WaitKind::Frame, 0}}; }

}  // namespace kiln
