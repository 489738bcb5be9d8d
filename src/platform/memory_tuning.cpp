// memory_tuning.cpp - How the process keeps memory it has freed.
#include "platform/memory_tuning.h"

#include <cstdlib>  // the C library's feature macros, __GLIBC__ among them

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelkor {

void keepFreedMemory() {
#if defined(__GLIBC__)
    constexpr int kMapThreshold = 32 << 20;  // glibc's largest
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, 4 * kMapThreshold);
#endif
}

}  // namespace pelkor
