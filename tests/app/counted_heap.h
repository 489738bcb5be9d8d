// counted_heap.h - The heap as the program's own operator new counts it (counted_heap.cpp
// replaces it: link that file into a program to count its heap).
#pragma once

#include <cstdint>

namespace pelkor::test {

std::int64_t liveHeapBytes();
// The live bytes' high mark since restartPeakHeap.
std::int64_t peakHeapBytes();
// Every byte handed out so far, freed or not.
std::int64_t madeHeapBytes();
// The high mark starts again from the live bytes now.
void restartPeakHeap();

}  // namespace pelkor::test
