/*
 * Replaces the program's C allocation functions with wrappers that pass each call on to glibc's
 * own and, while a HeapCounter lives, keep a running total of usable block sizes and its peak. The
 * total and the switch are global atomics, so allocations of all threads count together and only
 * one counter should live at a time.
 */
#include "kit/HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

void *counted(void *block)
{
    if (!block || !g_counting.load(std::memory_order_relaxed))
        return block;
    const long long now = g_current += static_cast<long long>(malloc_usable_size(block));
    long long peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its total or
    // another has stored a higher one.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void uncount(void *block)
{
    if (block && g_counting.load(std::memory_order_relaxed))
        g_current -= static_cast<long long>(malloc_usable_size(block));
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    return counted(__libc_malloc(size));
}

void *calloc(size_t count, size_t size)
{
    return counted(__libc_calloc(count, size));
}

void *realloc(void *block, size_t size)
{
    const bool counting = g_counting.load(std::memory_order_relaxed);
    // The old size must be read first, since the block may be gone after the call.
    const long long before = block && counting ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void *moved = __libc_realloc(block, size);
    // A failed realloc leaves the old block allocated, so the total stays as it was.
    if (moved || size == 0) {
        g_current -= before;
        counted(moved);
    }
    return moved;
}

void *memalign(size_t alignment, size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    void *block = counted(__libc_memalign(alignment, size));
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}

void free(void *block)
{
    uncount(block);
    __libc_free(block);
}

} // extern "C"

HeapCounter::HeapCounter()
{
    g_current = 0;
    g_peak = 0;
    // Switched on last, so counting starts from zeroed totals.
    g_counting = true;
}

HeapCounter::~HeapCounter()
{
    g_counting = false;
}

long long HeapCounter::peak() const
{
    return g_peak.load();
}
