// release_on_worker.h - Large values freed on a thread of their own.
#pragma once

#include <thread>
#include <utility>

namespace pelkor {

// Frees `value` on a thread of its own: the many small blocks of a large program, table or
// library take tens of milliseconds to free, which the main thread must not spend. Whatever
// else still shares it is freed by its last owner, as ever.
template <class T>
void releaseOnWorker(T value) {
    std::thread([gone = std::move(value)] {}).detach();
}

}  // namespace pelkor
