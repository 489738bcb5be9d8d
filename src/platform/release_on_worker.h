// release_on_worker.h - Large values freed on a pooled thread.
#pragma once

#include <memory>
#include <utility>

#include "platform/worker_pool.h"

namespace pelkor {

// Frees `value` on a pooled thread: the many small blocks of a large program, table or
// library take tens of milliseconds to free, which the main thread must not spend. Whatever
// else still shares it is freed by its last owner, as ever.
template <class T>
void releaseOnWorker(T value) {
    // Shared, as the pool's work is copyable; the pooled thread holds the one owner.
    runOnPooledThread([gone = std::make_shared<T>(std::move(value))] {});
}

}  // namespace pelkor
