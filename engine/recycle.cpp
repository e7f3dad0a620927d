/*
 * Serves memory blocks by size class from free lists that each thread keeps for itself. take()
 * pops a block, or asks the heap when its list is empty; give() pushes it onto the calling
 * thread's list, and the lay_in functions fill lists ahead. Sizes over kLargest bypass lists and
 * counts.
 */
#include "engine/recycle.h"

#include <algorithm>
#include <new>

namespace kiln::recycle {

namespace {

constexpr std::size_t kClasses = kLargest / kStep;

// The link lies in the free block's own bytes, so a list needs no memory besides.
struct Free {
    Free* next;
};

// Plain data, so that a thread's lists stay usable to the very end of the thread.
struct Lists {
    Free* head[kClasses];
    std::size_t free[kClasses];
    std::size_t in_use[kClasses];
    std::size_t most[kClasses];
};

thread_local Lists t_lists{};

void fill(Lists& l, std::size_t c, std::size_t want) {
    while (l.free[c] < want) {
        Free* f = static_cast<Free*>(::operator new((c + 1) * kStep));
        f->next = l.head[c];
        l.head[c] = f;
        ++l.free[c];
    }
}

}  // namespace

void* take(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    Lists& l = t_lists;
    const std::size_t c = class_of(size);
    l.most[c] = std::max(l.most[c], ++l.in_use[c]);
    if (Free* f = l.head[c]) {
        l.head[c] = f->next;
        --l.free[c];
        return f;
    }
    return ::operator new((c + 1) * kStep);
}

// `size` must fall in the class the block was taken from, or a later take() gets a block of the
// wrong length.
void give(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) return ::operator delete(block);
    Lists& l = t_lists;
    const std::size_t c = class_of(size);
    --l.in_use[c];
    Free* f = static_cast<Free*>(block);
    f->next = l.head[c];
    l.head[c] = f;
    ++l.free[c];
}

void lay_in(std::size_t blocks, std::size_t up_to) {
    Lists& l = t_lists;
    for (std::size_t c = 0; c < kClasses; ++c) {
        const std::size_t base = (c + 1) * kStep <= up_to ? blocks : 0;
        // With a peak of 10 and 4 in use, at least 6 are kept free.
        fill(l, c, std::max(base, l.most[c] > l.in_use[c] ? l.most[c] - l.in_use[c] : 0));
    }
}

void lay_in_class(std::size_t size, std::size_t blocks) {
    if (size > kLargest) return;
    fill(t_lists, class_of(size), blocks);
}

ClassFigures figures(std::size_t size) {
    const Lists& l = t_lists;
    const std::size_t c = class_of(std::min(size, kLargest));
    return {(c + 1) * kStep, l.in_use[c], l.free[c], l.most[c]};
}

}  // namespace kiln::recycle
