// memory_tuning_test.cpp - Freed memory kept in the process.
#include "platform/memory_tuning.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelkor {
namespace {

#if defined(__GLIBC__)
// A 16 MB block comes from the heap rather than a mapping of its own, and once freed it stays
// with the process (the heap's top keeps it) instead of going back to the system.
TEST(MemoryTuningTest, LargeBlocksStayInTheProcessOnceFreed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own allocator stands in for glibc's here";
#endif
    keepFreedMemory();
    constexpr std::size_t kBlock = 16u << 20;
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* volatile block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    std::free(block);
    EXPECT_GE(mallinfo2().keepcost, kBlock);
}
#endif

}  // namespace
}  // namespace pelkor
