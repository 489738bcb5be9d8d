// thread_starts.cpp - How many threads the calling thread has started, as the system counts them.
#include "platform/thread_starts.h"

#include <dlfcn.h>
#include <pthread.h>

namespace {

thread_local std::size_t started = 0;

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

// Every thread of the binary starts here: the next definition (a sanitizer's, else the C
// library's) does the work.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    ++started;
    return next(thread, attributes, start, argument);
}

namespace pelkor::test {

std::size_t threadsStartedHere() {
    return started;
}

}  // namespace pelkor::test
