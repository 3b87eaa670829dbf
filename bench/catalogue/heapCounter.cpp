/*
 * Replaces the C allocation functions with versions that hand the work to glibc's `__libc_`
 * functions and, while counting is on, add or subtract each block's usable size in shared totals.
 * HeapCounter clears those totals, switches the counting and reads them. The totals are atomics
 * because several threads may allocate at once.
 */
#include "catalogue/heapCounter.h"

#include <atomic>
#include <cstddef>
#include <malloc.h>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *pointer);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> peak{0};

void counted(void *pointer) {
    if (!pointer || !counting.load(std::memory_order_relaxed))
        return;
    // fetch_add returns the total before this block, so the size is added once more: 100 in use
    // plus a usable 24 gives 124, the candidate for the peak.
    const auto now = inUse.fetch_add(std::int64_t(malloc_usable_size(pointer)), std::memory_order_relaxed) +
                     std::int64_t(malloc_usable_size(pointer));
    auto highest = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads `highest`, so the loop ends once this total is stored or another
    // thread has recorded one at least as high.
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
}

// Blocks freed while counting are subtracted even when they were made before start(): the
// figures then read low, never high.
void uncounted(void *pointer) {
    if (pointer && counting.load(std::memory_order_relaxed))
        inUse.fetch_sub(std::int64_t(malloc_usable_size(pointer)), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(std::size_t size) {
    void *pointer = __libc_malloc(size);
    counted(pointer);
    return pointer;
}

void *calloc(std::size_t count, std::size_t size) {
    void *pointer = __libc_calloc(count, size);
    counted(pointer);
    return pointer;
}

void *realloc(void *pointer, std::size_t size) {
    // The old size has to be read before the call, which may release the block.
    uncounted(pointer);
    void *moved = __libc_realloc(pointer, size);
    counted(moved);
    return moved;
}

void free(void *pointer) {
    uncounted(pointer);
    __libc_free(pointer);
}

void *memalign(std::size_t alignment, std::size_t size) {
    void *pointer = __libc_memalign(alignment, size);
    counted(pointer);
    return pointer;
}

void *aligned_alloc(std::size_t alignment, std::size_t size) {
    // memalign already counts the block; counting it here too would double it.
    return memalign(alignment, size);
}

int posix_memalign(void **result, std::size_t alignment, std::size_t size) {
    *result = memalign(alignment, size);
    return *result ? 0 : 12; // ENOMEM
}

} // extern "C"

namespace tovira::bench {

void HeapCounter::start() {
    // Cleared while counting is still off, so that no newly counted block is wiped.
    inUse = 0;
    peak = 0;
    counting = true;
}

HeapFigures HeapCounter::now() {
    return {inUse.load(), peak.load()};
}

HeapFigures HeapCounter::stop() {
    counting = false;
    return now();
}

} // namespace tovira::bench
