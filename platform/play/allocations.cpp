/*
 * Charges heap allocations to the scene that was running, by reading a process-wide counter before
 * and after a frame. before_frame settles whether the frame is steady and takes the starting
 * count; after_frame books the difference as settling or steady work. The two must be called as a
 * pair around the frame, since the second relies on the steady flag and count left by the first.
 * At the end, finish prints the table and fails an otherwise good run that had steady allocations.
 */
#include "platform/play/allocations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kiln::play {

namespace {

AllocationCount g_count = nullptr;
bool g_stacks = false;

}  // namespace

void set_allocation_count(AllocationCount count) { g_count = count; }
AllocationCount allocation_count() { return g_count; }
void set_allocation_stacks(bool on) { g_stacks = on; }
bool allocation_stacks() { return g_stacks; }

// The counter is called right here, so it must not be null. This first reading also serves as the
// start of the first frame.
AllocationWatch::AllocationWatch(AllocationCount count) : count_(count), at_start_(count()) {
    const char* env = std::getenv("KILN_ALLOCATION_STACKS");
    // The value must be exactly "1"; unset or other text leaves the stacks off.
    env_stacks_ = env && std::strcmp(env, "1") == 0;
    // Room for every scene of the game, so that the watch itself never allocates in a frame.
    scenes_.reserve(64);
}

// Finds the scene's entry or appends one, and makes it current. The current scene is kept as an
// index because growing the vector would invalidate a pointer or reference into it.
AllocationWatch::SceneFigures& AllocationWatch::figures_for(const std::string& name) {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) {
            current_ = i;
            return scenes_[i];
        }
    scenes_.push_back(SceneFigures{.name = name});
    current_ = scenes_.size() - 1;
    return scenes_.back();
}

// For a scene begun at 12.0 s, frames starting from 13.0 s on are steady. The 1e-9 absorbs
// rounding, as sixty steps of 1/60 s may add up to slightly less than 1.
void AllocationWatch::before_frame(const Engine& engine) {
    // Steady is decided before the frame, so that the stacks printed are the frame's own.
    steady_ = loads_seen_ == engine.scene_loads() && engine.time() - scene_start_ + 1e-9 >= kSettleSeconds;
    if (env_stacks_) set_allocation_stacks(steady_);
    // The first frame's count also holds the start scene's load, made before it.
    if (loads_seen_ != ~std::uint64_t{0}) at_start_ = count_();
}

void AllocationWatch::after_frame(const Engine& engine) {
    // The counter is read before any bookkeeping, so what the watch itself allocates below is not
    // charged to the frame; the next before_frame takes a new start.
    std::uint64_t n = count_() - at_start_;
    if (env_stacks_) set_allocation_stacks(false);
    // A frame in which a scene load happened belongs to the scene it started.
    if (loads_seen_ != engine.scene_loads()) {
        // The seen count starts at the largest 64-bit value, so the first frame comes through here
        // and creates an entry before scenes_[current_] is used below.
        loads_seen_ = engine.scene_loads();
        scene_start_ = engine.time();
        SceneFigures& f = figures_for(engine.scene().name);
        ++f.visits;
        f.settling_allocations += n;
        steady_ = false;
        return;
    }
    SceneFigures& f = scenes_[current_];
    if (!steady_) {
        f.settling_allocations += n;
        return;
    }
    ++f.steady_frames;
    f.steady_allocations += n;
    if (n) {
        ++f.frames_that_allocated;
        f.most_in_a_frame = std::max(f.most_in_a_frame, n);
        // Kept from the first such frame over all visits, and measured at the frame's end: a scene
        // begun at 12.0 s with the frame ending at 14.5 s gives 2.5. The initial -1 means none so
        // far.
        if (f.first_at < 0) f.first_at = engine.time() - scene_start_;
    }
}

std::uint64_t AllocationWatch::steady_allocations() const {
    std::uint64_t n = 0;
    for (const SceneFigures& f : scenes_) n += f.steady_allocations;
    return n;
}

void AllocationWatch::report(std::ostream& out) const {
    char line[256];
    std::uint64_t frames = 0, allocs = 0;
    for (const SceneFigures& f : scenes_) {
        frames += f.steady_frames;
        allocs += f.steady_allocations;
        // For example, 6 allocations in 300 steady frames give 0.02 a frame. A scene left before
        // it settled has no steady frames and gets 0.
        double per = f.steady_frames ? static_cast<double>(f.steady_allocations) / static_cast<double>(f.steady_frames) : 0;
        std::snprintf(line, sizeof line,
                      "allocations: %-8s steady frames %6llu  allocations %6llu  (%.2f a frame; %llu frames allocated, "
                      "most %llu in one)  first second and loads %llu",
                      f.name.c_str(), static_cast<unsigned long long>(f.steady_frames),
                      static_cast<unsigned long long>(f.steady_allocations), per,
                      static_cast<unsigned long long>(f.frames_that_allocated),
                      static_cast<unsigned long long>(f.most_in_a_frame),
                      static_cast<unsigned long long>(f.settling_allocations));
        out << line;
        if (f.first_at >= 0) {
            std::snprintf(line, sizeof line, "; the first %.2f s into a visit", f.first_at);
            out << line;
        }
        out << '\n';
    }
    std::snprintf(line, sizeof line, "allocations: %llu in %llu steady frames of %zu scenes",
                  static_cast<unsigned long long>(allocs), static_cast<unsigned long long>(frames), scenes_.size());
    out << line << std::endl;
}

void AllocationWatch::finish(std::ostream& out, int& code, std::string& message) const {
    report(out);
    // A run that already failed keeps its own code and message, as the earlier failure matters
    // more than the allocations.
    if (steady_allocations() && code == 0) {
        code = kExitAllocated;
        message = "steady frames allocated " + std::to_string(steady_allocations()) + " times";
    }
}

}  // namespace kiln::play
