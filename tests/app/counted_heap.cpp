// counted_heap.cpp - The program's own operator new, which counts the heap.
#include "app/counted_heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};
std::atomic<std::int64_t> madeBytes{0};

void countAllocation(void* block) {
    const auto bytes = static_cast<std::int64_t>(malloc_usable_size(block));
    madeBytes.fetch_add(bytes, std::memory_order_relaxed);
    const std::int64_t live = liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

// The replacements hand malloc's blocks out and back, which gcc takes for a mismatch once they
// are inlined into each other.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    countAllocation(block);
    return block;
}

void operator delete(void* block) noexcept {
    if (block != nullptr) {
        liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)),
                            std::memory_order_relaxed);
        std::free(block);
    }
}

void operator delete(void* block, std::size_t /*size*/) noexcept {
    operator delete(block);
}

namespace pelkor::test {

std::int64_t liveHeapBytes() {
    return liveBytes.load();
}

std::int64_t peakHeapBytes() {
    return peakBytes.load();
}

std::int64_t madeHeapBytes() {
    return madeBytes.load();
}

void restartPeakHeap() {
    peakBytes.store(liveBytes.load());
}

}  // namespace pelkor::test
