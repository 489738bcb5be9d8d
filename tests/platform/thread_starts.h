// thread_starts.h - How many threads the calling thread has started, as the system counts them.
#pragma once

#include <cstddef>

namespace pelkor::test {

// Threads the calling thread has asked the system to start (pthread_create) since it began:
// a test binary that links thread_starts.cpp stands in for pthread_create to count them.
std::size_t threadsStartedHere();

}  // namespace pelkor::test
