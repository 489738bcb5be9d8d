// memory_tuning.cpp - How the process keeps memory it has freed and backs large buffers.
#include "platform/memory_tuning.h"

#include <cstdlib>  // defines __GLIBC__, which the test below needs

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace pelkor {

void keepFreedMemory() {
#if defined(__GLIBC__)
    constexpr int kMapThreshold = 32 << 20;  // glibc's largest
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, 4 * kMapThreshold);
#endif
}

void giveBackFreedMemory(std::uint64_t bytes) {
#if defined(__GLIBC__)
    constexpr std::uint64_t kLarge = std::uint64_t{32} << 20;
    if (bytes >= kLarge) {
        malloc_trim(0);
    }
#else
    (void)bytes;
#endif
}

void adviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (bytes >= kHuge && last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only advice
    }
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace pelkor
