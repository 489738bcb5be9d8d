// state_writer.h - Writes the encoded application state under its key, newest request only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/project_texts.h"
#include "app/store/state_snapshot.h"

namespace pelkor {

class KeyValueStore;

// What became of one save.
struct SaveOutcome {
    enum class Kind {
        Written,   // the state is stored
        Dropped,   // a newer request came first, or the writer was closed
        Failed,    // encoding or the key-value store failed: `error` says why
        TooLarge,  // the encoded state is over the limit start-up reads: nothing was written
    };
    Kind kind = Kind::Dropped;
    std::string error;
    std::uint64_t bytes = 0;  // the encoded size, when known
    // Each project's encoded size, in the snapshot's order, when the whole state was encoded.
    std::vector<std::uint64_t> projectBytes;
    bool storeRefused = false;  // Failed: the key-value store, not the encoding
};

// Shared by the store (main thread) and its save workers. Every save carries the generation
// of the request it belongs to; a write happens only while that generation is the newest, and
// the check and the write are one step under a lock, so an older state never replaces a newer
// one, whichever thread finishes first.
class StateWriter {
  public:
    // A state encoded larger than `maxBytes` is never written: start-up would not read it.
    StateWriter(KeyValueStore& store, std::string key, std::uint64_t maxBytes);
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    // Makes `generation` the newest request; saves of older ones are dropped from now on.
    void setNewest(std::uint64_t generation);
    // Encodes `snapshot` and writes it if `generation` is still the newest. Any thread; it
    // skips the encoding when the generation is already outdated. The text is written a part
    // at a time, each project's from the text kept since it was first saved: it is never held
    // whole.
    SaveOutcome save(const StateSnapshot& snapshot, std::uint64_t generation);
    // Whether the state of `generation` was written. Never waits for a write under way.
    bool wrote(std::uint64_t generation) const;
    // Waits until no save of `generation` is encoding or writing (one handed to a worker that
    // has not begun yet is not waited for).
    void waitForSave(std::uint64_t generation);
    // Runs on the saving thread once the state is encoded, before it is written: tests hold a
    // write there.
    void setBeforeWrite(std::function<void()> step) { beforeWrite_ = std::move(step); }
    // The size of the state stored last: written here, or found at start (noteStoredBytes).
    std::uint64_t storedBytes() const { return storedBytes_.load(); }
    void noteStoredBytes(std::uint64_t bytes) { storedBytes_.store(bytes); }
    std::uint64_t maxBytes() const { return maxBytes_; }
    // How many project texts the saves encoded: a project saved before is not encoded again.
    std::uint64_t projectsEncoded() const { return texts_.encoded(); }
    // No write starts after this returns; one under way finishes first.
    void close();

  private:
    class Saving;
    // The text to write: the state without its projects and where they go in it, then theirs.
    struct Pieces {
        std::string rest;
        std::uint64_t projectsAt = 0;
        std::vector<ProjectTexts::Held> projects;
        std::uint64_t bytes = 0;
    };
    SaveOutcome write(const Pieces& pieces, std::uint64_t generation);

    KeyValueStore& store_;
    const std::string key_;
    const std::uint64_t maxBytes_;
    std::atomic<std::uint64_t> newest_{0};
    std::atomic<std::uint64_t> storedBytes_{0};
    mutable std::mutex mutex_;
    bool closed_ = false;
    std::atomic<std::uint64_t> written_{0};  // generation of the last write
    std::function<void()> beforeWrite_;
    ProjectTexts texts_;
    std::mutex savingMutex_;
    std::condition_variable savingEnded_;
    std::vector<std::uint64_t> saving_;  // generations of the saves encoding or writing
};

}  // namespace pelkor
