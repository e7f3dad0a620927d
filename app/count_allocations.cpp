// The counting allocator of kiln_allocs: the game's binary with every heap
// allocation counted, so that `kiln_allocs --headless --allocations` can say
// which frames allocate (platform/play/allocations.h reads the counter).
//
// malloc itself is wrapped (glibc's own allocator behind it), which sees C++
// containers, strings and std::function as well as any C code. The
// sanitizers' runtimes own malloc, so this is built without them.
//
// KILN_ALLOCATION_STACKS=1 prints the stack of each allocation made in a
// steady frame to standard error (function names through the binary's
// exported symbols; `addr2line -e build/kiln_allocs` reads the addresses).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include <execinfo.h>
#include <unistd.h>

#include "platform/play/allocations.h"

namespace {

std::atomic<std::uint64_t> g_allocations{0};
thread_local bool t_in_stack = false;

std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }

void counted() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!kiln::play::allocation_stacks() || t_in_stack) return;
    t_in_stack = true;
    void* frames[32];
    int n = backtrace(frames, 32);
    static const char banner[] = "allocation in a steady frame:\n";
    ssize_t ignored = write(2, banner, sizeof banner - 1);
    (void)ignored;
    backtrace_symbols_fd(frames + 1, n - 1, 2);
    t_in_stack = false;
}

struct Register {
    Register() {
        // backtrace loads its unwinder on first use, which allocates: do it now.
        void* frame[1];
        backtrace(frame, 1);
        kiln::play::set_allocation_count(&allocations);
    }
} g_register;

}  // namespace


extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n) {
    counted();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    counted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    counted();
    return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    counted();
    return __libc_memalign(align, n);
}
void* memalign(std::size_t align, std::size_t n) {
    counted();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    counted();
    void* p = __libc_memalign(align, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
