// Recycled blocks: the memory of what play makes and drops again and again
// (behaviours attached at run time, colliders, waiting routines' frames).
// A block that is let go waits in a list for the next one of its size class
// instead of going back to the system, and a stock of blocks laid in ahead
// serves the first ones, so that a frame of play allocates nothing: the heap
// is used when the stock is laid in (at start and at scene loads), or when
// play outgrows it.
//
// Each thread has its own lists (the game makes these on the main thread
// only); blocks larger than the largest class come from the heap as usual.
#pragma once

#include <cstddef>

namespace kiln::recycle {

// Classes of 64-byte steps up to this size.
inline constexpr std::size_t kStep = 64;
inline constexpr std::size_t kLargest = 2048;
constexpr std::size_t class_of(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

void* take(std::size_t size);
void give(void* block, std::size_t size) noexcept;

// Lays in blocks so that every class up to `up_to` bytes has at least
// `blocks` free ones, and every class has as many free as were ever in use
// at once beyond those in use now (so that what was played before plays
// again from the stock).
void lay_in(std::size_t blocks, std::size_t up_to = 1024);
// Lays in blocks so that the class of `size` has at least `blocks` free ones.
void lay_in_class(std::size_t size, std::size_t blocks);
// Whether blocks of the two sizes come from one class.
constexpr bool same_class(std::size_t a, std::size_t b) {
    return a <= kLargest && b <= kLargest && class_of(a) == class_of(b);
}

// A type whose objects are recycled says so with these two members:
//   static void* operator new(std::size_t n) { return recycle::take(n); }
//   static void operator delete(void* p, std::size_t n) noexcept { recycle::give(p, n); }

// Blocks in use and free in each class, for the tests and the benchmarks.
struct ClassFigures {
    std::size_t size, in_use, free, most_in_use;
};
ClassFigures figures(std::size_t size);

}  // namespace kiln::recycle
