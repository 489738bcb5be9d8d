// stored_state_read.cpp - The stored state read on a thread of its own while the start shows a
// screen, its progress readable at any time.
#include "app/stored_state_read.h"

#include <utility>

#include "platform/error.h"

namespace pelkor {

StoredStateRead::StoredStateRead(const KeyValueStore& store, std::string key,
                                 std::uint64_t maxBytes)
    : result_(std::make_shared<StoredState>()) {
    reader_ = std::thread([this, &store, key = std::move(key), maxBytes] {
        try {
            *result_ = readStoredState(store, key, maxBytes, [this](double share) {
                progress_.store(share, std::memory_order_relaxed);
            });
        } catch (const Error&) {
            // The store reads it once more itself, and reports a failing key-value store.
            result_.reset();
        }
        finished_.store(true, std::memory_order_release);
    });
}

StoredStateRead::~StoredStateRead() {
    if (reader_.joinable()) {
        reader_.join();
    }
}

std::shared_ptr<StoredState> StoredStateRead::take() {
    if (reader_.joinable()) {
        reader_.join();  // the hand-over: all the thread wrote is seen from here on
    }
    return std::exchange(result_, nullptr);
}

}  // namespace pelkor
