// memory_tuning_test.cpp - The allocator keeps large blocks in the process's heap.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/memory_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelkor {
namespace {

#if defined(__GLIBC__)
// A 30 MiB block comes from the heap, not from a mapping of its own that its release would
// hand back to the system.
TEST(MemoryTuning, LargeBlocksComeFromTheHeap) {
    keepFreedMemory();
    const std::size_t mappedBefore = mallinfo2().hblks;
    void* block = std::malloc(30u << 20);
    ASSERT_NE(block, nullptr);
    const std::size_t mappedWhileHeld = mallinfo2().hblks;
    std::free(block);
    EXPECT_EQ(mappedWhileHeld, mappedBefore);
}
#endif

}  // namespace
}  // namespace pelkor
