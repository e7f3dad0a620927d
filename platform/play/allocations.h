// Heap allocations per frame, watched scene by scene. Steady frames of play
// should allocate nothing: memory belongs to scene loads. A frame counts as
// steady once its scene has run for a second (the scene's start work, its
// first routines and the loading of its sounds lie before that), unless a
// scene load happened within it.
//
// The counting itself lives in the binary that wants it (kiln_allocs, built
// from app/count_allocations.cpp), which replaces the process's allocator
// and registers its counter here; the game's own binary keeps the system
// allocator untouched and registers nothing.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace kiln::play {

// A run in which a steady frame allocated (kiln_allocs --allocations).
inline constexpr int kExitAllocated = 7;

// Heap allocations made by the process so far, or null when this binary does not count.
using AllocationCount = std::uint64_t (*)();
void set_allocation_count(AllocationCount count);
AllocationCount allocation_count();

// While on, the counting allocator prints the stack of every allocation
// (KILN_ALLOCATION_STACKS=1 turns it on for the steady frames).
void set_allocation_stacks(bool on);
bool allocation_stacks();

class AllocationWatch {
public:
    // How long a scene runs before its frames count as steady.
    static constexpr double kSettleSeconds = 1.0;

    // Made before the start scene loads, so that its load counts as the scene's.
    explicit AllocationWatch(AllocationCount count);

    // Around every frame the engine runs.
    void before_frame(const Engine& engine);
    void after_frame(const Engine& engine);

    struct SceneFigures {
        std::string name;
        int visits = 0;
        std::uint64_t steady_frames = 0;
        std::uint64_t steady_allocations = 0;
        std::uint64_t frames_that_allocated = 0;
        std::uint64_t most_in_a_frame = 0;
        double first_at = -1;  // game time of the first steady frame that allocated, into its scene
        std::uint64_t settling_allocations = 0;  // in the scene's first second and its load frames
    };
    // In the order the scenes were first seen.
    const std::vector<SceneFigures>& scenes() const { return scenes_; }
    std::uint64_t steady_allocations() const;

    // One line per scene and a closing line.
    void report(std::ostream& out) const;
    // The end of a run's watch: the report, and a run that ended well but
    // whose steady frames allocated gets kExitAllocated, `message` saying so.
    void finish(std::ostream& out, int& code, std::string& message) const;

private:
    SceneFigures& figures_for(const std::string& name);

    AllocationCount count_;
    std::vector<SceneFigures> scenes_;
    std::uint64_t at_start_ = 0;
    std::uint64_t loads_seen_ = ~std::uint64_t{0};
    std::size_t current_ = 0;
    double scene_start_ = 0;
    bool steady_ = false;
    bool env_stacks_ = false;
};

}  // namespace kiln::play
