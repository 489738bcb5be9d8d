// stored_state_read.h - The stored state read on a thread of its own while the start shows a
// screen, its progress readable at any time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/stored_state.h"

namespace pelkor {

class KeyValueStore;

// Starts reading at construction. `progress` and `finished` may be asked from any thread; the
// result is handed over by take(), which waits for the reading thread to end.
class StoredStateRead {
  public:
    StoredStateRead(const KeyValueStore& store, std::string key,
                    std::uint64_t maxBytes = kMaxStoredStateBytes);
    // Waits for the reading to end when it was not taken.
    ~StoredStateRead();
    StoredStateRead(const StoredStateRead&) = delete;
    StoredStateRead& operator=(const StoredStateRead&) = delete;

    // The share read so far, 0 to 1.
    double progress() const { return progress_.load(std::memory_order_relaxed); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // The state read, for the store (AppStoreServices::storedState); once.
    std::shared_ptr<StoredState> take();

  private:
    std::shared_ptr<StoredState> result_;  // written by the reading thread before `finished_`
    std::atomic<double> progress_{0};
    std::atomic<bool> finished_{false};
    std::thread reader_;
};

}  // namespace pelkor
